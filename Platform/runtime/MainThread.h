// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether the caller runs on the thread of the application object (the
// thread that owns every view). True when there is no application yet.
#include <QCoreApplication>
#include <QThread>

namespace nv::platform {

inline bool isMainThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

}  // namespace nv::platform
