// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/shell/WorkspaceWindows.h"

#include <QUrl>
#include <algorithm>

#include "App/editorwindow/WindowSessionLookup.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Editor/workspace/WorkspaceTree.h"
#include "Editor/workspaceui/NativeTabRestoration.h"
#include "Editor/workspaceui/WorkspaceTab.h"
#include "Platform/files/Paths.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/text/Uuid.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowEnvironment.h"

namespace nv::WorkspaceWindows {

namespace {

// Keeps the windows' shared state in function-local statics, which the functions below read and
// change on the main thread. A folder request checks the registered windows, then the pending
// folders, and only then makes a tab, which goes to the installed opener or waits in a queue until
// one is installed. Timers drop requests whose window has not come in time. Lookups walk the
// registry, whose hash order is arbitrary, so a lookup that needs a steady answer sorts by
// registration first.
QString pendingFolderTimerKey(const QString& path) { return QStringLiteral("WorkspaceWindows.pendingFolder:") + path; }

}  // namespace

double& pendingLifetime() {
  static double seconds = defaultPendingLifetime;
  return seconds;
}

QHash<const platform::SceneWindow*, std::shared_ptr<Entry>>& registry() {
  static QHash<const platform::SceneWindow*, std::shared_ptr<Entry>> entries;
  return entries;
}

QHash<QString, QUuid>& pendingFolders() {
  static QHash<QString, QUuid> folders;
  return folders;
}

QHash<QUuid, std::shared_ptr<Placement>>& placements() {
  static QHash<QUuid, std::shared_ptr<Placement>> stored;
  return stored;
}

QList<WorkspaceTab>& queuedTabs() {
  static QList<WorkspaceTab> tabs;
  return tabs;
}

Opener& opener() {
  static Opener installed;
  return installed;
}

NativeTabRestoration& restoration() { return NativeTabRestoration::shared(); }

bool& folderOpenRequested() {
  static bool requested = false;
  return requested;
}

// Call this once per session, since a second call would create a second, independent owner.
// Deferring the deletion lets the last holder let go from within one of the session's own calls.
// The deleter also runs for a shared pointer made from null, hence the check.
std::shared_ptr<WorkspaceSession> share(WorkspaceSession* session) {
  return std::shared_ptr<WorkspaceSession>(session, [](WorkspaceSession* held) {
    if (held) held->deleteLater();
  });
}

void openFolder(const QString& folder, const std::optional<QString>& document) {
  Q_ASSERT(platform::isMainThread());
  restoration().beginUserInteraction();
  folderOpenRequested() = true;
  // Window roots and pending requests are both matched by this canonical path; another spelling of
  // the same folder would otherwise get a second window.
  const QString target = platform::paths::canonical(folder);

  for (const std::shared_ptr<Entry>& entry : std::as_const(registry())) {
    if (!entry->window || entry->session->tree().root() != target) continue;
    // The tree reveals the document only if it opened, but the window comes forward either way.
    if (document && entry->session->open(*document, false)) entry->session->tree().reveal(*document);
    entry->window->makeKeyAndOrderFront();
    return;
  }
  // A window for this folder is on its way; the document is dropped.
  if (pendingFolders().contains(target)) return;

  const WorkspaceTab tab = WorkspaceTab::make(
      QUrl::fromLocalFile(target),
      document ? WorkspaceTab::Content::document(QUrl::fromLocalFile(*document)) : WorkspaceTab::Content::remembered(),
      {}, QUuid::createUuid());
  // Recorded before the tab is opened, so a repeated request for the folder made while the opener
  // runs already finds it pending.
  pendingFolders().insert(target, tab.id);
  openTab(tab);
  const QUuid id = tab.id;
  platform::Scheduler::instance().performAfter(nullptr, pendingFolderTimerKey(target), pendingLifetime(),
                                               platform::RunMode::common,
                                               [target, id] { expirePendingFolder(target, id); });
}

void openTab(const WorkspaceTab& tab) {
  Q_ASSERT(platform::isMainThread());
  if (opener()) {
    opener()(tab);
  } else {
    queuedTabs().append(tab);
  }
}

// Tabs queued so far are handed over on the next turn of the event loop, so the new opener is not
// called from inside this function. Taking them out of the queue first keeps a second install from
// delivering them again.
void installOpener(Opener installed) {
  Q_ASSERT(platform::isMainThread());
  opener() = std::move(installed);
  const QList<WorkspaceTab> tabs = std::exchange(queuedTabs(), {});
  if (tabs.isEmpty()) return;
  platform::Scheduler::instance().performNextTurn(platform::RunMode::common, [tabs] { flushQueuedTabs(tabs); });
}

// Each tab goes to a copy of the opener, so a callable that installs another one while it runs is
// not destroyed under itself.
void flushQueuedTabs(const QList<WorkspaceTab>& tabs) {
  Q_ASSERT(platform::isMainThread());
  for (const WorkspaceTab& tab : tabs) {
    // The opener of the moment: one tab may install another.
    if (const Opener current = opener()) current(tab);
  }
}

// Waiting requests count too, so the result is not zero between asking for a window and its
// registration.
int openWindowCount() {
  Q_ASSERT(platform::isMainThread());
  int alive = 0;
  for (const std::shared_ptr<Entry>& entry : std::as_const(registry())) {
    if (entry->window) ++alive;
  }
  return alive + int(queuedTabs().size()) + int(pendingFolders().size());
}

QList<std::shared_ptr<Entry>> entriesInRegistrationOrder() {
  QList<std::shared_ptr<Entry>> entries = registry().values();
  std::ranges::sort(entries, {}, [](const std::shared_ptr<Entry>& entry) { return entry->registrationOrder; });
  return entries;
}

WorkspaceSession* activeSession() { return activeWindowSession(); }

// The pointer serves only as a hash key and is not dereferenced; null or an unregistered window
// gives null.
WorkspaceSession* session(const platform::SceneWindow* window) {
  Q_ASSERT(platform::isMainThread());
  const auto it = registry().constFind(window);
  return it == registry().cend() ? nullptr : (*it)->session.get();
}

// The order is arbitrary, sessions without a document are skipped, and a document shown in two
// windows appears twice.
QList<QString> openDocumentURLs() {
  Q_ASSERT(platform::isMainThread());
  QList<QString> urls;
  for (const std::shared_ptr<Entry>& entry : std::as_const(registry())) {
    if (const WorkspaceDocument* document = entry->session->document()) urls.append(document->url());
  }
  return urls;
}

// When open folders nest, the window registered first decides: with /notes and then /notes/work
// open, a file in /notes/work comes from the session of /notes. That session's answer is final,
// even if null.
std::shared_ptr<WorkspaceDocument> sharedDocument(const QString& path) {
  Q_ASSERT(platform::isMainThread());
  for (const std::shared_ptr<Entry>& entry : entriesInRegistrationOrder()) {
    if (entry->session->contains(path)) return entry->session->sharedDocument(path);
  }
  return nullptr;
}

void expirePendingFolder(const QString& path, const QUuid& id) {
  Q_ASSERT(platform::isMainThread());
  const auto it = pendingFolders().constFind(path);
  // The id guards a newer request: if the folder was requested as A, cleared and requested again
  // as B, A's late timer finds B's id and leaves the entry.
  if (it != pendingFolders().cend() && *it == id) pendingFolders().remove(path);
}

// The key is the tab's own fresh id, so no comparison is needed, and removing one already gone
// does nothing.
void expirePlacement(const QUuid& id) {
  Q_ASSERT(platform::isMainThread());
  placements().remove(id);
}

}  // namespace nv::WorkspaceWindows
