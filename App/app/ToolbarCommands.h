// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The View menu's "Show Toolbar" or "Hide Toolbar": the key window's
// toolbar, for as long as that window lives. Main thread only.
#include <functional>

#include "Platform/window/CommandGroup.h"

namespace nv {

class ToolbarCommands : public platform::CommandGroup {
 public:
  // `changed` is told after a switch, so the menu can read it again.
  explicit ToolbarCommands(std::function<void()> changed = {});

  void build(platform::CommandItems& items) override;

 private:
  std::function<void()> changed_;
};

}  // namespace nv
