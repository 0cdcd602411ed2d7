// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/settings/SettingsToggle.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/BarColor.h"
#include "App/settings/KnobSpring.h"
#include "App/settings/SettingsLook.h"
#include "App/settings/SettingsRow.h"
#include "Platform/view/ReduceMotion.h"

namespace nv {

namespace {

// Paints a QCheckBox as a whole row with a label and a sliding knob, and keeps it in step with a
// bound bool. The binding leads: a click reaches nextCheckState(), which flips the binding, and
// follow() then copies its value into the check state and sends the spring to 0 or 1. Each move of
// the spring repaints the row, with the track's colour taken from the binding and the knob's place
// from the spring.
constexpr double toggleSpringResponse = 0.16;
constexpr double toggleSpringDamping = 0.85;
constexpr double toggleShadowOpacity = 0.18;
constexpr double toggleShadowBlur = 1;
constexpr double toggleShadowDrop = 0.5;

}  // namespace

SettingsToggle::SettingsToggle(const QString& label, Binding<bool> isOn, QWidget* parent)
    : QCheckBox(label, parent),
      isOn_(std::move(isOn)),
      theme_(new CurrentTheme(nullptr, nullptr, this)),
      style_(theme_->style()),
      spring_(new KnobSpring(toggleSpringResponse, toggleSpringDamping, this)) {
  setFont(settingsFont(SettingsRow::labelPixels));
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setChecked(isOn_());
  // Placed without animation, so a switch that starts on does not slide when first shown.
  spring_->jumpTo(isChecked() ? 1 : 0);
  connect(spring_, &KnobSpring::moved, this, qOverload<>(&QWidget::update));
  connect(theme_, &CurrentTheme::changed, this, [this] {
    style_ = theme_->style();
    update();
  });
}

double SettingsToggle::knobPosition() const { return spring_->position(); }

QRectF SettingsToggle::switchRect() const {
  // In a row 400 wide and 42 high the right edge lies at 386, so the capsule starts at x = 352, y
  // = 11.
  const double right = width() - SettingsRow::inset;
  return {right - switchSize.width(), (height() - switchSize.height()) / 2, switchSize.width(), switchSize.height()};
}

void SettingsToggle::refresh() {
  follow(true);
  update();
}

QSize SettingsToggle::sizeHint() const {
  const QFontMetricsF metrics(font());
  // Both insets, the label, the gap and the switch: a label 100 wide gives 28 + 100 + 12 + 34 =
  // 174.
  const double width =
      2 * SettingsRow::inset + metrics.horizontalAdvance(text()) + SettingsRow::spacing + switchSize.width();
  return {int(std::ceil(width)), SettingsRow::minimumHeight};
}

// The same as the size hint, so a layout does not squeeze the label into the switch.
QSize SettingsToggle::minimumSizeHint() const { return sizeHint(); }

// Called by the button when it is clicked. It flips the binding in place of the check state, so if
// the binding keeps its old value the check box stays as it was.
void SettingsToggle::nextCheckState() {
  isOn_.set(!isOn_());
  follow(true);
}

void SettingsToggle::follow(bool animated) {
  const bool on = isOn_();
  if (on != isChecked()) {
    // Keeps toggled() and the state-change signals silent, after a click as well as after a
    // refresh; clicked() still comes from the button itself.
    const QSignalBlocker quiet(this);
    setChecked(on);
  }
  const double target = on ? 1 : 0;
  if (!animated || platform::motion::shouldReduceMotion()) {
    // Skipped when the knob already rests at its end. A knob still moving is stopped there at
    // once.
    if (spring_->position() != target || spring_->isMoving()) spring_->jumpTo(target);
  } else if (spring_->target() != target || (!spring_->isMoving() && spring_->position() != target)) {
    // Only when the spring is aimed at the other end, or rests away from this one. A knob already
    // on its way is left to run, so a refresh in mid-move does not start it afresh.
    spring_->moveTo(target);
  }
}

void SettingsToggle::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const bool on = isOn_();
  const QRectF capsule = switchRect();
  painter.setFont(font());
  painter.setPen(barColor(style_.text, this));
  // The label's room stops one gap before the capsule: 352 - 12 - 14 = 326 in a row 400 wide.
  const QRectF labelRect(SettingsRow::inset, 0, capsule.left() - SettingsRow::spacing - SettingsRow::inset, height());
  painter.drawText(labelRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());

  QPainterPath track;
  const double round = capsule.height() / 2;
  track.addRoundedRect(capsule, round, round);
  painter.fillPath(track, barColor(on ? style_.text : style_.control, this));
  if (!on) {
    painter.setPen(QPen(barColor(style_.line, this), 1));
    painter.setBrush(Qt::NoBrush);
    // Only the off track has an outline, drawn half a pixel in so that the 1 wide line stays
    // inside the capsule.
    painter.drawRoundedRect(capsule.adjusted(0.5, 0.5, -0.5, -0.5), round - 0.5, round - 0.5);
  }

  // With a height of 20 and insets of 2.5 the knob is 15 wide and travels 34 - 5 - 15 = 14, so its
  // centre goes from 10 to 24 past the capsule's left edge.
  const double knob = capsule.height() - 2 * knobInset;
  const double travel = capsule.width() - 2 * knobInset - knob;
  const QPointF centre(capsule.left() + knobInset + knob / 2 + travel * spring_->position(), capsule.center().y());
  QRadialGradient shadow(centre + QPointF(0, toggleShadowDrop), knob / 2 + toggleShadowBlur);
  shadow.setColorAt(0, QColor(0, 0, 0, int(255 * toggleShadowOpacity)));
  // Full shade up to 6.5 of 8.5 from the centre, then a fade that ends 1 outside the knob.
  shadow.setColorAt((knob / 2 - toggleShadowBlur) / (knob / 2 + toggleShadowBlur),
                    QColor(0, 0, 0, int(255 * toggleShadowOpacity)));
  shadow.setColorAt(1, QColor(0, 0, 0, 0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(shadow);
  painter.drawEllipse(centre + QPointF(0, toggleShadowDrop), knob / 2 + toggleShadowBlur, knob / 2 + toggleShadowBlur);
  painter.setBrush(barColor(style_.surface, this));
  painter.drawEllipse(centre, knob / 2, knob / 2);
  if (showsFocusRing(this)) paintFocusRing(painter, track, style_, this);
}

void SettingsToggle::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
    // QCheckBox itself answers to Space; this adds Return and Enter, which show the press and then
    // take the same path as a click.
    animateClick();
    return;
  }
  QCheckBox::keyPressEvent(event);
}

// QCheckBox would take clicks only on its own indicator and label; here the stretch between label
// and switch counts too.
bool SettingsToggle::hitButton(const QPoint& position) const { return rect().contains(position); }

void SettingsToggle::focusInEvent(QFocusEvent* event) {
  noteFocusIn(this, event);
  QCheckBox::focusInEvent(event);
}

}  // namespace nv
