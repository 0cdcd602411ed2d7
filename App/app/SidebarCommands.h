#pragma once
// The View menu's "Show Sidebar" or "Hide Sidebar" (Ctrl+Alt+S): switches
// the key workspace window's sidebar column through its published toggle;
// disabled where there is none (document windows). Main thread only.
#include "Platform/window/CommandGroup.h"

namespace nv {

class SidebarCommands : public platform::CommandGroup {
 public:
  void build(platform::CommandItems& items) override;
};

}  // namespace nv
