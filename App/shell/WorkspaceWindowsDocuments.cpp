// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a document from a workspace window: in the same window, in a new
// tab or window showing the same folder, or in a document window of its own
// when it lies outside the workspace.
#include "App/notes/EditorReveals.h"
#include "App/notes/EditorSide.h"
#include "App/notes/StandaloneEditors.h"
#include "App/shell/WorkspaceWindows.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Editor/workspace/WorkspaceTree.h"
#include "Editor/workspaceui/NativeTabRestoration.h"
#include "Editor/workspaceui/WorkspaceTab.h"
#include "MarkdownEngine/commands/MarkdownLinkOpenTarget.h"
#include "MarkdownEngine/coordinator/MarkdownEditorProxy.h"
#include "Platform/files/Paths.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/window/SceneWindow.h"

namespace nv::WorkspaceWindows {

namespace {

// Where the file lies is decided first, then the target. For a new tab or window, the request
// travels in two parts: a tab carrying the root, file and expanded folders, and a Placement stored
// under the tab's id with the source window and reveal, which a timer drops if it is still there.
// Otherwise this session opens the file and the side receives the reveal.
QString placementTimerKey(const QUuid& id) { return QStringLiteral("WorkspaceWindows.placement:") + id.toString(); }

// A heading link to the document shown whose heading its editor lacks.
bool isMissingHeadingHere(const QString& url, const std::optional<EditorReveal>& reveal, WorkspaceSession& session,
                          EditorSide& side) {
  const WorkspaceDocument* document = session.document();
  const auto* heading = reveal ? std::get_if<EditorReveal::Heading>(&reveal->value) : nullptr;
  if (!document || document->url() != url || !heading) return false;
  // The editor can answer only for the document it is bound to; while it holds another, the
  // heading is not reported missing and opening goes on.
  if (side.proxy().boundDocumentID() != session.editorID()) return false;
  return !side.proxy().hasHeading(heading->title);
}

}  // namespace

void openDocument(const QString& url, const std::optional<EditorReveal>& reveal, MarkdownLinkOpenTarget target,
                  platform::SceneWindow* sourceWindow, const std::shared_ptr<WorkspaceSession>& session,
                  const std::shared_ptr<EditorSide>& side) {
  Q_ASSERT(platform::isMainThread());
  restoration().beginUserInteraction();
  if (!session->contains(url)) {
    StandaloneEditors::open(std::make_shared<StandaloneEditors::Receipt>(side, url, reveal), target, side->window);
    return;
  }

  if (target == MarkdownLinkOpenTarget::newTab || target == MarkdownLinkOpenTarget::newWindow) {
    // A failed save ends the request here, before any tab or placement exists.
    if (!session->saveNow()) return;
    QStringList expanded(session->tree().expanded().cbegin(), session->tree().expanded().cend());
    // Sorting makes the list independent of the order in which the tree yields its folders.
    expanded.sort();
    const WorkspaceTab tab =
        WorkspaceTab::make(QUrl::fromLocalFile(session->tree().root()),
                           WorkspaceTab::Content::document(QUrl::fromLocalFile(platform::paths::canonical(url))),
                           expanded, QUuid::createUuid());
    auto placement = std::make_shared<Placement>();
    placement->source = sourceWindow;
    placement->asTab = target == MarkdownLinkOpenTarget::newTab;
    placement->reveal = reveal;
    // Stored before openTab, because the opener may create the window at once and its placement
    // must already be there to find.
    placements().insert(tab.id, placement);
    openTab(tab);
    const QUuid id = tab.id;
    platform::Scheduler::instance().performAfter(nullptr, placementTimerKey(id), pendingLifetime(),
                                                 platform::RunMode::common, [id] { expirePlacement(id); });
    return;
  }

  // With the heading missing, nothing changes: no reopening, no tree reveal, and any earlier
  // reveal request stays.
  if (isMissingHeadingHere(url, reveal, *session, *side)) return;
  if (!session->open(url, reveal.has_value())) return;
  session->tree().reveal(url);
  if (reveal) {
    side->reveals().request(*reveal, url);
  } else {
    // An earlier request is dropped so that it cannot be applied to the note just opened.
    side->reveals().clear();
  }
}

}  // namespace nv::WorkspaceWindows
