// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The workspace session a window shows, as the editor window asks for it.
// The workspace window registry, which lies above the editor window,
// installs its lookup when it registers its first window; until then no
// window shows a session. Main thread only.

namespace nv {

class WorkspaceSession;

namespace platform {
class SceneWindow;
}

using WindowSessionLookup = WorkspaceSession* (*)(const platform::SceneWindow* window);

void installWindowSessionLookup(WindowSessionLookup lookup);
// The session `window` shows, or nullptr.
WorkspaceSession* windowSession(const platform::SceneWindow* window);
// The session of the key window, else of the main window, else nullptr.
WorkspaceSession* activeWindowSession();

}  // namespace nv
