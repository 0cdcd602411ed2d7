// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Edit menu's "Find" submenu, after the text-editing items: find,
// find and replace, next, previous, use the selection, jump to the
// selection, and find in the workspace folder. The first six act on the key
// window's focused find model (`findModelKey()`) and are disabled while
// there is none; "Find in Folder…" asks the focused folder search to take
// the keyboard focus and is disabled without one. Every item reads the
// focused value again when it is chosen. Main thread only.
#include <functional>

#include "Platform/window/CommandGroup.h"

namespace nv {

class FindCommands : public platform::CommandGroup {
 public:
  // The focused folder search's request for the keyboard focus; an empty
  // function while no folder search is focused. By default, the folder
  // search the key workspace window publishes (`folderSearchKey()`).
  using FolderSearchFocus = std::function<std::function<void()>()>;

  explicit FindCommands(FolderSearchFocus folderSearch = {});

  void build(platform::CommandItems& items) override;

 private:
  FolderSearchFocus folderSearch_;
};

}  // namespace nv
