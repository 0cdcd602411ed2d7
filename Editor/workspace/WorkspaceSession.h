// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The model of one workspace window: the folder's tree, the one Markdown
// document being edited, an image or video shown in the editor's place, the
// back and forward history of visited documents, the message of the last
// failure and the undo manager of the file commands.
//
// A main-thread object. The observed properties (display, document,
// editorID, renameRequest, problem, backHistory, forwardHistory) register
// their readers and tell observers of every change; editorID, renameRequest
// and problem store an equal value without telling anyone. Only image
// decoding leaves the main thread: one decode at a time on the decoder's
// thread, its result applied here only while it is still wanted.
#include <QHash>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "Editor/workspace/CloudWorkspace.h"
#include "Editor/workspace/ImagePreviewFailure.h"
#include "Editor/workspace/ImagePreviewFingerprint.h"
#include "Editor/workspace/VideoPreviewFailure.h"
#include "Editor/workspace/WorkspaceDisplay.h"
#include "Editor/workspace/WorkspaceFileCommands.h"
#include "Editor/workspace/WorkspaceFileOperations.h"
#include "Editor/workspace/WorkspaceNavigationPosition.h"
#include "Platform/files/FileViewer.h"
#include "Platform/runtime/Observation.h"

namespace nv {

namespace platform {
class UndoManager;
}
class ImagePreviewDecoder;
class MediaBackend;
class WorkspaceDocument;
class WorkspaceTree;

class WorkspaceSession : public platform::ObservableObject {
 public:
  // An entry of the history: a document and where the user was in it.
  struct NavigationDestination {
    QString url;
    std::optional<WorkspaceNavigationPosition> position;
  };
  using CapturePosition = std::function<std::optional<WorkspaceNavigationPosition>()>;
  using EditingValidity = std::function<bool()>;
  using MediaBackendFactory = std::function<std::unique_ptr<MediaBackend>()>;

  // What the session decodes images and plays videos with; the defaults
  // read files and play through Qt Multimedia.
  struct Media {
    std::shared_ptr<ImagePreviewDecoder> imageDecoder;
    MediaBackendFactory videoBackend;
  };

  static constexpr qsizetype maxBackHistory = 50;
  // How long a note's file may be missing before it counts as moved or
  // removed: the gap of another editor's backup-and-write save.
  static constexpr int backupSaveGraceMs = 400;

  // Lists `root` (sorted by name, hidden items left out) and, with `watch`,
  // follows it on disk. The tree lists with the operations' file manager.
  WorkspaceSession(const QString& root, WorkspaceFileOperations operations, bool watch, Media media = {});
  ~WorkspaceSession() override;

  platform::ObservationRegistrar& registrar() { return registrar_; }

  const WorkspaceDisplay& display() const { return display_.get(); }
  bool isShowingWorkingDocument() const;
  // The shown image or video, else the working document.
  std::optional<QString> displayedURL() const;
  WorkspaceDocument* document() const { return document_.get().get(); }
  WorkspaceTree& tree() const { return *tree_; }
  const QString& root() const;
  const QString& editorID() const { return editorID_.get(); }
  platform::UndoManager& undoManager() const { return *undoManager_; }
  const QList<NavigationDestination>& backHistory() const { return backHistory_.get(); }
  const QList<NavigationDestination>& forwardHistory() const { return forwardHistory_.get(); }
  bool canGoBack() const;
  bool canGoForward() const;
  // Where new items go: the selected folder, the selected file's folder, or
  // the workspace folder.
  QString targetFolder() const;
  bool isShutDown() const { return isShutDown_; }

  const std::optional<QString>& renameRequest() const { return renameRequest_.get(); }
  void setRenameRequest(const std::optional<QString>& url) { renameRequest_.setIfChanged(url); }
  const std::optional<QString>& problem() const { return problem_.get(); }
  void setProblem(const std::optional<QString>& message) { problem_.setIfChanged(message); }

  // Plain properties: reading registers nothing, writing tells no one.
  std::optional<QString> selection;
  double saveDelay = 1.0;
  CapturePosition captureNavigationPosition;

  // Opens a document, previews an image or a video; false for anything else.
  bool activate(const QString& url);
  // Whether the url lies in the workspace folder or a cloud folder.
  bool contains(const QString& url) const;
  // The one document of a file in this workspace that every tab and window
  // showing it edits (opened as the tabs open it); null for a file outside
  // the workspace or one that cannot be read.
  std::shared_ptr<WorkspaceDocument> sharedDocument(const QString& url) const;
  // The root (workspace or cloud folder) holding the working document;
  // nothing without one.
  std::optional<QString> rootContainingDocument() const;
  // Makes the document the working one, recording the place left; the
  // working document itself records its place only when asked.
  bool open(const QString& url, bool recordingSameDocument);
  // Whether edits prepared now for `document` may still be applied: false
  // once the document was replaced, anything was previewed or the session
  // shut down. Evaluated on the main thread.
  EditingValidity editingValidity(WorkspaceDocument& document);
  void returnToDocument();
  void setCloudFolders(const QList<QString>& folders);
  // Also after shutDown().
  bool saveNow();
  // saveNow() for a window that closes or an application that quits: text
  // held back by a conflict with the file on disk goes to a numbered copy
  // beside the file instead of being lost. Text the disk refuses keeps a
  // closing window open (false, with the problem shown); when `quitting`
  // it goes to a recovery copy in the application's data folder.
  bool saveForClosing(bool quitting = false);
  // The document stepped to and the position to restore there.
  std::optional<NavigationDestination> goBack();
  std::optional<NavigationDestination> goForward();
  // Stops the previews, saves and stops watching, for good.
  void shutDown();

