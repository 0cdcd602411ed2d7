// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file sidebar of a workspace window: the outline of the session's tree
// under the sidebar's controller. It reads the tree's revision, the file
// shown in the editor area and the session's rename request while
// observing them; when any of them changes it reads them again on the next
// main turn and hands them to the controller. Main thread only.
#include <QWidget>
#include <memory>
#include <optional>

#include "Editor/workspaceui/SidebarStyle.h"
#include "Editor/workspaceui/WorkspaceSidebarController.h"

namespace nv {

class WorkspaceSession;

class WorkspaceSidebar : public QWidget {
  Q_OBJECT

 public:
  using OpenInNewTab = WorkspaceSidebarController::OpenInNewTab;

  // The session must outlive the sidebar. Without `openInNewTab` the
  // sidebar offers no "Open in New Tab".
  WorkspaceSidebar(WorkspaceSession& session, std::optional<SidebarStyle> style, OpenInNewTab openInNewTab,
                   QWidget* parent = nullptr);
  ~WorkspaceSidebar() override;

  WorkspaceSession& session() const { return controller_->session; }
  const std::optional<SidebarStyle>& style() const { return style_; }
  void setStyle(std::optional<SidebarStyle> style);
  const OpenInNewTab& openInNewTab() const { return openInNewTab_; }
  void setOpenInNewTab(OpenInNewTab openInNewTab);

  WorkspaceSidebarController& controller() const { return *controller_; }

 private:
  // Takes the three snapshots under observation.
  void observe();
  // Hands the snapshots, the style and the closure to the controller.
  void apply();

  std::optional<SidebarStyle> style_;
  OpenInNewTab openInNewTab_;
  qint64 revision_ = 0;
  std::optional<QString> openURL_;
  std::optional<QString> renameRequest_;
  bool observationPending_ = false;
  std::unique_ptr<WorkspaceSidebarController> controller_;
};

}  // namespace nv
