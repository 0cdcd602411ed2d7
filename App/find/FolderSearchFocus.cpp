// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/find/FolderSearchFocus.h"

#include "App/find/FolderSearchModel.h"

namespace nv {

// The key is built on the first call, and every later call returns the same instance.
const platform::FocusedValueKey<FolderSearchModel*>& folderSearchKey() {
  static const platform::FocusedValueKey<FolderSearchModel*> key(QStringLiteral("folderSearch"));
  return key;
}

}  // namespace nv
