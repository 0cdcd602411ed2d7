// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The View menu's "Show Sidebar" or "Hide Sidebar" (Command-Control-S, so
// Ctrl+Meta+S here; Command-Option-S is the Format menu's divider): switches
// the key workspace window's sidebar column through its published toggle;
// disabled where there is none (document windows). Main thread only.
#include "Platform/window/CommandGroup.h"

namespace nv {

class SidebarCommands : public platform::CommandGroup {
 public:
  void build(platform::CommandItems& items) override;
};

}  // namespace nv
