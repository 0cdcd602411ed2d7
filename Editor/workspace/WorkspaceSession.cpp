// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspace/WorkspaceSession.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>
#include <QUuid>
#include <cerrno>

#include "Editor/documents/ImageAssets.h"
#include "Editor/workspace/ImagePreviewDecoder.h"
#include "Editor/workspace/Workspace.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspace/WorkspaceTree.h"
#include "Editor/workspace/WorkspaceVideoPreview.h"
#include "Platform/files/FileManager.h"
#include "Platform/files/Paths.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/text/Uuid.h"

namespace nv {

namespace paths = platform::paths;
using Workspace::localPath;

namespace {

// The lower-cased extension of the url as given, also of a web url.
QString extensionOf(const QString& url) {
  // A url without a local path is parsed first, so that a query after the path stays out of the
  // extension: `Pic.PNG?w=2` gives `png`.
  const std::optional<QString> path = localPath(url);
  return paths::pathExtension(path ? *path : QUrl(url).path()).toLower();
}

}  // namespace

// Members are initialised in the order the header declares them, and `tree_` comes before
// `operations_`. The tree can therefore still take the file manager from the parameter, which is
// moved from only at the end. Declaring `operations_` earlier would break this.
WorkspaceSession::WorkspaceSession(const QString& root, WorkspaceFileOperations operations, bool watch, Media media)
    : imageDecoder_(media.imageDecoder ? std::move(media.imageDecoder) : std::make_shared<ImagePreviewDecoder>()),
      videoBackend_(std::move(media.videoBackend)),
      tree_(std::make_unique<WorkspaceTree>(root, WorkspaceListingOptions{}, *operations.fileManager, watch)),
      undoManager_(std::make_unique<platform::UndoManager>()),
      operations_(std::move(operations)) {
  // With grouping by event off, commands run in the same turn of the event loop don't merge into
  // one undo step; recordUndo() sets the bounds of each step.
  undoManager_->setGroupsByEvent(false);
  const QPointer<WorkspaceSession> session(this);
  // The guarded pointer turns null when the session is destroyed, so the callback doesn't keep the
  // session alive and does nothing after its end.
  tree_->onFoldersChanged = [session](const QList<QString>& folders) {
    if (session) session->handleFoldersChanged(folders);
  };
}

WorkspaceSession::~WorkspaceSession() {
  // A decode still running finishes on the decoder's thread and its result
  // goes nowhere; the decoder is let go off the main thread, which would
  // otherwise wait for it.
  if (imageDecodeTask_) {
    imageDecodeTask_->store(true);
    // Only the last owner has to move the release elsewhere; with another owner left, dropping
    // this reference destroys nothing.
    if (imageDecoder_.use_count() == 1) {
      QThreadPool::globalInstance()->start([decoder = std::move(imageDecoder_)]() mutable { decoder.reset(); });
    }
  }
  // The guarded pointer is still set while this destructor runs, so it alone would let a late call
  // reach a session that is being taken apart.
  tree_->onFoldersChanged = nullptr;
}

const QString& WorkspaceSession::root() const { return tree_->root(); }

bool WorkspaceSession::isShowingWorkingDocument() const {
  return display().kind == WorkspaceDisplay::Kind::workingDocument;
}

// Reads through the observing getters, so a reader is registered for `display`, and for `document`
// too when no preview is shown.
std::optional<QString> WorkspaceSession::displayedURL() const {
  const WorkspaceDisplay& shown = display();
  switch (shown.kind) {
    case WorkspaceDisplay::Kind::image:
      return shown.image.url.toLocalFile();
    case WorkspaceDisplay::Kind::video:
      return shown.video->url().toLocalFile();
    case WorkspaceDisplay::Kind::workingDocument:
      break;
  }
  if (WorkspaceDocument* working = document()) return working->url();
  return std::nullopt;
}

// Says only that entries exist. navigate() may find the files of all of them gone and end without
// a step.
bool WorkspaceSession::canGoBack() const { return !isShutDown_ && !backHistory().isEmpty(); }

bool WorkspaceSession::canGoForward() const { return !isShutDown_ && !forwardHistory().isEmpty(); }

QString WorkspaceSession::targetFolder() const {
  if (selection && contains(*selection)) {
    const QString path = localPath(*selection).value_or(*selection);
    const auto attributes = platform::FileManager::defaultManager().attributes(path, true);
    // A folder is returned as selected. Anything else, also an item that has vanished and has no
    // attributes, gives its parent: `/w/a/n.md` gives `/w/a`.
    if (attributes && attributes.value().isDirectory()) return *selection;
    return paths::deletingLastComponent(path);
  }
  return tree_->root();
}

std::optional<QString> WorkspaceSession::rootOf(const QString& canonicalPath) const {
  return tree_->rootContainingPath(canonicalPath);
}

// The root is looked up by the canonical path, so the url's own spelling does not decide whether
// it counts as inside.
bool WorkspaceSession::contains(const QString& url) const {
  const std::optional<QString> path = localPath(url);
  return path && rootOf(paths::canonical(*path)).has_value();
}

std::shared_ptr<WorkspaceDocument> WorkspaceSession::sharedDocument(const QString& url) const {
  const std::optional<QString> path = localPath(url);
  const std::optional<QString> owner = path ? rootOf(paths::canonical(*path)) : std::nullopt;
  if (!owner) return nullptr;
  auto made = WorkspaceDocument::shared(*path, CloudWorkspace(*owner));
  // A failed read becomes null without setting `problem`, unlike in switchToDocument(), which
  // reports it.
  return made ? std::move(made).value() : nullptr;
}

// Returns the canonical path, the form open() compares with the working document's url, so callers
// go on with the result and not with their own url. It does not check that the file exists;
// reachableDocumentURL() adds that.
std::optional<QString> WorkspaceSession::documentURL(const QString& url) const {
  const std::optional<QString> path = localPath(url);
  if (!path) return std::nullopt;
  const QString canonical = paths::canonical(*path);
  if (!contains(canonical) || !Workspace::isDocument(canonical)) return std::nullopt;
  return canonical;
}

bool WorkspaceSession::activate(const QString& url) {
  if (isShutDown_) return false;
  const QString extension = extensionOf(url);
  if (contains(url)) {
    // The dereference holds because contains() is true only for a url that has a local path.
    const QString canonical = paths::canonical(*localPath(url));
    if (Workspace::documentExtensions().contains(extension)) return open(url, false);
    if (Workspace::videoExtensions().contains(extension)) {
      showVideo(canonical);
      selection = canonical;
      return true;
    }
    if (ImageAssets::imageExtensions().contains(extension)) {
      showImage(canonical, true);
      selection = canonical;
      return true;
    }
    // An item inside the workspace of some other type is refused without a message; the messages
    // below are for urls outside it.
    return false;
  }
  if (Workspace::documentExtensions().contains(extension)) {
    // A note that leads out of the folder (a link to a file elsewhere).
    const std::optional<QString> path = localPath(url);
    reportProblem(QCoreApplication::translate("WorkspaceSession", "The note “%1” is outside this workspace.")
                      .arg(paths::lastComponent(path ? *path : url)));
  } else if (Workspace::videoExtensions().contains(extension)) {
    reportProblem(VideoPreviewFailure::outsideWorkspace);
  } else {
    reportProblem(ImagePreviewFailure::outsideWorkspace);
  }
  return false;
}

bool WorkspaceSession::open(const QString& url, bool recordingSameDocument) {
  if (isShutDown_) return false;
  const std::optional<QString> target = documentURL(url);
  if (!target) return false;
  const bool same = document() && document()->url() == *target;
  // Choosing the note already being edited only brings it back from a preview; both histories stay
  // as they are.
  if (same && !recordingSameDocument) return switchToDocument(*target);
  // Taken before the switch, which replaces the document and with it the position to record. It is
  // empty when no document was open, so the first note opened leaves no entry.
  const std::optional<NavigationDestination> here = currentDestination();
  if (!switchToDocument(*target)) return false;
  // Reached only after a successful switch, so a failed open does not cost the user the forward
  // history.
  forwardHistory_.set({});
  if (here) {
    backHistory_.modify([&](QList<NavigationDestination>& history) { history.append(*here); });
    // With 50 entries present the append makes 51, and the oldest is dropped to return to
    // `maxBackHistory`.
    if (backHistory_.peek().size() > maxBackHistory) {
      backHistory_.modify([](QList<NavigationDestination>& history) { history.removeFirst(); });
    }
  }
  return true;
}

std::optional<WorkspaceSession::NavigationDestination> WorkspaceSession::currentDestination() const {
  // Peeks instead of reading through document(), so recording a place does not make the caller an
  // observer.
  WorkspaceDocument* working = document_.peek().get();
  if (!working) return std::nullopt;
  NavigationDestination here{working->url(), std::nullopt};
  if (captureNavigationPosition) here.position = captureNavigationPosition();
  return here;
}

// Everything that can fail, finding the root, saving the old note and loading the new one, comes
// before the session's state is changed. On false the old note is still the working one.
bool WorkspaceSession::switchToDocument(const QString& url) {
  WorkspaceDocument* working = document_.peek().get();
  if (working && working->url() == url) {
    returnToDocument();
    return true;
  }
  const std::optional<QString> owner = localPath(url) ? rootOf(paths::canonical(url)) : std::nullopt;
  if (!owner) return false;
  if (working) {
    // The old note must be saved before it is let go. If that fails the switch is given up, so its
    // unsaved text stays in the editor.
    if (auto saved = working->save(); !saved) {
      reportProblem(localizedDescription(saved.error()));
      return false;
    }
  }
  const CloudWorkspace cloud(*owner);
  // Another tab or window showing the file shares its document.
  auto made = WorkspaceDocument::shared(url, cloud);
  if (!made) {
    reportProblem(localizedDescription(made.error()));
    return false;
  }
  std::shared_ptr<WorkspaceDocument> opened = std::move(made).value();
  opened->setSaveDelay(saveDelay);
  // Each url keeps one id for the life of the session: going from A to B and back to A sets the
  // same id for A again.
  auto id = editorIDs_.constFind(url);
  if (id == editorIDs_.constEnd()) id = editorIDs_.insert(url, uuidString(QUuid::createUuid()));
  // Set ahead of `document_`, so whoever is told of the new document already finds its id in
  // place.
  editorID_.setIfChanged(*id);
  returnToDocument();
  documentCloud_ = cloud;
  document_.set(std::move(opened));
  // returnToDocument() ran while `document_` still held the previous note and selected that one,
  // so the selection has to be set again here.
  selection = url;
  return true;
}

std::optional<WorkspaceSession::NavigationDestination> WorkspaceSession::goBack() { return navigate(false); }

std::optional<WorkspaceSession::NavigationDestination> WorkspaceSession::goForward() { return navigate(true); }

// Takes the newest entry whose file still exists and puts the place left on the opposite list.
// With A and B behind, C open and B deleted, going back drops B, opens A and leaves C as the
// forward entry.
std::optional<WorkspaceSession::NavigationDestination> WorkspaceSession::navigate(bool forward) {
  if (isShutDown_) return std::nullopt;
  auto& list = forward ? forwardHistory_ : backHistory_;
  auto& other = forward ? backHistory_ : forwardHistory_;
  const auto dropLast = [](QList<NavigationDestination>& history) { history.removeLast(); };
  while (!list.peek().isEmpty()) {
    // A copy, not a reference, since the entry is removed from the list before its position is
    // returned.
    const NavigationDestination candidate = list.peek().constLast();
    const std::optional<QString> target = reachableDocumentURL(candidate.url);
    if (!target) {
      list.modify(dropLast);
      continue;
    }
    const std::optional<NavigationDestination> here = currentDestination();
    // The entry is still on the list here, so a step that fails, for instance because the open
    // note can't be saved, can be tried again.
    if (!switchToDocument(*target)) return std::nullopt;
    list.modify(dropLast);
    // No trimming is needed: a step takes one entry away for the one it adds, so the two lists
    // together don't grow.
    if (here) other.modify([&](QList<NavigationDestination>& history) { history.append(*here); });
    return NavigationDestination{*target, candidate.position};
  }
  return std::nullopt;
}

std::optional<QString> WorkspaceSession::reachableDocumentURL(const QString& url) const {
  const std::optional<QString> target = documentURL(url);
  if (!target) return std::nullopt;
  struct stat status {};
  // ENOENT means the item is missing, ENOTDIR that something along its path is no longer a folder.
  // With a failure such as EACCES the entry is kept.
  if (::stat(QFile::encodeName(*target).constData(), &status) == 0) return target;
  // Only a missing item is gone; any other failure is reported by opening.
  if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
  return target;
}

void WorkspaceSession::returnToDocument() {
  if (display_.peek().kind != WorkspaceDisplay::Kind::workingDocument) stopPreviews();
  display_.set(WorkspaceDisplay::workingDocument());
  WorkspaceDocument* working = document_.peek().get();
  selection = working ? std::optional<QString>(working->url()) : std::nullopt;
}

WorkspaceSession::EditingValidity WorkspaceSession::editingValidity(WorkspaceDocument& document) {
  const QPointer<WorkspaceSession> session(this);
  const QPointer<WorkspaceDocument> edited(&document);
  // The number taken now is compared later. It catches a preview that was opened and closed in
  // between, after which the display and the document look just as before.
  const qint64 generation = imageGeneration_;
  return [session, edited, generation] {
    Q_ASSERT(platform::isMainThread());
    return session && edited && !session->isShutDown_ &&
           session->display_.peek().kind == WorkspaceDisplay::Kind::workingDocument &&
           session->document_.peek().get() == edited.data() && session->imageGeneration_ == generation;
  };
}

void WorkspaceSession::setCloudFolders(const QList<QString>& folders) {
  if (isShutDown_) return;
  tree_->setCloudFolders(folders);
  // A folder taken off the list may have held the selected item or the one being renamed; neither
  // may go on pointing outside the roots.
  if (selection && !contains(*selection)) selection.reset();
  const std::optional<QString>& rename = renameRequest_.peek();
  if (rename && !contains(*rename)) setRenameRequest(std::nullopt);
}

std::optional<QString> WorkspaceSession::rootContainingDocument() const {
  const WorkspaceDocument* working = document();
  if (!working) return std::nullopt;
  return tree().root(working->url());
}

bool WorkspaceSession::saveNow() {
  WorkspaceDocument* working = document_.peek().get();
  // With no document there is nothing to lose, so this counts as saved.
  if (!working) return true;
  if (auto saved = working->save(); !saved) {
    reportProblem(localizedDescription(saved.error()));
    return false;
  }
  return true;
}

// A conflict leads to a copy in either case. Any other failure leads to a copy only when quitting;
// otherwise it returns false at once. True means the text was saved, was kept in a copy, or there
// was none.
bool WorkspaceSession::saveForClosing(bool quitting) {
  WorkspaceDocument* working = document_.peek().get();
  if (!working) return true;
  const auto saved = working->save();
  if (saved) return true;
  // A window the user closes stays open while the disk refuses its text.
  if (!quitting && !std::holds_alternative<DiskConflictError>(saved.error())) {
    reportProblem(localizedDescription(saved.error()));
    return false;
  }
  // Held back by a conflict or refused by the disk: a copy keeps the text.
  if (const auto kept = working->keepTextInCopy(quitting); !kept) {
    reportProblem(localizedDescription(kept.error()));
    return false;
  }
  return true;
}

void WorkspaceSession::shutDown() {
  // Set first, so that opening, stepping through the history and prepared edits are refused from
  // here on. saveForClosing() does not look at the flag and still works. It is told the
  // application is quitting because shutting down cannot be called off, whatever it returns.
  isShutDown_ = true;
  stopPreviews();
  (void)saveForClosing(true);
  tree_->stopWatching();
}

// The newest message replaces the one before; repeating the same text tells observers nothing.
void WorkspaceSession::reportProblem(const QString& description) { setProblem(description); }

void WorkspaceSession::reportProblem(ImagePreviewFailure failure) { setProblem(errorDescription(failure)); }

void WorkspaceSession::reportProblem(VideoPreviewFailure failure) { setProblem(errorDescription(failure)); }

}  // namespace nv
