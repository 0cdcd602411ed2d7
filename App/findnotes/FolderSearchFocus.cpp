/*
 * Hands out one shared key, built on the first call, for a focused FolderSearchModel.
 */
#include "App/findnotes/FolderSearchFocus.h"

#include "App/findnotes/FolderSearchModel.h"

namespace nv {

const platform::FocusedValueKey<FolderSearchModel*>& folderSearchKey() {
  static const platform::FocusedValueKey<FolderSearchModel*> key(QStringLiteral("folderSearch"));
  return key;
}

}  // namespace nv
