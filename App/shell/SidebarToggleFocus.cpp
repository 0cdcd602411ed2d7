// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/shell/SidebarToggleFocus.h"

namespace nv {

// Built on the first call; later calls return the same key object.
const platform::FocusedValueKey<SidebarToggle>& sidebarToggleKey() {
  static const platform::FocusedValueKey<SidebarToggle> key(QStringLiteral("sidebarToggle"));
  return key;
}

}  // namespace nv
