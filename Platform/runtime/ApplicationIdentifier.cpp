#include "Platform/runtime/ApplicationIdentifier.h"

#include <QGuiApplication>

namespace nv::platform {

QString applicationIdentifier() {
  const QString desktopFile = QGuiApplication::desktopFileName();
  return desktopFile.isEmpty() ? QStringLiteral("app.norvel.macos") : desktopFile;
}

}  // namespace nv::platform
