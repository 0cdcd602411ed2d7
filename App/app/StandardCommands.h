// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application's own menu items around the command groups: "Quit
// Norvel" in File; Undo, Redo, Cut, Copy, Paste and Select All in Edit,
// sent along the focus chain (disabled while nobody there takes them), and
// "Settings…"; the Window menu's Minimize, tab switching, moving a tab out
// and merging all windows; "About Norvel" in Help. Main thread only.
#include <functional>

#include "Platform/window/CommandGroup.h"

namespace nv {

class StandardCommands : public platform::CommandGroup {
 public:
  struct Actions {
    std::function<void()> openSettings;
    std::function<void()> showAbout;
    // Starts the quit protocol.
    std::function<void()> quit;
  };

  explicit StandardCommands(Actions actions);

  void build(platform::CommandItems& items) override;

 private:
  Actions actions_;
};

}  // namespace nv
