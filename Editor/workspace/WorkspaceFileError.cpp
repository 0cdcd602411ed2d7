// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspace/WorkspaceFileError.h"

#include <QCoreApplication>

#include "Editor/documents/ItemNameMessages.h"

namespace nv {

// Turns a refusal into text: the two kinds about a particular name pass `name` to the shared
// item-name messages, the others have fixed sentences, and moveIntoItself leaves the switch for
// the last return.
QString WorkspaceFileError::errorDescription() const {
  switch (kind) {
    case Kind::invalidName:
      return invalidItemNameMessage(name);
    case Kind::nameTaken:
      return duplicateItemNameMessage(name);
    case Kind::emptyName:
      return QCoreApplication::translate("WorkspaceFileError", "The name can’t be empty.");
    case Kind::moveIntoItself:
      break;
  }
  return QCoreApplication::translate("WorkspaceFileError", "A folder can’t be moved into itself.");
}

}  // namespace nv
