// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/settings/SettingsSlider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/BarColor.h"
#include "App/settings/SettingsLook.h"

namespace nv {

namespace {

// Keeps a QSlider in step with a bound double and paints it by hand. The pointer, the arrow keys
// and changes of the slider's own integer all end in write(), which stores the value in the
// binding and calls refresh() to copy it back, rounded, into the QSlider. Painting and pointer
// handling share travel(), so a press and the knob's centre use the same scale.
constexpr double sliderShadowOpacity = 0.15;
constexpr double sliderShadowBlur = 1.5;
constexpr double sliderShadowDrop = 0.5;

}  // namespace

SettingsSlider::SettingsSlider(Binding<double> value, double lower, double upper, double knob, QWidget* parent)
    : QSlider(Qt::Horizontal, parent),
      value_(std::move(value)),
      lower_(lower),
      upper_(upper),
      knob_(knob),
      theme_(new CurrentTheme(nullptr, nullptr, this)),
      style_(theme_->style()) {
  Q_ASSERT(lower < upper);
  setFixedHeight(sliderHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusPolicy(Qt::StrongFocus);
  // QSlider holds integers, so bounds of 0.5 and 9.5 give a range of 1 to 9. Set before
  // valueChanged is connected: a range of 10 to 20 moves the slider's own value from 0 to 10,
  // which would otherwise be written to the binding.
  setRange(int(std::ceil(lower)), int(std::floor(upper)));
  setSingleStep(1);
  setPageStep(1);
  // Screen readers set the value through the slider's own value.
  connect(this, &QAbstractSlider::valueChanged, this, [this](int changed) {
    // While refresh() copies the binding into the slider nothing is written, or a stored 12.4
    // would be replaced by its rounded 12.
    if (!syncing_) write(changed);
  });
  connect(theme_, &CurrentTheme::changed, this, [this] {
    style_ = theme_->style();
    update();
  });
  refresh();
}

// How far the knob's leading edge can move. The floor of 1 keeps valueAt() from dividing by zero
// when the widget is no wider than the knob.
double SettingsSlider::travel(double width, double knob) { return std::max(1.0, width - knob); }

double SettingsSlider::fraction(double value, double lower, double upper) {
  // Tested before clamping because a clamp passes NaN through. Infinity, too, counts as the lower
  // bound.
  const double shown = std::isfinite(value) ? std::clamp(value, lower, upper) : lower;
  return (shown - lower) / (upper - lower);
}

double SettingsSlider::valueAt(double x, double width, double knob, double lower, double upper) {
  // Half a knob is taken off so that the knob's centre lands under the pointer: with width 216,
  // knob 16 and bounds 10 to 20, x = 108 gives 100 / 200 = 0.5 and so 15.
  const double p = std::clamp((x - knob / 2) / travel(width, knob), 0.0, 1.0);
  return std::round(lower + (upper - lower) * p);
}

double SettingsSlider::knobOffset() const { return travel(width(), knob_) * fraction(value_(), lower_, upper_); }

void SettingsSlider::refresh() {
  const double current = value_();
  const double shown = std::isfinite(current) ? std::clamp(current, lower_, upper_) : lower_;
  syncing_ = true;
  setValue(int(std::lround(shown)));
  syncing_ = false;
  // Asked for explicitly, since setValue() does nothing when the rounded value stays the same, as
  // from 12.2 to 12.4, though the knob moves.
  update();
}

QSize SettingsSlider::sizeHint() const { return {int(std::ceil(knob_ * 4)), sliderHeight}; }

QSize SettingsSlider::minimumSizeHint() const { return {0, sliderHeight}; }

void SettingsSlider::write(double value) {
  // Compared with the stored value, not the drawn one: with an upper bound of 20 and 25 stored, a
  // press at the right end still writes 20.
  if (value == value_()) return;
  value_.set(value);
  refresh();
}

void SettingsSlider::pointerAt(double x) { write(valueAt(x, width(), knob_, lower_, upper_)); }

void SettingsSlider::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double middle = sliderHeight / 2.0;
  const double round = trackHeight / 2;
  const QRectF track(0, middle - round, width(), trackHeight);
  QPainterPath trackShape;
  trackShape.addRoundedRect(track, round, round);
  painter.fillPath(trackShape, barColor(style_.control, this));
  const double offset = knobOffset();
  QPainterPath filled;
  // The filled part ends at the knob's centre, where the knob is drawn over it.
  filled.addRoundedRect(QRectF(0, track.top(), knob_ / 2 + offset, trackHeight), round, round);
  painter.fillPath(filled, barColor(style_.text, this));

  const QPointF centre(offset + knob_ / 2, middle);
  const double radius = knob_ / 2;
  QRadialGradient shadow(centre + QPointF(0, sliderShadowDrop), radius + sliderShadowBlur);
  const QColor shade(0, 0, 0, int(255 * sliderShadowOpacity));
  shadow.setColorAt(0, shade);
  // Full shade up to 1.5 inside the knob's radius, then a fade to nothing 1.5 outside it: for a
  // knob of 16 the stop lies at 6.5 / 9.5, about 0.68.
  shadow.setColorAt((radius - sliderShadowBlur) / (radius + sliderShadowBlur), shade);
  shadow.setColorAt(1, QColor(0, 0, 0, 0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(shadow);
  painter.drawEllipse(centre + QPointF(0, sliderShadowDrop), radius + sliderShadowBlur, radius + sliderShadowBlur);
  painter.setBrush(barColor(style_.surface, this));
  painter.drawEllipse(centre, radius, radius);
  painter.setPen(QPen(barColor(style_.line, this), 1));
  painter.setBrush(Qt::NoBrush);
  // Half a pixel in, so the 1 wide outline stays within the knob's edge.
  painter.drawEllipse(centre, radius - 0.5, radius - 0.5);
  if (showsFocusRing(this)) {
    QPainterPath knobShape;
    knobShape.addEllipse(centre, radius, radius);
    paintFocusRing(painter, knobShape, style_, this);
  }
}

void SettingsSlider::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return event->ignore();
  // QSlider's own mouse handlers are not called, so the pressed state is set here and cleared on
  // release.
  setSliderDown(true);
  pointerAt(event->position().x());
}

void SettingsSlider::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return event->ignore();
  pointerAt(event->position().x());
}

void SettingsSlider::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return event->ignore();
  setSliderDown(false);
}

void SettingsSlider::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // Stepped from the bound value, not from QSlider's rounded integer: from 12.4, Left gives 12 and
  // Right 13, while a step down from the integer 12 would give 11.
  if ((key == Qt::Key_Left || key == Qt::Key_Right) && event->modifiers() == Qt::NoModifier) {
    const double current = value_();
    const double shown = std::isfinite(current) ? std::clamp(current, lower_, upper_) : lower_;
    // The next whole value that way.
    const double next = key == Qt::Key_Right ? std::floor(shown) + 1 : std::ceil(shown) - 1;
    write(std::clamp(next, lower_, upper_));
    return;
  }
  // Other keys move the slider's integer, which reaches write() through valueChanged.
  QSlider::keyPressEvent(event);
}

// Left to the parent, so scrolling over the slider does not change its value.
void SettingsSlider::wheelEvent(QWheelEvent* event) { event->ignore(); }

void SettingsSlider::focusInEvent(QFocusEvent* event) {
  noteFocusIn(this, event);
  QSlider::focusInEvent(event);
}

}  // namespace nv
