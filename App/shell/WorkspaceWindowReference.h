// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window that shows a workspace, for whoever needs it without a widget
// to ask: shared by the window's content and filled by its window tag.
// Empty until the tag has run in a window, and again once that window is
// gone. Main thread only.
#include <QPointer>

#include "Platform/window/SceneWindow.h"

namespace nv {

struct WorkspaceWindowReference {
  QPointer<platform::SceneWindow> window;
};

}  // namespace nv
