// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The focused value under which a focused workspace window publishes its
// session for the menus. Held guarded: a destroyed session reads as absent.
// Main thread only.
#include "Platform/window/FocusedValues.h"

namespace nv {

class WorkspaceSession;

namespace platform {
class SceneWindow;
}

const platform::FocusedValueKey<WorkspaceSession*>& workspaceSessionKey();

// The key window's session; null when it publishes none.
WorkspaceSession* focusedWorkspaceSession();
// Null removes it.
void publishWorkspaceSession(platform::SceneWindow& window, WorkspaceSession* session);

}  // namespace nv
