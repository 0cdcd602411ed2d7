// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The File menu's export and print commands on the focused editor's
// document: Export ▸ PDF… and HTML…, then Print…. Each reads the focused
// DocumentActions again when it runs. Main thread only.
#include "Platform/window/CommandGroup.h"

namespace nv {

class ExportCommands : public platform::CommandGroup {
 public:
  void build(platform::CommandItems& items) override;
};

}  // namespace nv
