// SPDX-License-Identifier: GPL-3.0-or-later
#include "Preview/LookSuite.h"

#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/MainThread.h"

#ifndef NORVEL_APP_IDENTIFIER
#define NORVEL_APP_IDENTIFIER ""
#endif

namespace nv {

const platform::UserDefaults& lookSuite() {
  Q_ASSERT(platform::isMainThread());
  // Never destroyed: a request may still read it as the process ends.
  static const platform::UserDefaults* const suite = [] {
    const QString identifier = QStringLiteral(NORVEL_APP_IDENTIFIER);
    auto opened = identifier.isEmpty() ? nullptr : platform::UserDefaults::openReadOnly(identifier + QStringLiteral(".look"));
    if (!opened) qFatal("NorvelAppID missing from the extension's Info.plist");
    return opened.release();
  }();
  return *suite;
}

}  // namespace nv
