#pragma once
// The File menu's export and print commands on the key window's document.
// This form adds no items yet. Main thread only.
#include "Platform/window/CommandGroup.h"

namespace nv {

class ExportCommands : public platform::CommandGroup {
 public:
  void build(platform::CommandItems& items) override;
};

}  // namespace nv
