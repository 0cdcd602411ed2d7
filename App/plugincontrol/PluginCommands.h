#pragma once
// The "Plugins" menu. This form holds the way into the plugin manager:
// "Plugins…" opens the single "plugins" window. Main thread only.
#include "Platform/window/CommandGroup.h"
#include "Platform/window/OpenWindowAction.h"

namespace nv {

class PluginCommands : public platform::CommandGroup {
 public:
  explicit PluginCommands(platform::OpenWindowAction openWindow);

  void build(platform::CommandItems& items) override;

 private:
  platform::OpenWindowAction openWindow_;
};

}  // namespace nv
