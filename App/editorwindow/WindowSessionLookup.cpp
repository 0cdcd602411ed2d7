// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/editorwindow/WindowSessionLookup.h"

#include "Platform/runtime/MainThread.h"
#include "Platform/window/WindowEnvironment.h"

namespace nv {

namespace {

// Maps a window to its workspace session through one replaceable lookup, held in a function-local
// static that starts as null; the install and query functions share it without a lock and so
// assert the main thread.
WindowSessionLookup& installedWindowSessionLookup() {
  static WindowSessionLookup lookup = nullptr;
  return lookup;
}

}  // namespace

void installWindowSessionLookup(WindowSessionLookup lookup) {
  Q_ASSERT(platform::isMainThread());
  installedWindowSessionLookup() = lookup;
}

WorkspaceSession* windowSession(const platform::SceneWindow* window) {
  Q_ASSERT(platform::isMainThread());
  const WindowSessionLookup lookup = installedWindowSessionLookup();
  // Null while no lookup is installed, or for a null window, so callers may pass a window without
  // checking it.
  return lookup && window ? lookup(window) : nullptr;
}

WorkspaceSession* activeWindowSession() {
  Q_ASSERT(platform::isMainThread());
  platform::WindowEnvironment& environment = platform::WindowEnvironment::shared();
  // The key window wins; the main window is asked when the key window is absent or has no session.
  for (const platform::SceneWindow* window : {environment.keyWindow(), environment.mainWindow()}) {
    if (WorkspaceSession* found = windowSession(window)) return found;
  }
  return nullptr;
}

}  // namespace nv