  // The file commands (WorkspaceSessionFileCommands.cpp). Each that changed
  // the disk leaves one named undo step, whose undo records the redo; a
  // failure becomes `problem` and leaves the session as it was. Items are
  // taken only inside a root and never as a root.
  //
  // An empty document in `folder` (else the target folder), opened, and
  // asked to be renamed; its url.
  std::optional<QString> newDocument(const std::optional<QString>& folder = std::nullopt);
  // A folder in `folder` (else the target folder), selected, and asked to
  // be renamed; its url.
  std::optional<QString> newFolder(const std::optional<QString>& folder = std::nullopt);
  // The item's url afterwards; unchanged when the name is the present one.
  std::optional<QString> rename(const QString& url, const QString& typedName);
  // False for a root or an item outside every root, and on failure.
  bool trash(const QString& url, const std::optional<QString>& actionName = std::nullopt);
  // Whether dropping the items on the folder moves at least one of them,
  // within one root.
  bool canMove(const QList<QString>& items, const QString& folder) const;
  // The new urls of the items that moved, in the order given; one step.
  QList<QString> move(const QList<QString>& items, const QString& folder);
  // Shows the item selected in the desktop's file manager.
  void revealInFinder(const QString& url);
  // How revealInFinder reaches the file manager.
  platform::FileViewerRoutes fileViewerRoutes = platform::FileViewerRoutes::system();

 private:
  struct ImageJob {
    QString url;
    QString root;
    qint64 generation = 0;
  };

  void handleFoldersChanged(const QList<QString>& folders);
  // The working document's file is still not at its path: it followed a
  // move, or it is gone.
  void documentFileGone(const QList<QString>& searched);
  void reportProblem(const QString& description);
  void reportProblem(ImagePreviewFailure failure);
  void reportProblem(VideoPreviewFailure failure);
  void showVideo(const QString& url);
  void showImage(const QString& url, bool retryingFailure);
  void stopPreviews();
  void runImageWorker();
  // Shows the outcome of a decode when it is still wanted; nothing for a
  // cancelled one.
  void applyImageResult(const ImageJob& job, const std::optional<WorkspaceImagePreview::Phase>& phase);
  std::optional<QString> documentURL(const QString& url) const;
  std::optional<NavigationDestination> currentDestination() const;
  bool switchToDocument(const QString& url);
  std::optional<NavigationDestination> navigate(bool forward);
  std::optional<QString> reachableDocumentURL(const QString& url) const;
  // The root holding a canonical path; nothing outside every root.
  std::optional<QString> rootOf(const QString& canonicalPath) const;

  std::optional<QString> createItem(const std::optional<QString>& folder, WorkspaceFileCommand command);
  // Moves one item, keeps the session in step and records the move back.
  std::optional<QString> relocateItem(const QString& from, const QString& to, const QString& actionName);
  bool isMovable(const QString& item, const QString& root) const;
  // The canonical folder of a drop whose items may all move within its root.
  std::optional<QString> moveDestination(const QList<QString>& items, const QString& folder) const;
  // The canonical path of an item a command may take: inside a root, not a root.
  std::optional<QString> existingItem(const QString& url) const;
  // One undo step of its own, or an action of the group already open.
  void recordUndo(const QString& name, std::function<void(WorkspaceSession&)> undo);

  platform::ObservationRegistrar registrar_{this};
  platform::Observed<WorkspaceDisplay> display_{registrar_, QStringLiteral("display")};
  std::shared_ptr<ImagePreviewDecoder> imageDecoder_;
  MediaBackendFactory videoBackend_;
  std::optional<ImagePreviewFingerprint> imageFingerprint_;
  qint64 imageGeneration_ = 0;
  std::optional<ImageJob> pendingImage_;
  bool imageWorker_ = false;
  std::shared_ptr<std::atomic_bool> imageDecodeTask_;  // the running decode's cancel flag
  bool isShutDown_ = false;
  std::unique_ptr<WorkspaceTree> tree_;
  platform::Observed<std::shared_ptr<WorkspaceDocument>> document_{registrar_, QStringLiteral("document")};
  std::optional<CloudWorkspace> documentCloud_;
  platform::Observed<QString> editorID_{registrar_, QStringLiteral("editorID")};
  platform::Observed<std::optional<QString>> renameRequest_{registrar_, QStringLiteral("renameRequest")};
  platform::Observed<std::optional<QString>> problem_{registrar_, QStringLiteral("problem")};
  std::unique_ptr<platform::UndoManager> undoManager_;
  const WorkspaceFileOperations operations_;
  QHash<QString, QString> editorIDs_;
  platform::Observed<QList<NavigationDestination>> backHistory_{registrar_, QStringLiteral("backHistory")};
  platform::Observed<QList<NavigationDestination>> forwardHistory_{registrar_, QStringLiteral("forwardHistory")};
};

}  // namespace nv
