// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The focused value under which a focused workspace window publishes its
// folder search, for the find commands. Held guarded: a destroyed model
// reads as absent. Main thread only.
#include "Platform/window/FocusedValues.h"

namespace nv {

class FolderSearchModel;

const platform::FocusedValueKey<FolderSearchModel*>& folderSearchKey();

}  // namespace nv
