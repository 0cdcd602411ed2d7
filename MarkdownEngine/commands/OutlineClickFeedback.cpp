// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/commands/OutlineClickFeedback.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

#include "Platform/runtime/EffectiveAppearance.h"

namespace nv {

// Paints a rounded fill whose strength comes from opacity_, which starts at full and which
// startFade drives down to zero. Each animation step stores the new opacity and asks for a
// repaint, and paintEvent then reads it. Nothing here hides or deletes the widget when the fade
// ends; that is left to the callback given to startFade. Mouse events pass through to whatever
// lies beneath.
OutlineClickFeedback::OutlineClickFeedback(const platform::Color& color, qreal radius, QWidget* parent)
    : QWidget(parent), color_(color), radius_(radius) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

QVariantAnimation* OutlineClickFeedback::fade() const { return fade_; }

void OutlineClickFeedback::startFade(double seconds, std::function<void()> done) {
  auto* animation = new QVariantAnimation(this);
  animation->setStartValue(opacity_);
  animation->setEndValue(0.0);
  // QVariantAnimation counts in whole milliseconds: 0.14 s becomes 140.
  animation->setDuration(int(seconds * 1000));
  // The ease-out timing curve: quick at first, settling at the end.
  QEasingCurve easeOut(QEasingCurve::BezierSpline);
  easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
  animation->setEasingCurve(easeOut);
  connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    opacity_ = value.toReal();
    update();
  });
  // With this widget as the context, the callback cannot run once the widget is destroyed.
  connect(animation, &QVariantAnimation::finished, this, [done = std::move(done)] {
    if (done) done();
  });
  fade_ = animation;
  // The animation deletes itself at the end; fade_ is a QPointer, so fade() then returns null.
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void OutlineClickFeedback::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setOpacity(opacity_);
  painter.setBrush(color_.resolved(platform::EffectiveAppearance::instance().of(this)));
  painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
}

}  // namespace nv
