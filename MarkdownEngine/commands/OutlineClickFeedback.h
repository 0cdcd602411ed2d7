// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The short flash over a clicked outline row: a rounded fill that never
// takes a click. It shows for 0.1 s and then fades out over 0.14 s on an
// ease-out curve; when the desktop asks for less motion it stays 0.24 s and
// goes without fading.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "Platform/graphics/Color.h"

class QVariantAnimation;

namespace nv {

class OutlineClickFeedback : public QWidget {
 public:
  OutlineClickFeedback(const platform::Color& color, qreal radius, QWidget* parent);

  const platform::Color& color() const { return color_; }
  qreal radius() const { return radius_; }
  qreal opacity() const { return opacity_; }
  // The fade, once started.
  QVariantAnimation* fade() const;
  // Fades out over `seconds`, then runs `done`.
  void startFade(double seconds, std::function<void()> done);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  platform::Color color_;
  qreal radius_ = 0;
  qreal opacity_ = 1;
  QPointer<QVariantAnimation> fade_;
};

}  // namespace nv
