/*
 * Paints a rounded fill with a thin outline in the colours of the current theme's style. The style
 * is copied at construction and again on each theme change, which also asks for a repaint, so
 * painting reads only the copy.
 */
#include "App/findnotes/FieldBackground.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "App/editorwindow/BarColor.h"
#include "App/settings/CurrentTheme.h"

namespace nv {

FieldBackground::FieldBackground(CurrentTheme* theme, QWidget* parent)
    : QWidget(parent), theme_(theme ? theme : new CurrentTheme(nullptr, nullptr, this)), style_(theme_->style()) {
  connect(theme_, &CurrentTheme::changed, this, [this] {
    style_ = theme_->style();
    update();
  });
}

// The floor of 4 holds for small radii: a style radius of 5 gives 4, one of 10 gives 6.
double FieldBackground::cornerRadius(const WindowStyle& style) { return std::max(0.6 * style.radius, 4.0); }

void FieldBackground::paintEvent(QPaintEvent*) {
  ++paintCount_;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF shape(rect());
  const double radius = cornerRadius(style_);
  QPainterPath fill;
  fill.addRoundedRect(shape, radius, radius);
  painter.fillPath(fill, barColor(style_.field, this));
  QPen pen(barColor(style_.line, this), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  pen.setMiterLimit(10);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // Half a unit in on each side, the stroke of width 1 stays inside the widget instead of being
  // clipped at its edge.
  painter.drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
}

}  // namespace nv
