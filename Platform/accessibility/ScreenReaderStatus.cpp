// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/accessibility/ScreenReaderStatus.h"

#include <QAccessible>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>
#include <QtDBus/QDBusVariant>

namespace nv::platform {

namespace {

// Tracks one flag, whether a screen reader is on, from the session bus. The shared object starts
// with Qt's state, subscribes to property changes, then asks for the current value without
// waiting. The answer and later change signals both go through update(), which alone changes the
// flag after construction and tells listeners.
QString a11yBusService() { return QStringLiteral("org.a11y.Bus"); }
QString a11yBusPath() { return QStringLiteral("/org/a11y/bus"); }
QString a11yStatusInterface() { return QStringLiteral("org.a11y.Status"); }
QString screenReaderProperty() { return QStringLiteral("ScreenReaderEnabled"); }

}  // namespace

ScreenReaderStatus& ScreenReaderStatus::shared() {
  // Allocated once and not deleted, so references stay valid through process exit.
  static ScreenReaderStatus* status = [] {
    auto* made = new ScreenReaderStatus();
    made->watchBus();
    return made;
  }();
  return *status;
}

ScreenReaderStatus::ScreenReaderStatus() : enabled_(QAccessible::isActive()) {}

void ScreenReaderStatus::update(bool enabled) {
  if (enabled == enabled_) return;
  // Stored before the signal, so a slot that calls isEnabled() already sees the new value.
  enabled_ = enabled;
  emit enabledChanged(enabled);
}

void ScreenReaderStatus::watchBus() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  // Subscribed before the value is requested, so a change made between the two steps is not
  // missed.
  bus.connect(a11yBusService(), a11yBusPath(), QStringLiteral("org.freedesktop.DBus.Properties"),
              QStringLiteral("PropertiesChanged"), this, SLOT(busPropertiesChanged(QString, QVariantMap, QStringList)));
  // Read without blocking: until the answer comes, Qt's own state stands.
  QDBusMessage get = QDBusMessage::createMethodCall(
      a11yBusService(), a11yBusPath(), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  // Get expects the interface name first, then the property name.
  get << a11yStatusInterface() << screenReaderProperty();
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(get), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
    const QDBusPendingReply<QDBusVariant> reply = *call;
    // Get wraps the value in a D-Bus variant, hence the two steps to unwrap it. An error leaves
    // the flag as it was.
    if (!reply.isError()) update(reply.value().variant().toBool());
    // Deleted later because this runs inside the watcher's own signal.
    call->deleteLater();
  });
}

void ScreenReaderStatus::busPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                              const QStringList&) {
  // The signal is shared by the interfaces of the bus object; its first argument says which one
  // changed.
  if (interface != a11yStatusInterface()) return;
  const auto value = changed.constFind(screenReaderProperty());
  if (value != changed.constEnd()) update(value->toBool());
}

}  // namespace nv::platform
