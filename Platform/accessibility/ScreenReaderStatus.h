// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether a screen reader runs: the accessibility bus's
// org.a11y.Status.ScreenReaderEnabled, read and watched on the session bus;
// Qt's own accessibility state when that bus cannot be reached. One per
// process, main thread only.
#include <QObject>

namespace nv::platform {

class ScreenReaderStatus : public QObject {
  Q_OBJECT

 public:
  // Starts reading and watching the bus on first use.
  static ScreenReaderStatus& shared();
  // A state of its own, starting from Qt's, changed only through update().
  ScreenReaderStatus();

  bool isEnabled() const { return enabled_; }
  // Takes a new state; emits enabledChanged when it differs.
  void update(bool enabled);

 signals:
  void enabledChanged(bool enabled);

 private:
  void watchBus();
  Q_SLOT void busPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                   const QStringList& invalidated);

  bool enabled_ = false;
};

}  // namespace nv::platform
