// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/documents/ItemNameMessages.h"

#include <QCoreApplication>

namespace nv {

// The name goes in as it stands: escaping is the caller's business.
QString invalidItemNameMessage(const QString& name) {
  return QCoreApplication::translate("ItemNameMessages", "“%1” can’t be used as a name.").arg(name);
}

QString duplicateItemNameMessage(const QString& name) {
  return QCoreApplication::translate("ItemNameMessages", "There’s already an item named “%1” here.").arg(name);
}

}  // namespace nv
