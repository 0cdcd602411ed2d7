// SPDX-License-Identifier: GPL-3.0-or-later
// Following the session: one evaluation per main turn reads the session, its
// tree and the folder search under observation, applies what it saw and
// reacts to what changed since the previous one (the folder index, listing
// options, scene state and workspace memory, search focus, the problem
// alert).
#include <QAction>
#include <QCoreApplication>
#include <algorithm>

#include "App/editorwindow/EditorFocusGate.h"
#include "App/editorwindow/SideColumnInspector.h"
#include "App/find/FolderSearchField.h"
#include "App/find/FolderSearchModel.h"
#include "App/find/FolderSearchResults.h"
#include "App/notes/DocumentIndex.h"
#include "App/notes/EditorReveals.h"
#include "App/notes/EditorSide.h"
#include "App/shell/WorkspaceContent.h"
#include "App/shell/WorkspaceMemory.h"
#include "App/shell/WorkspaceSavedPosition.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Editor/workspace/WorkspaceTree.h"
#include "Editor/workspaceui/WorkspaceSidebar.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/Observation.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/view/ReduceMotion.h"
#include "Platform/window/Dialogs.h"

namespace nv {

namespace {

// Turns the session's state into what the window shows. scheduleEvaluation() queues one
// evaluate(), which has read() copy the observed values into a Seen, updates the widgets from that
// copy, then lets react() save what differs from previous_ and presentProblem() raise the alert. A
// change to an observed value schedules the next round. previous_ is replaced last because the
// comparisons need the old copy. The expanded paths are sorted so that the same folders in another
// order count as no change.
QStringList sortedExpanded(const WorkspaceTree& tree) {
  QStringList paths(tree.expanded().cbegin(), tree.expanded().cend());
  std::sort(paths.begin(), paths.end());
  return paths;
}

}  // namespace

void WorkspaceContent::scheduleEvaluation() {
  // Requests made before the queued turn runs collapse into one. A direct evaluate() clears the
  // flag, so the turn still queued finds it false and does nothing.
  if (evaluationScheduled_) return;
  evaluationScheduled_ = true;
  platform::Scheduler::instance().performNextTurn(platform::RunMode::common, [self = QPointer(this)] {
    if (self && self->evaluationScheduled_) self->evaluate();
  });
}

WorkspaceContent::Seen WorkspaceContent::read() {
  Seen seen;
  // Each read takes a new number, and the change callback compares its own with the latest. If
  // read 5 has followed read 4, a late callback from read 4 schedules nothing.
  const quint64 generation = ++tracking_;
  platform::withObservationTracking(
      [&] {
        WorkspaceSession& session = *inputs_.session;
        WorkspaceTree& tree = session.tree();
        WorkspaceDocument* document = session.document();
        seen.hasDocument = document != nullptr;
        if (document) seen.documentURL = document->url();
        seen.showingDocument = session.isShowingWorkingDocument();
        seen.displayedURL = session.displayedURL();
        (void)session.editorID();
        seen.root = tree.root();
        // The index follows the root the tree gives for the open document; with no document, or
        // none found for it, the tree's own root is used.
        seen.indexRoot = seen.documentURL ? tree.root(*seen.documentURL).value_or(seen.root) : seen.root;
        seen.expanded = sortedExpanded(tree);
        seen.canGoBack = session.canGoBack();
        seen.canGoForward = session.canGoForward();
        seen.problem = session.problem();
        seen.hasQuery = search_->hasQuery();
        seen.focusRequest = search_->focusRequest();
      },
      [self = QPointer(this), generation] {
        if (self && self->tracking_ == generation) self->scheduleEvaluation();
      });
  return seen;
}

void WorkspaceContent::evaluate() {
  Q_ASSERT(platform::isMainThread());
  // Cleared before reading, so that a change made while this evaluation applies its values can
  // queue another one.
  evaluationScheduled_ = false;
  const Seen seen = read();
  const bool first = !previous_;

  results_->setVisible(seen.hasQuery);
  sidebar_->setVisible(!seen.hasQuery);
  // The caret and scroll position the note had when the window was last kept.
  if (first && seen.documentURL && inputs_.savedPosition.get) {
    if (auto position = savedPosition(inputs_.savedPosition(), *seen.documentURL))
      side_->reveals().request(EditorReveal::history(std::move(position)), *seen.documentURL);
  }
  applyDocumentLayer(seen);
  applyPreview(seen);
  gate_->setActive(seen.showingDocument);
  inspector_->update(seen.showingDocument && seen.hasDocument, platform::motion::shouldReduceMotion());
  back_->setEnabled(seen.canGoBack);
  forward_->setEnabled(seen.canGoForward);
  applyWindow(seen);

  // The request number is compared, not its size. With only the detail column, the request is kept
  // as pending before the columns change, since the field is focused directly only in the other
  // case.
  if (!first && seen.focusRequest != previous_->focusRequest) {
    if (columns_ == Columns::detailOnly) {
      setPendingSearchFocus(true);
      setColumns(Columns::all);
    } else {
      field_->setFocused(true);
    }
  }
  react(seen, first);
  presentProblem(seen);
  previous_ = seen;
}

void WorkspaceContent::react(const Seen& seen, bool first) {
  if (first || seen.indexRoot != previous_->indexRoot) index_->watch(seen.indexRoot, DocumentIndex::workspaceLimit);
  const WorkspaceListingOptions options = listingOptions();
  // appliedOptions_ starts empty, so the first evaluation applies the options even though it has
  // nothing to compare with.
  if (appliedOptions_ != options) {
    appliedOptions_ = options;
    inputs_.session->tree().apply(options);
  }
  // The first evaluation only sets the baseline; saved state is written from the second one on.
  if (first) return;
  bool changed = false;
  if (seen.documentURL != previous_->documentURL) {
    if (inputs_.savedDocument.set) inputs_.savedDocument(seen.documentURL.value_or(QString()));
    changed = true;
  }
  if (seen.expanded != previous_->expanded) {
    // The paths become one string, one per line: "/n/a" and "/n/b" are saved as "/n/a\n/n/b".
    if (inputs_.savedExpanded.set) inputs_.savedExpanded(seen.expanded.join(u'\n'));
    changed = true;
  }
  if (changed) remember(seen);
}

void WorkspaceContent::remember(const Seen& seen) {
  std::optional<QString> document = seen.documentURL;
  // Without an open document, the one already recorded for this root is written back, so expanding
  // a folder does not erase it.
  if (!document) {
    if (const auto entry = WorkspaceMemory::entry(seen.root, *suites_.standard)) document = entry->document;
  }
  WorkspaceMemory::record(document, seen.expanded, seen.root, *suites_.standard);
}

void WorkspaceContent::presentProblem(const Seen& seen) {
  // The problem stays set on the session while its alert is up, so later evaluations meet it
  // again; the flag keeps them from stacking a second alert.
  if (!seen.problem || alertShowing_) return;
  alertShowing_ = true;
  platform::AlertSpec spec;
  spec.messageText = QCoreApplication::translate("WorkspaceContent", "The Operation Couldn\u2019t Be Completed");
  spec.informativeText = *seen.problem;
  spec.buttons = {QCoreApplication::translate("WorkspaceContent", "OK")};
  spec.escapeButton = 0;
  QWidget* host = reference_->window ? static_cast<QWidget*>(reference_->window) : window();
  // The alert can outlast the content or the session, so its callback holds neither alive and
  // checks each separately.
  const std::weak_ptr<WorkspaceSession> weakSession = inputs_.session;
  platform::Dialogs::shared().beginAlert(host, spec, [self = QPointer(this), weakSession](int) {
    if (self) self->alertShowing_ = false;
    if (const auto session = weakSession.lock()) session->setProblem(std::nullopt);
  });
}

}  // namespace nv
