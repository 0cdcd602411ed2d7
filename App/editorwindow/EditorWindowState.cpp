// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/editorwindow/EditorWindowState.h"

#include "App/editorwindow/WindowSessionLookup.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Platform/runtime/MainThread.h"

namespace nv {

bool hasEditableDocument() {
  Q_ASSERT(platform::isMainThread());
  const WorkspaceSession* session = activeWindowSession();
  if (!session) return true;
  // Both reads register with the session's registrar.
  if (!session->isShowingWorkingDocument()) return false;
  return session->document() != nullptr;
}

}  // namespace nv
