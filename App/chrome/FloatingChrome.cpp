// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/chrome/FloatingChrome.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <algorithm>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/BarColor.h"
#include "Platform/runtime/EffectiveAppearance.h"

namespace nv {

namespace {

constexpr double chromeShadowBlur = 10;
constexpr double chromeShadowOffset = 3;
constexpr double capsuleRadius = 100;

}  // namespace

FloatingChrome::FloatingChrome(ChromeSize size, double shadow, CurrentTheme* theme, QWidget* parent)
    : QWidget(parent),
      size_(size),
      shadow_(shadow),
      theme_(theme ? theme : new CurrentTheme(nullptr, nullptr, this)),
      style_(theme_->style()) {
  setAttribute(Qt::WA_TranslucentBackground);
  if (shadow_ > 0) {
    auto* effect = new QGraphicsDropShadowEffect(this);
    effect->setBlurRadius(chromeShadowBlur);
    effect->setOffset(0, chromeShadowOffset);
    effect->setColor(QColor::fromRgbF(0, 0, 0, float(shadow_)));
    setGraphicsEffect(effect);
  }
  connect(theme_, &CurrentTheme::changed, this, [this] {
    style_ = theme_->style();
    update();
  });
  connect(&platform::EffectiveAppearance::instance(), &platform::EffectiveAppearance::changed, this,
          qOverload<>(&QWidget::update));
}

double FloatingChrome::cornerRadius(ChromeSize size, const WindowStyle& style) {
  switch (size) {
    case ChromeSize::bar:
      return style.radius;
    case ChromeSize::panel:
      return style.radius + 2;
    case ChromeSize::capsule:
      return capsuleRadius;
  }
  return style.radius;
}

void FloatingChrome::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRectF shape(rect());
  // Qt draws a radius beyond half the shorter side as a pill.
  const double radius = std::min(cornerRadius(size_, style_), std::min(shape.width(), shape.height()) / 2);
  paintOutlinedPanel(painter, shape, radius, barColor(style_.surface, this), barColor(style_.line, this));
}

}  // namespace nv
