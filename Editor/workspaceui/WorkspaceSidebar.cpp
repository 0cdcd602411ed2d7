// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspaceui/WorkspaceSidebar.h"

#include <QPointer>
#include <QVBoxLayout>

#include "Editor/workspace/WorkspaceSession.h"
#include "Editor/workspace/WorkspaceTree.h"
#include "Editor/workspaceui/WorkspaceOutlineView.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/Observation.h"
#include "Platform/runtime/Scheduler.h"

namespace nv {

// Joins the session to the outline: observe reads the session into three snapshots, and apply
// hands them with the style and the closure to the controller. The first fill runs in a fixed
// order: the style is set before the view is made, and the rows are listed before apply looks for
// the open file's row. Later changes come back through observe on another turn.
WorkspaceSidebar::WorkspaceSidebar(WorkspaceSession& session, std::optional<SidebarStyle> style,
                                   OpenInNewTab openInNewTab, QWidget* parent)
    : QWidget(parent),
      style_(std::move(style)),
      openInNewTab_(std::move(openInNewTab)),
      controller_(std::make_unique<WorkspaceSidebarController>(session, openInNewTab_)) {
  Q_ASSERT(platform::isMainThread());
  observe();
  controller_->updateStyle(style_);
  controller_->makeView();
  // The outline view scrolls itself; it fills the sidebar.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(controller_->outlineView);
  setAutoFillBackground(false);
  // Noted before apply, which would otherwise see a new revision and follow the tree right after
  // the reload.
  controller_->revision = session.tree().revision();
  controller_->reloadOutline();
  apply();
  // Set last, so the first file is revealed at once and later ones after a listing in the
  // background.
  controller_->revealsInBackground = true;
}

WorkspaceSidebar::~WorkspaceSidebar() = default;

void WorkspaceSidebar::setStyle(std::optional<SidebarStyle> style) {
  style_ = std::move(style);
  apply();
}

void WorkspaceSidebar::setOpenInNewTab(OpenInNewTab openInNewTab) {
  openInNewTab_ = std::move(openInNewTab);
  apply();
}

void WorkspaceSidebar::observe() {
  WorkspaceSession& observed = controller_->session;
  QPointer<WorkspaceSidebar> self(this);
  platform::withObservationTracking(
      [&] {
        revision_ = observed.tree().revision();
        openURL_ = observed.displayedURL();
        renameRequest_ = observed.renameRequest();
      },
      [self] {
        // Several changes within one turn share one pending turn, so the controller is updated
        // once.
        if (!self || self->observationPending_) return;
        self->observationPending_ = true;
        platform::Scheduler::instance().performNextTurn(platform::RunMode::common, [self] {
          if (!self) return;
          self->observationPending_ = false;
          self->observe();
          self->apply();
        });
      });
}

void WorkspaceSidebar::apply() {
  controller_->updateStyle(style_);
  controller_->update(revision_, openURL_, renameRequest_, openInNewTab_);
}

}  // namespace nv
