// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The registry of workspace windows: exactly one window per folder, even
// when requests come in a burst. Opens folders (bringing forward the window
// that shows one, or asking the installed opener for a new one) and
// documents from a workspace window (in the same window, a new tab right
// after it, a new window or a document window of its own); finds the
// session of the key window or of a given window; saves before a window
// closes; and holds the application's one tab-restoration object.
//
// A folder or a placement waiting for its window is forgotten after
// pendingLifetime() seconds. Nothing is stored; main thread only.
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

#include "App/shell/WorkspacePlacement.h"
#include "Platform/runtime/NotificationCenter.h"

namespace nv {

class CloseDelegate;
class EditorSide;
class NativeTabRestoration;
class WorkspaceDocument;
class WorkspaceSession;
struct WorkspaceTab;
enum class MarkdownLinkOpenTarget;

namespace platform {
class SceneWindow;
}

namespace WorkspaceWindows {

using Opener = std::function<void(const WorkspaceTab& tab)>;

// One registered window. The entry and the window's screen share the
// session and the side; the window is held weakly.
struct Entry {
  QPointer<platform::SceneWindow> window;
  std::shared_ptr<WorkspaceSession> session;
  std::shared_ptr<EditorSide> side;
  std::shared_ptr<CloseDelegate> closeDelegate;
  platform::NotificationCenter::Token observer = 0;
  QMetaObject::Connection destroyedConnection;
  // Counts up with every registration.
  quint64 registrationOrder = 0;
};

// How long a requested folder or placement waits for its window.
inline constexpr double defaultPendingLifetime = 30.0;
// Starts as defaultPendingLifetime; tests shorten it.
double& pendingLifetime();

// The static state, keyed by window identity, folder path and tab id.
QHash<const platform::SceneWindow*, std::shared_ptr<Entry>>& registry();
QHash<QString, QUuid>& pendingFolders();
QHash<QUuid, std::shared_ptr<Placement>>& placements();
QList<WorkspaceTab>& queuedTabs();
Opener& opener();
NativeTabRestoration& restoration();
bool& folderOpenRequested();

// A session shared by the registry and the window's screen, deleted
// through the event loop once the last holder lets go.
std::shared_ptr<WorkspaceSession> share(WorkspaceSession* session);

void openFolder(const QString& folder, const std::optional<QString>& document = std::nullopt);
void openTab(const WorkspaceTab& tab);
void installOpener(Opener opener);
void flushQueuedTabs(const QList<WorkspaceTab>& tabs);
int openWindowCount();
// The registered entries, in the order their windows registered.
QList<std::shared_ptr<Entry>> entriesInRegistrationOrder();
WorkspaceSession* activeSession();
WorkspaceSession* session(const platform::SceneWindow* window);
QList<QString> openDocumentURLs();
// The shared document of a file inside an open workspace, which a document
// window showing it edits too; null for a file in none.
std::shared_ptr<WorkspaceDocument> sharedDocument(const QString& path);

void registerWindow(platform::SceneWindow& window, std::shared_ptr<WorkspaceSession> session,
                    std::shared_ptr<EditorSide> side, const std::optional<WorkspaceTab>& tab);
void applyPlacement(QPointer<platform::SceneWindow> window, const std::shared_ptr<Placement>& placement,
                    const std::shared_ptr<WorkspaceSession>& session, const std::shared_ptr<EditorSide>& side);
// Forgets the window's entry: the session shuts down (and saves) and the
// side lets go of the window. Nothing for a window not registered.
void unregister(const platform::SceneWindow* window);

void openDocument(const QString& url, const std::optional<EditorReveal>& reveal, MarkdownLinkOpenTarget target,
                  platform::SceneWindow* sourceWindow, const std::shared_ptr<WorkspaceSession>& session,
                  const std::shared_ptr<EditorSide>& side);

void expirePendingFolder(const QString& path, const QUuid& id);
void expirePlacement(const QUuid& id);

}  // namespace WorkspaceWindows

}  // namespace nv
