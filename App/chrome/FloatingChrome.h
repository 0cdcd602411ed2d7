// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The panel behind a floating bar or badge: a rounded rectangle in the
// theme's surface colour with a 1 pt border inside it in the line colour and
// a soft black shadow below. Content goes into the widget as usual; the
// shadow is drawn outside the widget's frame, by a widget of its own under
// it, so repaints inside the panel never blur it again. Redraws when the editor theme
// changes. Main thread only.
#include <QPointer>
#include <QWidget>

#include "App/appearance/WindowStyle.h"

namespace nv {

class CurrentTheme;

enum class ChromeSize { bar, panel, capsule };

class FloatingChrome : public QWidget {
 public:
  // `theme` null: the widget follows the appearance suite's own setting.
  FloatingChrome(ChromeSize size, double shadow, CurrentTheme* theme = nullptr, QWidget* parent = nullptr);
  ~FloatingChrome() override;

  // The corner radius, in points, of a panel of `size` in `style`.
  static double cornerRadius(ChromeSize size, const WindowStyle& style);

  ChromeSize chromeSize() const { return size_; }
  double shadowOpacity() const { return shadow_; }
  const WindowStyle& style() const { return style_; }
  CurrentTheme* theme() const { return theme_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Keeps the shadow under the panel as it moves, resizes, shows, hides,
  // changes parent or is raised.
  bool event(QEvent* event) override;

 private:
  // A sibling under the panel; none without a shadow. First, so that it is
  // null before the events the other members' making sends.
  QPointer<QWidget> shadowWidget_;
  ChromeSize size_;
  double shadow_;
  CurrentTheme* theme_;
  WindowStyle style_;
};

}  // namespace nv
