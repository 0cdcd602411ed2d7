// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The workspace items of the File menu, after the new-item commands: a new
// document or folder in the focused workspace, Open Folder…, the default
// folder, Open Quickly…, back and forward through the workspace's history
// and back to the working document. Each item reads the key window's
// focused values (workspaceSession, workspaceHistory, quickOpen) when the
// group is built and again when it is chosen; an item whose value has gone
// does nothing. Every build first installs the window registry's opener,
// which opens a "workspace-tab" window for a tab through `openWindow`.
// Main thread only.
#include "Platform/window/CommandGroup.h"
#include "Platform/window/OpenWindowAction.h"

namespace nv {

class WorkspaceCommands : public platform::CommandGroup {
 public:
  explicit WorkspaceCommands(platform::OpenWindowAction openWindow);

  void build(platform::CommandItems& items) override;

  // Asks for a folder and opens it as a workspace window (or brings
  // forward the window that shows it); a cancelled panel does nothing.
  static void openFolderFromPanel();

 private:
  platform::OpenWindowAction openWindow_;
};

}  // namespace nv
