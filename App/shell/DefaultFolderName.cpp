// SPDX-License-Identifier: GPL-3.0-or-later
// The product name, compiled in from the build's NORVEL_PRODUCT_NAME.
#include "App/shell/DefaultFolder.h"

namespace nv::DefaultFolder {

QString appName() {
#ifdef NORVEL_PRODUCT_NAME
  const QString name = QStringLiteral(NORVEL_PRODUCT_NAME);
#else
  const QString name;
#endif
  return name.isEmpty() ? QStringLiteral("Norvel") : name;
}

}  // namespace nv::DefaultFolder
