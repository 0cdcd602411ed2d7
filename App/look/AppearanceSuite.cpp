// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/look/AppearanceSuite.h"

#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/ApplicationIdentifier.h"
#include "Platform/runtime/MainThread.h"

namespace nv {

platform::UserDefaults& appearanceSuite() {
  Q_ASSERT(platform::isMainThread());
  // Never destroyed: readers may outlive the application object.
  static platform::UserDefaults* const suite = [] {
    // An identifier "a.b" gives the suite "a.b.look"; it is read on the first call only, since the
    // static is initialised once.
    const QString name = platform::applicationIdentifier() + QStringLiteral(".look");
    auto opened = platform::UserDefaults::suite(name);
    if (!opened) qFatal("The appearance settings suite %s cannot be opened", qPrintable(name));
    // Releasing the owner leaves a plain pointer, so no destructor runs at exit.
    return opened.release();
  }();
  return *suite;
}

}  // namespace nv
