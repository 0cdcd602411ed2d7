// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/shell/WorkspaceHistoryFocus.h"

namespace nv {

// Creates the key on the first call and returns that same static object from then on.
const platform::FocusedValueKey<WorkspaceHistoryStep>& workspaceHistoryKey() {
  static const platform::FocusedValueKey<WorkspaceHistoryStep> key(QStringLiteral("workspaceHistory"));
  return key;
}

}  // namespace nv
