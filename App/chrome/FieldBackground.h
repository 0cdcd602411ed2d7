// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The themed rounded box behind a bar's text field: the theme's field colour
// with a 1 pt border inside it in the line colour. Its content goes into it
// as usual. Redraws when the editor theme changes. Main thread only.
#include <QWidget>

#include "App/appearance/WindowStyle.h"

namespace nv {

class CurrentTheme;

class FieldBackground : public QWidget {
 public:
  explicit FieldBackground(CurrentTheme* theme = nullptr, QWidget* parent = nullptr);

  // The corner radius, in points, in `style`.
  static double cornerRadius(const WindowStyle& style);
  const WindowStyle& style() const { return style_; }
  int paintCount() const { return paintCount_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CurrentTheme* theme_;
  WindowStyle style_;
  int paintCount_ = 0;
};

}  // namespace nv
