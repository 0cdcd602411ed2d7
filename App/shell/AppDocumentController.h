// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application's document controller: the documents of document windows
// in opening order, each a DocumentFile with its windows. A path is opened
// once however many opens of it overlap; untitled documents are numbered
// ("Untitled", "Untitled 2"…); each document window is a "document" scene
// window, 960 × 720, whose content is an editor screen. A window's close
// button asks the document first (saves, or asks about an untitled one);
// the last window closing closes the document. A file opened to be shown
// gets its window at once, which shows the text when the file is read (or
// closes, when it cannot be). The recent list keeps the last ten files
// opened or saved under a new name.
//
// With a drafts folder set, the text of every untitled document is kept in
// it as a draft (<folder>/<id>.md, written one second after the last edit),
// so that a quit, a crash or a kill loses at most that second: quitting
// keeps the drafts instead of asking about them, and the window restoration
// brings them back. A draft goes when its document is saved to a file or
// closed by the user. Main thread only.
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "App/documents/MarkdownDocument.h"
#include "Platform/runtime/DocumentController.h"
#include "Platform/runtime/Observation.h"
#include "Platform/runtime/Result.h"

class QTimer;
class QWidget;

namespace nv {

class DocumentFile;
class DocumentPrompts;
class EditorScreen;
class WorkspaceDocument;
struct DocumentFileRead;

namespace platform {
class SceneWindow;
class UndoManager;
class UserDefaults;
}  // namespace platform

class AppDocumentController;

// The value a restored window of an untitled document presents: its draft.
struct UntitledDraft {
  QString id;
};

class AppDocument final : public platform::DocumentController::Document {
 public:
  ~AppDocument() override;
  DocumentFile& file() const { return *file_; }
  QString displayName() const;
  // Its open windows, in the order they were made.
  QList<platform::SceneWindow*> windows() const;

  std::optional<QString> fileURL() const override;
  bool hasUnsavedChanges() const override;
  // Saves its file, asking where first while it is untitled.
  void save();
  // The save panel, then the text goes to the file chosen, which the
  // windows edit from then on; the file shared with a workspace keeps the
  // text as saved, and its tabs stay on it.
  void saveAs();
  // Asks, then reads the file again in place of the edits: into the
  // document shared with the workspace tabs showing it, when there is one.
  void revertToSaved();
  // The one undo stack of its windows: the shared document's while there is one.
  platform::UndoManager* undoManager() const;
  // When its windows are the last view of a shared note whose outside
  // change waits for the user's choice (asked or put off): asks about it
  // and answers true, so that the window stays until the user chooses.
  bool asksAboutOutsideChange();
  // Closes its windows and the document at once, asking nothing.
  void close() override;
  // The draft that keeps its text while it is untitled; empty when none.
  const QString& draftId() const { return draftId_; }

 private:
  friend class AppDocumentController;
  // What the windows' editors read and write: the shared document while
  // there is one, else the file. Outlives the document while a window does.
  struct Source;

  AppDocument(AppDocumentController& controller, std::unique_ptr<DocumentFile> file);

  AppDocumentController& controller_;
  std::unique_ptr<DocumentFile> file_;
  // The document of a file inside an open workspace, shared with the tabs
  // showing it, whether the window or the workspace opened the file first:
  // the windows edit, undo and save through it, so that two copies of the
  // text never take each other's saves for another program's.
  std::shared_ptr<WorkspaceDocument> shared_;
  QMetaObject::Connection sharedWatch_;
  std::shared_ptr<Source> source_;
  // The windows' undo stack while the file is not shared; the shared
  // document takes it over, steps and all.
  std::unique_ptr<platform::UndoManager> ownUndo_;
  std::vector<std::unique_ptr<DocumentPrompts>> prompts_;  // the latest is the file's
  QList<QPointer<platform::SceneWindow>> windows_;
  int untitledNumber_ = 0;
  QString draftId_;
  std::unique_ptr<QTimer> draftTimer_;
  bool draftKept_ = false;  // the last write (or removal of an empty one) succeeded
};

class AppDocumentController : public QObject, public platform::DocumentController {
  Q_OBJECT

 public:
  using OpenResult = std::function<void(AppDocument* document, bool wasAlreadyOpen,
                                        const std::optional<MarkdownDocumentError>& error)>;
  // The prompts of a document: window-modal on `window`, or application-modal when null.
  using PromptsFactory = std::function<std::unique_ptr<DocumentPrompts>(QWidget* window)>;

  static constexpr int recentLimit = 10;

  // Keeps the recent list in `defaults` (the standard suite when null).
  explicit AppDocumentController(platform::UserDefaults* defaults = nullptr, QObject* parent = nullptr);
  ~AppDocumentController() override;

  // The installed controller when it is one of these.
  static AppDocumentController* shared();

  void setPromptsFactory(PromptsFactory factory);
  // What reads the files opened, off the main thread (DocumentFile's reader by default).
  using FileReader = std::function<platform::Result<MarkdownDocument, MarkdownDocumentError>(const QString& path)>;
  void setFileReader(FileReader reader) { reader_ = std::move(reader); }

  const QList<AppDocument*>& appDocuments() const { return documents_; }
  // The document showing `window`, or null.
  AppDocument* document(const platform::SceneWindow* window) const;
  // The document of the key window, or null.
  AppDocument* keyDocument() const;

  // Answers an open document of the same file at once (shown when
  // `display`); otherwise reads the file. Completes later, with the
  // document or the error, which is left to the caller.
  void open(const QString& url, bool display, OpenResult completion);
  // The same, showing a failure in an alert first.
  void openPresentingError(const QString& url, bool display, OpenResult completion = {});

