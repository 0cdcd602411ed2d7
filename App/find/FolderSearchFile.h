// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One document of the folder search's result list: its result (the file and
// its line hits, in line order) and whether its hits show below its row. It
// starts expanded; the expansion belongs to the list, not to the model.
#include "Editor/workspace/WorkspaceSearch.h"

namespace nv {

struct FolderSearchFile {
  WorkspaceSearch::FileResult file;
  bool isExpanded = true;

  bool operator==(const FolderSearchFile&) const = default;
};

}  // namespace nv
