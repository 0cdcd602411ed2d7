// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A one-point separator line in the editor theme's line colour, vertical
// (free height) or horizontal (free width). Main thread only.
#include <QWidget>

#include "App/appearance/WindowStyle.h"

namespace nv {

class CurrentTheme;

class ThemedDivider : public QWidget {
 public:
  explicit ThemedDivider(bool vertical, CurrentTheme* theme = nullptr, QWidget* parent = nullptr);

  bool isVertical() const { return vertical_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool vertical_;
  CurrentTheme* theme_;
  WindowStyle style_;
};

}  // namespace nv