  // A new untitled document over the empty text, shown at once.
  AppDocument* newDocument();
  // A new untitled document whose window becomes a tab right after `window`.
  AppDocument* newDocumentAsTab(platform::SceneWindow& window);

  // Closes its windows and removes it, asking nothing.
  void close(AppDocument& document);

  // Before quitting: saves every edited document with a file and asks about
  // every edited untitled one, in order; false at the first failure or Cancel.
  // When the application is told to end (`terminating`), nothing is asked:
  // open alerts end as "decide later", text that cannot be saved goes to a
  // numbered copy (DocumentFile::closeForTermination) and the answer is true.
  void reviewUnsavedDocuments(std::function<void(bool mayQuit)> completion, bool terminating = false);

  void clearRecentDocuments();

  // $XDG_DATA_HOME/<application identifier>/drafts.
  static QString defaultDraftsFolder();
  // Keeps untitled documents made from now on as drafts in `folder`; empty: none are kept.
  void setDraftsFolder(const QString& folder);
  const QString& draftsFolder() const { return draftsFolder_; }
  // An untitled document holding the text of the draft `id`, edited and not
  // yet shown; null when the draft is missing, empty or unreadable, or its
  // document is open.
  // `number` is the one its name had ("Untitled 2"), kept when still free.
  AppDocument* restoreDraft(const QString& id, int number = 0);
  // The scene-storage key under which a window keeps its untitled document's number.
  static QString untitledNumberKey() { return QStringLiteral("document.untitledNumber"); }
  // Writes every draft whose write is still waiting.
  void saveDraftsNow();

  // Whether an open is still reading its file.
  bool isReading() const { return !reading_.isEmpty(); }

  // DocumentController
  void openDocument(const QString& path, bool display, OpenCompletion completion) override;
  void openDocumentPresentingError(const QString& path, bool display, OpenCompletion completion) override;
  void openDocumentReplying(const QString& path, bool display, OpenReply reply) override;
  QList<Document*> documents() const override;
  QList<platform::SceneWindow*> windows(Document& document) const override;
  void makeWindows(Document& document) override;
  void showWindows(Document& document) override;
  QList<QString> recentDocumentURLs() const override;

 signals:
  void documentsChanged();
  void recentDocumentsChanged();

 private:
  friend class AppDocument;
  struct Waiting {
    bool display = false;
    OpenResult completion;
  };
  // An open still reading its file: who waits for it, and the document
  // already shown for it, if any.
  struct Reading {
    std::vector<Waiting> waiting;
    AppDocument* shown = nullptr;
  };

  AppDocument* adopt(std::unique_ptr<DocumentFile> file);
  // A new empty document named "Untitled", "Untitled 2"… by the lowest free
  // number, or by `number` when that is free.
  AppDocument* adoptUntitled(int number = 0);
  AppDocument* openDocumentAt(const QString& canonicalPath) const;
  void finishOpen(const QString& canonicalPath, std::unique_ptr<DocumentFile> file,
                  const std::optional<MarkdownDocumentError>& error);
  // Shows the document's window before its text is read.
  void showWhileReading(const QString& canonicalPath);
  void finishShownOpen(const QString& canonicalPath, const DocumentFileRead& read);
  void complete(const std::vector<Waiting>& waiting, AppDocument* document,
                const std::optional<MarkdownDocumentError>& error);
  platform::SceneWindow* makeWindow(AppDocument& document);
  // The window's notice of edits the disk refuses.
  void addRefusalNotice(AppDocument& document, EditorScreen& screen);
  // The windows edit the file through `shared` from now on; `adopting`, it
  // was just made and takes their unsaved text and undo steps.
  void share(AppDocument& document, const std::shared_ptr<WorkspaceDocument>& shared, bool adopting);
  void adoptShared(const std::shared_ptr<WorkspaceDocument>& made);
  // The windows edit the document's own file again, on a new undo stack.
  void unshare(AppDocument& document);
  // The windows ask about the shared document's outside change while it
  // waits for a choice, and stop asking once it was made anywhere.
  void followOutsideChange(AppDocument& document);
  // The choice made in a window, applied to the shared document.
  void answerOutsideChange(AppDocument& document, int choice);
  void finishSaveAs(AppDocument& document, bool saved);
  // The windows' editors take the text and the undo stack anew.
  void refreshScreens(AppDocument& document);
  void windowClosing(AppDocument& document, platform::SceneWindow* window);
  void updateTitles(AppDocument& document);
  void noteRecent(const QString& path);
  void setRecent(const QStringList& paths);
  void reviewNext(QList<AppDocument*> remaining, std::function<void(bool)> completion, bool terminating);
  std::unique_ptr<DocumentPrompts> makePrompts(QWidget* window) const;
  int nextUntitledNumber() const;
  QString draftPath(const QString& id) const;
  void scheduleDraft(AppDocument& document);
  void writeDraft(AppDocument& document);
  void discardDraft(AppDocument& document);
  bool keepsDraft(const AppDocument& document) const;

  platform::UserDefaults& defaults_;
  // Counts changes of the recent list, so that menus reading it follow.
  platform::ObservationRegistrar registrar_;
  platform::Observed<int> recentVersion_{registrar_, QStringLiteral("recentVersion"), 0};
  PromptsFactory promptsFactory_;
  QList<AppDocument*> documents_;
  std::vector<std::unique_ptr<AppDocument>> owned_;
  // The opens still reading, by canonical path, in the order asked.
  QHash<QString, Reading> reading_;
  FileReader reader_;
  QString draftsFolder_;
  // A quit is under way that keeps the drafts of the documents it leaves open.
  bool keepingDrafts_ = false;
  QMetaObject::Connection quitEnded_;
};

}  // namespace nv
