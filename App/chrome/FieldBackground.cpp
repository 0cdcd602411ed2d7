// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/chrome/FieldBackground.h"

#include <QPainter>
#include <algorithm>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/BarColor.h"

namespace nv {

// Paints the box from a copy of the theme's style, which the change signal refreshes before it
// asks for a repaint. A null theme is replaced by one this widget owns, so theme_ is never null.
// The corner radius has a floor: a style radius of 10 gives 6, one of 5 gives 4.
FieldBackground::FieldBackground(CurrentTheme* theme, QWidget* parent)
    : QWidget(parent), theme_(theme ? theme : new CurrentTheme(nullptr, nullptr, this)), style_(theme_->style()) {
  connect(theme_, &CurrentTheme::changed, this, [this] {
    style_ = theme_->style();
    update();
  });
}

double FieldBackground::cornerRadius(const WindowStyle& style) { return std::max(0.6 * style.radius, 4.0); }

void FieldBackground::paintEvent(QPaintEvent*) {
  ++paintCount_;
  QPainter painter(this);
  paintOutlinedPanel(painter, QRectF(rect()), cornerRadius(style_), barColor(style_.field, this),
                     barColor(style_.line, this));
}

}  // namespace nv
