// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/chrome/ToolbarBackground.h"

namespace nv {

platform::ToolbarItem hideSharedBackground(platform::ToolbarItem item) { return item; }

}  // namespace nv
