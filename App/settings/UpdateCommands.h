// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Check for Updates…" in the Help menu, right after "About Norvel",
// enabled while the updater can start a check; absent where the package
// manager updates the build. The last group of the command table. Main
// thread only.
#include <functional>

#include "Platform/window/CommandGroup.h"

namespace nv {

class AppUpdates;

class UpdateCommands : public platform::CommandGroup {
 public:
  // The controller asked at each build; none while it is not made yet.
  using Source = std::function<AppUpdates*()>;
  // Empty: the application's, once launching has made it.
  explicit UpdateCommands(Source updates = {});

  void build(platform::CommandItems& items) override;

 private:
  Source updates_;
};

}  // namespace nv
