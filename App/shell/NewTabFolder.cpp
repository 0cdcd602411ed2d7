// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/shell/NewTabFolder.h"

#include "App/shell/WorkspaceWindows.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Editor/workspace/WorkspaceTree.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/window/WindowEnvironment.h"
#include "Platform/window/WindowTabGroup.h"

namespace nv {

namespace {

// Names the pending retry, so that movedIntoWindow can cancel what lookUp scheduled.
QString lookupRetryKey() { return QStringLiteral("NewTabFolder.lookUp"); }

// The windows that may show the new tab's folder, most likely first: the
// tab-group companions in tab order, then the key and the main window.
// Repeats are kept; they cost one registry lookup.
QList<platform::SceneWindow*> folderCandidates(platform::SceneWindow& window) {
  QList<platform::SceneWindow*> candidates;
  if (platform::WindowTabGroup* group = window.tabGroup()) {
    for (platform::TabbedWindow* member : group->windows()) {
      auto* scene = qobject_cast<platform::SceneWindow*>(member);
      // The window itself is left out, since it is the one still looking for a folder.
      if (scene && scene != &window) candidates.append(scene);
    }
  }
  const platform::WindowEnvironment& environment = platform::WindowEnvironment::shared();
  for (platform::SceneWindow* other : {environment.keyWindow(), environment.mainWindow()}) {
    if (other && other != &window) candidates.append(other);
  }
  return candidates;
}

}  // namespace

NewTabFolder::LookupView::LookupView(Found found) : found_(std::move(found)) {}

NewTabFolder::LookupView* NewTabFolder::makeView(QWidget& host) const {
  // The view gets its own copy of the callback, so it does not need this NewTabFolder to live on.
  auto* view = new LookupView(found_);
  view->placeOver(host);
  return view;
}

void NewTabFolder::LookupView::movedIntoWindow(platform::SceneWindow&) {
  attempts_ = 0;
  // A retry left over from the previous window would otherwise run beside the new series and use
  // up its attempts.
  platform::Scheduler::instance().cancel(this, lookupRetryKey());
  lookUp();
}

void NewTabFolder::LookupView::lookUp() {
  Q_ASSERT(platform::isMainThread());
  platform::SceneWindow* window = hostWindow();
  // Outside a window the series ends without a retry; moving into a window starts the next one.
  if (!window) return;
  std::optional<QString> root;
  for (platform::SceneWindow* candidate : folderCandidates(*window)) {
    if (WorkspaceSession* session = WorkspaceWindows::session(candidate)) {
      root = session->tree().root();
      break;
    }
  }
  // Counted before didLookUp runs, so its listener already sees this failure in attempts().
  if (!root) ++attempts_;
  if (didLookUp) didLookUp();
  if (root) {
    if (found_) found_(QUrl::fromLocalFile(*root));
    return;
  }
  // The first lookup is not a retry: failures 1 to 5 each schedule another, and the sixth stops,
  // about 0.5 seconds after the start.
  if (attempts_ > maxRetries) return;
  platform::Scheduler::instance().performAfter(this, lookupRetryKey(), retryDelay, platform::RunMode::common,
                                               [this] { lookUp(); });
}

}  // namespace nv
