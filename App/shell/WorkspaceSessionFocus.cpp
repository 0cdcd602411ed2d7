// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/shell/WorkspaceSessionFocus.h"

#include "Editor/workspace/WorkspaceSession.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/window/SceneWindow.h"

namespace nv {

// Stores a window's session among its focused values under one process-wide key: publishing sets
// or removes the entry on the given window, while the lookup reads the focused values current at
// that moment and gives null when the key has no value there.
const platform::FocusedValueKey<WorkspaceSession*>& workspaceSessionKey() {
  static const platform::FocusedValueKey<WorkspaceSession*> key(QStringLiteral("workspaceSession"));
  return key;
}

WorkspaceSession* focusedWorkspaceSession() {
  Q_ASSERT(platform::isMainThread());
  return platform::FocusedValues::current().value(workspaceSessionKey()).value_or(nullptr);
}

void publishWorkspaceSession(platform::SceneWindow& window, WorkspaceSession* session) {
  Q_ASSERT(platform::isMainThread());
  if (session) {
    window.focusedValues().set(workspaceSessionKey(), session);
  } else {
    window.focusedValues().remove(workspaceSessionKey());
  }
}

}  // namespace nv
