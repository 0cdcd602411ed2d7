// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A row of a pick list (Open Quickly, the "[[" completion): one clickable
// rectangle drawn on the selected-row background of the theme, and one
// element for assistive technology: a button named by the widget's
// accessible name, selected while the row is, whose press runs the same
// action as a click. Its icon and labels are not elements of their own.
// Main thread only.
#include <QWidget>
#include <functional>
#include <optional>

#include "App/appearance/WindowStyle.h"

namespace nv {

class AccessibleChoice : public QWidget {
 public:
  // `choose` runs on a click or an accessibility press; it may close the
  // list, so the list must free its rows later (deleteLater), not at once.
  explicit AccessibleChoice(std::function<void()> choose, QWidget* parent = nullptr);

  bool isSelected() const { return isSelected_; }
  void setSelected(bool isSelected);
  const std::optional<WindowStyle>& style() const { return style_; }
  void setStyle(const WindowStyle& style);
  void choose();

 protected:
  // The row's labels take the colours of the new style.
  virtual void applyStyle() {}
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> choose_;
  std::optional<WindowStyle> style_;
  bool isSelected_ = false;
  bool isPressed_ = false;
};

}  // namespace nv
