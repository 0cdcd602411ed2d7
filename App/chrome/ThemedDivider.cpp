// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/chrome/ThemedDivider.h"

#include <QPainter>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/BarColor.h"

namespace nv {

// Fixes the line's thickness at 1, lets the layout stretch the other direction, and fills the
// whole widget with the line colour. The style is a copy that the theme's change signal refreshes
// before the repaint; a null theme is replaced by one this widget owns, so theme_ is never null.
ThemedDivider::ThemedDivider(bool vertical, CurrentTheme* theme, QWidget* parent)
    : QWidget(parent),
      vertical_(vertical),
      theme_(theme ? theme : new CurrentTheme(nullptr, nullptr, this)),
      style_(theme_->style()) {
  if (vertical_) {
    setFixedWidth(1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  } else {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  connect(theme_, &CurrentTheme::changed, this, [this] {
    style_ = theme_->style();
    update();
  });
}

QSize ThemedDivider::sizeHint() const { return vertical_ ? QSize(1, 0) : QSize(0, 1); }

void ThemedDivider::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), barColor(style_.line, this));
}

}  // namespace nv
