// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/runtime/EffectiveAppearance.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/NotificationCenter.h"

namespace nv::platform {

// Works out whether the application is light or dark and announces changes. setSetting and the
// palette event both lead to update, which stays silent when the result is the same. An Override
// changes only what current() answers; the stored appearance goes on being updated beneath it.
EffectiveAppearance& EffectiveAppearance::instance() {
  static EffectiveAppearance appearance;
  return appearance;
}

EffectiveAppearance::EffectiveAppearance() {
  Q_ASSERT(isMainThread());
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
  // Only a GUI application has a palette; otherwise light stays. This first reading is not
  // announced.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) current_ = fromPalette(QGuiApplication::palette());
}

EffectiveAppearance::~EffectiveAppearance() = default;

Appearance EffectiveAppearance::of(const QWidget*) const { return current(); }

EffectiveAppearance::Override::Override(Appearance appearance) {
  Q_ASSERT(isMainThread());
  EffectiveAppearance& effective = instance();
  // Keeping the outer override lets them nest: dark inside light goes back to light. They must end
  // in reverse order of creation.
  previous_ = effective.override_;
  effective.override_ = appearance;
}

EffectiveAppearance::Override::~Override() { instance().override_ = previous_; }

QString EffectiveAppearance::name(Appearance appearance) {
  return appearance == Appearance::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

Appearance EffectiveAppearance::fromPalette(const QPalette& palette) {
  // Lightness runs from 0 to 255, so a grey of 127 gives dark and 128 gives light.
  return palette.color(QPalette::Active, QPalette::Window).lightness() < 128 ? Appearance::dark : Appearance::light;
}

void EffectiveAppearance::setSetting(AppearanceSetting setting) {
  Q_ASSERT(isMainThread());
  if (setting_ == setting) return;
  setting_ = setting;
  update();
}

bool EffectiveAppearance::eventFilter(QObject* watched, QEvent* event) {
  // The filter sees other objects' events too, and a fixed setting has no use for the palette.
  if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance() &&
      setting_ == AppearanceSetting::system) {
    update();
  }
  return false;
}

void EffectiveAppearance::update() {
  Appearance next = Appearance::light;
  switch (setting_) {
    case AppearanceSetting::light:
      next = Appearance::light;
      break;
    case AppearanceSetting::dark:
      next = Appearance::dark;
      break;
    case AppearanceSetting::system:
      next = fromPalette(QGuiApplication::palette());
      break;
  }
  if (next == current_) return;
  // Stored before the announcements, so a listener that calls current() gets the new value unless
  // an override is active.
  current_ = next;
  emit changed(current_);
  NotificationCenter::defaultCenter().post(DidChangeNotification.toString(), this,
                                           {{QStringLiteral("appearance"), name(current_)}});
}

}  // namespace nv::platform
