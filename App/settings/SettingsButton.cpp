// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/settings/SettingsButton.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/BarColor.h"
#include "App/settings/SettingsChip.h"
#include "App/settings/SettingsLook.h"

namespace nv {

// Draws a themed push button and turns hover, keyboard and focus events into its look. event feeds
// hover changes to setHovered, which runs a fade whose progress shownOverlay turns into the tint
// that paintEvent draws. The style is cached in style_ and renewed through refresh when the theme
// changes. Subclasses replace labelSize and paintLabel together, since the first sizes the button
// and the second fills it.
SettingsButton::SettingsButton(const QString& label, QWidget* parent)
    : QAbstractButton(parent), theme_(new CurrentTheme(nullptr, nullptr, this)), style_(theme_->style()) {
  setText(label);
  setFont(settingsFont(SettingsChip::labelPixels));
  // Makes Qt send the HoverEnter and HoverLeave events that event() relies on.
  setAttribute(Qt::WA_Hover);
  // A click does not take the focus, so it stays where the user was typing.
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  hoverFade_.setDuration(SettingsChip::hoverMilliseconds);
  hoverFade_.setEasingCurve(QEasingCurve::OutCubic);
  connect(&hoverFade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    hoverProgress_ = value.toDouble();
    update();
  });
  connect(theme_, &CurrentTheme::changed, this, [this] {
    style_ = theme_->style();
    refresh();
  });
}

double SettingsButton::shownOverlay() const {
  // A press shows its full tint at once, without the fade.
  if (isDown()) return SettingsChip::overlayOpacity(true, hovered_, isEnabled());
  // Asks for the hovered value even after the pointer has left, so that the fade out has something
  // to scale. Halfway through a fade the tint is 0.05 × 0.5 = 0.025; a disabled button gets 0.
  return SettingsChip::overlayOpacity(false, true, isEnabled()) * hoverProgress_;
}

void SettingsButton::refresh() {
  // The label may have changed its width, so the layout must ask for sizeHint again; a repaint
  // alone would keep the old size.
  updateGeometry();
  update();
}

QSize SettingsButton::sizeHint() const {
  const QSizeF label = labelSize();
  // Rounded up so the label is not cut: a label 41.3 wide gives 41.3 + 20 = 61.3, so 62.
  return {int(std::ceil(label.width() + 2 * SettingsChip::padding)), int(SettingsChip::height)};
}

QSizeF SettingsButton::labelSize() const {
  const QFontMetricsF metrics(font());
  return {metrics.horizontalAdvance(text()), metrics.height()};
}

void SettingsButton::paintLabel(QPainter& painter, const QRectF& rect) {
  painter.setFont(font());
  painter.setPen(barColor(style_.text, this));
  painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text());
}

void SettingsButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // Set once for the plate and the label, so both fade together while disabled; paintFocusRing
  // sets its own opacity.
  painter.setOpacity(SettingsChip::opacity(isEnabled()));
  const QRectF chip(rect());
  SettingsChip::paint(painter, chip, style_, this, shownOverlay());
  paintLabel(painter, chip.adjusted(SettingsChip::padding, 0, -SettingsChip::padding, 0));
  if (showsFocusRing(this)) {
    QPainterPath shape;
    const double radius = SettingsChip::cornerRadius(style_);
    shape.addRoundedRect(chip, radius, radius);
    paintFocusRing(painter, shape, style_, this);
  }
}

void SettingsButton::keyPressEvent(QKeyEvent* event) {
  // The base class presses on Space; Return is added here. animateClick shows the button pressed
  // for a moment before it clicks, as a bare click() would not.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
    animateClick();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

bool SettingsButton::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::HoverEnter:
      setHovered(true);
      break;
    case QEvent::HoverLeave:
      setHovered(false);
      break;
    case QEvent::EnabledChange:
      update();
      break;
    default:
      break;
  }
  // The base class gets every event, the hover ones included, as the cases above only add to its
  // handling.
  return QAbstractButton::event(event);
}

// Only the rounded plate takes the mouse: a press in the cut-off corners does not count, matching
// what paintEvent draws.
bool SettingsButton::hitButton(const QPoint& position) const {
  QPainterPath shape;
  const double radius = SettingsChip::cornerRadius(style_);
  shape.addRoundedRect(QRectF(rect()), radius, radius);
  return shape.contains(QPointF(position));
}

void SettingsButton::setHovered(bool hovered) {
  if (hovered == hovered_) return;
  hovered_ = hovered;
  hoverFade_.stop();
  // Starts from the progress shown now, so that reversing mid-fade does not jump: leaving at 0.6
  // fades from 0.6 to 0.
  hoverFade_.setStartValue(hoverProgress_);
  hoverFade_.setEndValue(hovered ? 1.0 : 0.0);
  hoverFade_.start();
}

void SettingsButton::focusInEvent(QFocusEvent* event) {
  // Records how the focus came, which paintEvent reads back through showsFocusRing.
  noteFocusIn(this, event);
  QAbstractButton::focusInEvent(event);
}

}  // namespace nv
