// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one rule every workspace and editor toolbar item goes through before
// it joins a toolbar: drop the shared background plate that a system may
// draw behind grouped items. Desktop toolbars here draw no such plate, so
// the item comes back as it was given. Main thread only.
#include "Platform/window/ToolbarItem.h"

namespace nv {

platform::ToolbarItem hideSharedBackground(platform::ToolbarItem item);

}  // namespace nv
