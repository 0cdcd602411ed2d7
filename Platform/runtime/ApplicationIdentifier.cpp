// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/runtime/ApplicationIdentifier.h"

#include <QGuiApplication>

#ifndef NORVEL_APP_IDENTIFIER
// Answers with the desktop file name set at run time, or with a literal that a compiler definition
// may replace.
#define NORVEL_APP_IDENTIFIER "app.norvel.Norvel"
#endif

namespace nv::platform {

QString applicationIdentifier() {
  const QString desktopFile = QGuiApplication::desktopFileName();
  return desktopFile.isEmpty() ? QStringLiteral(NORVEL_APP_IDENTIFIER) : desktopFile;
}

}  // namespace nv::platform
