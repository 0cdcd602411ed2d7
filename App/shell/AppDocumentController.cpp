// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/shell/AppDocumentController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <utility>

#include "App/documents/DocumentFile.h"
#include "App/documents/DocumentPrompts.h"
#include "App/editorwindow/EditorScreen.h"
#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/shell/DefaultFolder.h"
#include "App/shell/QuitController.h"
#include "App/shell/WindowStyleSource.h"
#include "App/shell/WorkspaceBanner.h"
#include "App/shell/WorkspaceWindows.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Platform/files/FileWriting.h"
#include "Platform/files/Paths.h"
#include "Platform/files/RecoveryCopy.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/ApplicationIdentifier.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/window/Dialogs.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowDelegate.h"
#include "Platform/window/WindowEnvironment.h"
#include "Platform/window/WindowTabGroup.h"

namespace nv {

namespace paths = platform::paths;
using platform::SceneWindow;

namespace {

// Keeps the open documents and their windows: opening, untitled drafts, closing, the review before
// quitting and the recent files. open() leads through a read to adopt(), which puts the document
// in documents_ and connects its signals, and then to makeWindow() and showWindows(). A document
// edits its own DocumentFile or, after share(), a WorkspaceDocument that workspace tabs may hold
// too; Source picks between them for the windows. close() takes a document out of documents_ first
// and deletes it on a later turn, so callbacks with a plain pointer to a document test
// documents_.contains() before they act on it.
QString recentKey() { return QStringLiteral("recentDocumentPaths"); }

// A draft is written this long after the last edit, as a file's autosave.
constexpr int draftDelayMs = 1000;

// Asks the document before its last window closes: a save, or the question
// about an untitled document. Answers at once when that needs no prompt.
class DocumentWindowDelegate final : public platform::WindowDelegate {
 public:
  DocumentWindowDelegate(AppDocumentController& controller, SceneWindow& window)
      : platform::WindowDelegate(&window), controller_(&controller) {}

  // False means not now: the window closes itself once the file has answered yes.
  bool windowShouldClose(SceneWindow& window) override {
    if (approved_) return true;
    AppDocument* document = controller_ ? controller_->document(&window) : nullptr;
    // Another open window still keeps the document, or the controller no longer knows it, so there
    // is nothing to ask.
    if (!document || document->windows().size() > 1) return true;
    // A second attempt while the answer is pending is refused and asks nothing again.
    // asksAboutOutsideChange() also brings up its question when it returns true.
    if (asking_ || document->asksAboutOutsideChange()) return false;
    asking_ = true;
    struct Call {
      bool returned = false;
      std::optional<bool> answer;
    };
    // The file may answer during close() or long after it. `returned` tells the two apart: an
    // early answer is stored for the return value, a late one closes the window itself. The state
    // is shared because a late answer comes after this call has ended.
    auto call = std::make_shared<Call>();
    const QPointer<DocumentWindowDelegate> self = this;
    const QPointer<SceneWindow> target = &window;
    document->file().close([self, target, call](bool closed) {
      if (!self) return;
      self->asking_ = false;
      if (!call->returned) {
        call->answer = closed;
        return;
      }
      if (!closed || !target) return;
      // Set before close(), which asks this delegate again and must now get true.
      self->approved_ = true;
      target->close();
    });
    call->returned = true;
    if (!call->answer) return false;
    approved_ = *call->answer;
    return approved_;
  }

 private:
  QPointer<AppDocumentController> controller_;
  bool asking_ = false;
  bool approved_ = false;
};

}  // namespace

// AppDocument

struct AppDocument::Source {
  // Both pointers turn null with their objects, so a window that still holds the source after its
  // document is gone reads an empty text and writes nothing. `shared` wins over `file` while it is
  // set.
  QPointer<DocumentFile> file;
  QPointer<WorkspaceDocument> shared;

  QString text() const {
    if (shared) return shared->text();
    return file ? file->text() : QString();
  }
  // Only a different text is an edit, as in a workspace tab.
  void setText(const QString& value) const {
    if (shared) {
      if (shared->text() != value) shared->setText(value);
    } else if (file && file->text() != value) {
      file->setText(value);
    }
  }
};

AppDocument::AppDocument(AppDocumentController& controller, std::unique_ptr<DocumentFile> file)
    : controller_(controller),
      file_(std::move(file)),
      source_(std::make_shared<Source>(Source{file_.get(), nullptr})),
      ownUndo_(std::make_unique<platform::UndoManager>()) {}

AppDocument::~AppDocument() = default;

QString AppDocument::displayName() const { return file_->displayName(); }

// Leaves out windows that are deleted or on their way out, so an empty list means that nobody will
// see the document any more.
QList<SceneWindow*> AppDocument::windows() const {
  QList<SceneWindow*> open;
  for (const QPointer<SceneWindow>& window : windows_) {
    if (window && !window->isClosing()) open.append(window);
  }
  return open;
}

std::optional<QString> AppDocument::fileURL() const { return file_->fileURL(); }

bool AppDocument::hasUnsavedChanges() const { return shared_ ? shared_->isDirty() : file_->isEdited(); }

// Shared documents use the workspace's undo history, so the window and the tabs undo the same
// steps.
platform::UndoManager* AppDocument::undoManager() const { return shared_ ? &shared_->undoManager() : ownUndo_.get(); }

void AppDocument::save() {
  if (shared_) {
    (void)shared_->save();
  } else if (fileURL()) {
    // Asked for: a failure is answered by an alert too.
    file_->save([](bool) {});
  } else {
    // Without a file yet, saving has to ask for a place first.
    file_->runSavePanel();
  }
}

void AppDocument::saveAs() {
  if (!shared_) {
    file_->runSavePanel();
    return;
  }
  // The note keeps what was typed; the file takes the text back for the panel's write.
  (void)shared_->save();
  file_->takeBack(shared_->text());
  // The panel may answer after the controller or the document is gone. The plain pointer is only
  // compared with the list before it is used.
  const QPointer<AppDocumentController> controller = &controller_;
  file_->runSavePanel([controller, held = this](bool saved) {
    if (controller && controller->documents_.contains(held)) controller->finishSaveAs(*held, saved);
  });
}

void AppDocument::revertToSaved() {
  if (!shared_) {
    file_->revertToSaved();
    return;
  }
  // Held weakly so that an open question does not count as a holder: use_count() decides elsewhere
  // whether a workspace tab still has the note.
  const std::weak_ptr<WorkspaceDocument> shared = shared_;
  // The file asks the question; the function passed here does the reverting on the shared document
  // and reports whether it worked.
  file_->revertToSaved({}, [shared] {
    const std::shared_ptr<WorkspaceDocument> held = shared.lock();
    return held && held->revertToSaved().ok();
  });
}

void AppDocument::close() { controller_.close(*this); }

// True when the document's last window has to wait for a choice about another program's change.
// Only a shared document that this one alone holds comes into question.
bool AppDocument::asksAboutOutsideChange() {
  // A tab still on the note keeps the question and the text.
  if (!shared_ || shared_.use_count() > 1 || shared_->diskConflict() != DiskConflict::changedOnDisk) return false;
  file_->askAboutSharedChange(true);
  return true;
}

// AppDocumentController

AppDocumentController::AppDocumentController(platform::UserDefaults* defaults, QObject* parent)
    : QObject(parent), defaults_(defaults ? *defaults : platform::UserDefaults::standard()) {
  // A workspace that opens a file a window already edits takes the window's document over.
  WorkspaceDocument::setAdopter([self = QPointer(this)](const std::shared_ptr<WorkspaceDocument>& made) {
    if (self) self->adoptShared(made);
  });
}

// The shared pointer goes first, so nobody reaches this controller through shared() while its
// documents close. The loop runs over a copy because close() takes each document out of
// documents_.
AppDocumentController::~AppDocumentController() {
  if (DocumentController::shared() == this) DocumentController::setShared(nullptr);
  const QList<AppDocument*> documents = documents_;
  for (AppDocument* document : documents) close(*document);
}

// Null when no controller is set or the one that is set is of another class.
AppDocumentController* AppDocumentController::shared() {
  return dynamic_cast<AppDocumentController*>(DocumentController::shared());
}

void AppDocumentController::setPromptsFactory(PromptsFactory factory) { promptsFactory_ = std::move(factory); }

std::unique_ptr<DocumentPrompts> AppDocumentController::makePrompts(QWidget* window) const {
  if (promptsFactory_) return promptsFactory_(window);
  return std::make_unique<WidgetDocumentPrompts>(window);
}

// Also finds a document by a window that is closing, which AppDocument::windows() leaves out.
AppDocument* AppDocumentController::document(const SceneWindow* window) const {
  if (!window) return nullptr;
  for (AppDocument* document : documents_) {
    for (const QPointer<SceneWindow>& held : document->windows_) {
      if (held == window) return document;
    }
  }
  return nullptr;
}

AppDocument* AppDocumentController::keyDocument() const {
  return document(platform::WindowEnvironment::shared().keyWindow());
}

// Expects a path that is canonical already; the documents' own paths are made canonical here for
// the comparison, so two spellings of one file meet.
AppDocument* AppDocumentController::openDocumentAt(const QString& canonicalPath) const {
  for (AppDocument* document : documents_) {
    const std::optional<QString> url = document->fileURL();
    if (url && paths::canonical(*url) == canonicalPath) return document;
  }
  return nullptr;
}

// Three cases: the path is being read and the caller joins the others waiting, the document is
// open already, or a read starts. The completion runs on a later turn in each of them, never
// inside this call.
void AppDocumentController::open(const QString& url, bool display, OpenResult completion) {
  Q_ASSERT(platform::isMainThread());
  const QString path = paths::canonical(url);
  // Tested before openDocumentAt(), because a document shown while its text loads is in documents_
  // already and could pass for one that is read.
  if (const auto reading = reading_.find(path); reading != reading_.end()) {
    reading->waiting.push_back({display, std::move(completion)});
    if (display && reading->shown) showWindows(*reading->shown);
    return;
  }
  if (AppDocument* open = openDocumentAt(path)) {
    noteRecent(path);
    if (display) {
      // Does nothing when the document has a window; one opened without display gets its first
      // window here.
      makeWindows(*open);
      showWindows(*open);
    }
    const QPointer<AppDocumentController> self = this;
    QTimer::singleShot(0, this, [self, path, completion = std::move(completion)] {
      // Looked up again by path, since the document may have been closed in the meantime; the
      // completion then gets null and no error.
      AppDocument* document = self ? self->openDocumentAt(path) : nullptr;
      if (completion) completion(document, true, std::nullopt);
    });
    return;
  }
  // Entered before the read starts, so that a further open() of the same path joins this one and
  // does not make a second document.
  reading_[path].waiting.push_back({display, std::move(completion)});
  if (display) {
    showWhileReading(path);
    return;
  }
  const QPointer<AppDocumentController> self = this;
  DocumentFile::open(
      path, nullptr,
      [self, path](std::unique_ptr<DocumentFile> file, std::optional<MarkdownDocumentError> error) {
        if (self) self->finishOpen(path, std::move(file), error);
      },
      reader_);
}

// Shows the window before the text is there. The document goes into documents_ at once and into
// the reading entry as `shown`, which close() clears if the user closes it early.
void AppDocumentController::showWhileReading(const QString& canonicalPath) {
  AppDocument* document = adopt(DocumentFile::loading(canonicalPath));
  reading_[canonicalPath].shown = document;
  // A small note is read at once, so that its window's first frame shows
  // its text; the opening still completes on a later turn.
  std::optional<DocumentFileRead> now = reader_ ? std::nullopt : DocumentFile::readSmall(canonicalPath);
  // A small read that failed is dropped; the ordinary read below then runs and delivers the error.
  if (now && !now->document) now.reset();
  if (now) document->file().finishLoading(*now);
  makeWindows(*document);
  showWindows(*document);
  const QPointer<AppDocumentController> self = this;
  if (now) {
    // The read is copied into the closure, as `now` is gone by the time it runs.
    QTimer::singleShot(0, this, [self, canonicalPath, read = *now] {
      if (self) self->finishShownOpen(canonicalPath, read);
    });
    return;
  }
  DocumentFile::read(
      canonicalPath,
      [self, canonicalPath](const DocumentFileRead& read) {
        if (self) self->finishShownOpen(canonicalPath, read);
      },
      reader_);
}

// Ends an opening whose window is up already. If the user has closed it, the completions get null,
// and no error when the read itself went well, so openPresentingError() shows no alert.
void AppDocumentController::finishShownOpen(const QString& canonicalPath, const DocumentFileRead& read) {
  // Taken out before the completions run, so one that opens the same path again does not join a
  // finished read.
  const Reading reading = reading_.take(canonicalPath);
  // The user may have closed the window before the text came.
  AppDocument* document = reading.shown;
  std::optional<MarkdownDocumentError> error;
  if (!read.document) error = read.document.error();
  if (document && error) {
    // The application closes it, not the user: no quit follows, and the
    // error is still to be shown.
    const QuitController::ApplicationClosing closing;
    close(*document);
    // The completions then get null together with the error.
    document = nullptr;
  } else if (document) {
    document->file().finishLoading(read);
    noteRecent(canonicalPath);
    for (SceneWindow* window : document->windows()) {
      if (auto* screen = dynamic_cast<EditorScreen*>(window->contentWidget())) screen->setTextLoading(false);
    }
  }
  complete(reading.waiting, document, error);
}

void AppDocumentController::finishOpen(const QString& canonicalPath, std::unique_ptr<DocumentFile> file,
                                       const std::optional<MarkdownDocumentError>& error) {
  // Only here does the document come into being; until now the path was known to reading_ alone.
  const std::vector<Waiting> waiting = reading_.take(canonicalPath).waiting;
  AppDocument* document = nullptr;
  if (file) {
    document = adopt(std::move(file));
    noteRecent(canonicalPath);
    // One caller that wants a window is enough to show it, even if the first one did not.
    const bool display = std::any_of(waiting.begin(), waiting.end(), [](const Waiting& w) { return w.display; });
    if (display) {
      makeWindows(*document);
      showWindows(*document);
    }
  }
  complete(waiting, document, error);
}

// Answers the callers in the order they came. With two waiting on a successful read, the first
// hears that the document was not open before and the second that it was.
void AppDocumentController::complete(const std::vector<Waiting>& waiting, AppDocument* document,
                                     const std::optional<MarkdownDocumentError>& error) {
  bool wasAlreadyOpen = false;
  for (const Waiting& each : waiting) {
    // A caller may close what an earlier one was given.
    AppDocument* held = document && documents_.contains(document) ? document : nullptr;
    // Without a document each caller gets the error, if there is one, and never "already open".
    if (each.completion) each.completion(held, held && wasAlreadyOpen, held ? std::nullopt : error);
    wasAlreadyOpen = true;
  }
}

void AppDocumentController::openPresentingError(const QString& url, bool display, OpenResult completion) {
  open(url, display,
       [url, completion = std::move(completion)](AppDocument* document, bool wasAlreadyOpen,
                                                 const std::optional<MarkdownDocumentError>& error) {
         // The alert comes before the caller's completion. A null document without an error was
         // closed by the user and needs no alert.
         if (!document && error) {
           platform::AlertSpec alert;
           alert.messageText =
               QCoreApplication::translate("AppDocumentController", "The document “%1” could not be opened.")
                   .arg(paths::lastComponent(paths::canonical(url)));
           alert.informativeText = error->localizedDescription();
           platform::Dialogs::shared().runAlert(alert);
         }
         if (completion) completion(document, wasAlreadyOpen, error);
       });
}

void AppDocumentController::openDocument(const QString& path, bool display, OpenCompletion completion) {
  // The error is dropped here; openDocumentPresentingError() is the variant that shows it.
  open(path, display, [completion = std::move(completion)](AppDocument* document, bool, const auto&) {
    if (completion) completion(document);
  });
}

void AppDocumentController::openDocumentPresentingError(const QString& path, bool display, OpenCompletion completion) {
  openPresentingError(path, display, [completion = std::move(completion)](AppDocument* document, bool, const auto&) {
    if (completion) completion(document);
  });
}

void AppDocumentController::openDocumentReplying(const QString& path, bool display, OpenReply reply) {
  open(path, display, [reply = std::move(reply)](AppDocument* document, bool wasAlreadyOpen, const auto&) {
    if (reply) reply(document, wasAlreadyOpen);
  });
}

// The one place where a document enters documents_. It makes no window and sets neither a number
// nor a draft; those are up to the callers. The connections have the controller as context, and
// their handlers check that the document is still listed.
AppDocument* AppDocumentController::adopt(std::unique_ptr<DocumentFile> file) {
  auto owned = std::unique_ptr<AppDocument>(new AppDocument(*this, std::move(file)));
  AppDocument* document = owned.get();
  owned_.push_back(std::move(owned));
  documents_.append(document);
  // These prompts have no window; makeWindow() replaces them as the file's prompts when it makes
  // one.
  document->prompts_.push_back(makePrompts(nullptr));
  document->file_->setPrompts(document->prompts_.back().get());

  DocumentFile* held = document->file_.get();
  connect(held, &platform::ObservableObject::didChange, this, [this, document](const QString& property) {
    if (!documents_.contains(document)) return;
    if (property == QLatin1String("isEdited")) {
      updateTitles(*document);
    } else if (property == QLatin1String("fileURL")) {
      // A save under a new name comes through here: the recent list, the titles and the screens
      // all take the new path.
      const std::optional<QString> url = document->fileURL();
      if (url) noteRecent(*url);
      updateTitles(*document);
      for (SceneWindow* window : document->windows()) {
        if (auto* screen = dynamic_cast<EditorScreen*>(window->contentWidget())) screen->setFileURL(url);
      }
    }
  });
  connect(held, &platform::ObservableObject::didChange, this, [this, document](const QString& property) {
    // Only documents with a draft id go on: untitled ones made while a drafts folder was set.
    if (document->draftId_.isEmpty() || !documents_.contains(document)) return;
    if (property == QLatin1String("text")) scheduleDraft(*document);
    // Saved to a file: the file keeps the text from now on.
    if (property == QLatin1String("fileURL") && document->fileURL()) {
      // The order matters: discardDraft() finds the file by the id and does nothing once the id is
      // empty.
      discardDraft(*document);
      document->draftId_.clear();
    }
  });
  connect(held, &DocumentFile::diskChangedWhileHandedOver, this, [this, document] {
    // Only a shared document is judged here; the signal concerns a file whose text has been handed
    // over.
    if (!documents_.contains(document) || !document->shared_) return;
    WorkspaceDocument& shared = *document->shared_;
    // Judged by the shared document against what it last read or wrote.
    if (QFileInfo::exists(shared.url())) {
      (void)shared.reloadIfChangedOnDisk();
      return;
    }
    // Renamed in its folder, with no workspace tab on it to follow: found by device and inode.
    if (const std::optional<QString> found = shared.movedFileIn({paths::deletingLastComponent(shared.url())}))
      shared.moved(*found);
  });
  connect(held, &DocumentFile::outsideChangeAnswered, this, [this, document](int choice) {
    if (documents_.contains(document)) answerOutsideChange(*document, choice);
  });
  connect(held, &DocumentFile::textReplacedFromDisk, this, [this, document] {
    if (!documents_.contains(document)) return;
    for (SceneWindow* window : document->windows()) {
      // The pane is told to evaluate anew because the text changed beneath it without any typing.
      auto* screen = dynamic_cast<EditorScreen*>(window->contentWidget());
      if (screen && screen->pane()) screen->pane()->scheduleEvaluation();
    }
  });
  emit documentsChanged();
  return document;
}

// The lowest number that no untitled document uses: with 1 and 3 taken it is 2. A document that
// has a file gives its number free.
int AppDocumentController::nextUntitledNumber() const {
  int number = 1;
  for (bool taken = true; taken; ++number) {
    taken = std::any_of(documents_.begin(), documents_.end(), [number](const AppDocument* document) {
      return !document->fileURL() && document->untitledNumber_ == number;
    });
    if (!taken) return number;
  }
  return number;
}

// Takes the wanted number if it is above zero and free, otherwise the next one. A restored draft
// can thus keep its number, unless a newer untitled document has it.
AppDocument* AppDocumentController::adoptUntitled(int wanted) {
  const bool free = wanted > 0 && std::none_of(documents_.begin(), documents_.end(), [wanted](const AppDocument* d) {
                      return !d->fileURL() && d->untitledNumber_ == wanted;
                    });
  const int number = free ? wanted : nextUntitledNumber();
  AppDocument* document = adopt(std::make_unique<DocumentFile>());
  document->untitledNumber_ = number;
  // Passed as a function, so the folder is looked up when it is needed and not when the document
  // is made.
  document->file_->setUntitledFolder([this] { return DefaultFolder::url(defaults_); });
  document->file_->setUntitledName(
      number == 1 ? QCoreApplication::translate("AppDocumentController", "Untitled")
                  : QCoreApplication::translate("AppDocumentController", "Untitled %1").arg(number));
  // Without a drafts folder the id stays empty, and an empty id switches off the draft handling
  // for this document.
  if (!draftsFolder_.isEmpty()) document->draftId_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
  return document;
}

// --- Drafts

QString AppDocumentController::defaultDraftsFolder() {
  // Empty when the platform names no data folder; setDraftsFolder() with an empty path leaves
  // drafts off.
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (data.isEmpty()) return {};
  return QDir(data).filePath(platform::applicationIdentifier() + QStringLiteral("/drafts"));
}

void AppDocumentController::setDraftsFolder(const QString& folder) {
  draftsFolder_ = folder;
  // The connection is made once, however often the folder changes.
  if (quitEnded_) return;
  // A quit the user cancelled leaves the drafts to the documents again.
  quitEnded_ = connect(&QuitController::shared(), &QuitController::quitEnded, this, [this](bool terminating) {
    if (!terminating) keepingDrafts_ = false;
  });
}

QString AppDocumentController::draftPath(const QString& id) const {
  return QDir(draftsFolder_).filePath(id + QStringLiteral(".md"));
}

// Each edit starts the timer over, so edits at 0 and 0.6 seconds lead to one write at 1.6.
// draftKept_ turns false at once, because the draft on disk is now behind the text.
void AppDocumentController::scheduleDraft(AppDocument& document) {
  document.draftKept_ = false;
  if (!document.draftTimer_) {
    document.draftTimer_ = std::make_unique<QTimer>();
    document.draftTimer_->setSingleShot(true);
    document.draftTimer_->setInterval(draftDelayMs);
    // The timer belongs to the document, but this controller does the write, after checking that
    // the document is still open.
    connect(document.draftTimer_.get(), &QTimer::timeout, this, [this, held = &document] {
      if (documents_.contains(held)) writeDraft(*held);
    });
  }
  document.draftTimer_->start();
}

// Writes the text now and drops a pending write. draftKept_ records the outcome, and reviewNext()
// relies on it to let a quit pass without a question.
void AppDocumentController::writeDraft(AppDocument& document) {
  if (document.draftTimer_) document.draftTimer_->stop();
  if (document.draftId_.isEmpty() || draftsFolder_.isEmpty()) return;
  const QString path = draftPath(document.draftId_);
  const QString& text = document.file().text();
  if (text.isEmpty()) {
    // An empty text needs no draft: it counts as kept when there is no file or the old one could
    // be removed.
    document.draftKept_ = !QFileInfo::exists(path) || QFile::remove(path);
    return;
  }
  if (!QDir().mkpath(draftsFolder_)) {
    qWarning("Cannot create %s for the untitled documents", qPrintable(draftsFolder_));
    document.draftKept_ = false;
    return;
  }
  const auto written = platform::writeAtomically(path, text.toUtf8());
  if (!written) qWarning("Cannot keep the untitled document in %s", qPrintable(path));
  document.draftKept_ = bool(written);
}

// Stops the timer first, so that a pending write does not bring the file back after it is removed.
void AppDocumentController::discardDraft(AppDocument& document) {
  if (document.draftTimer_) document.draftTimer_->stop();
  if (document.draftId_.isEmpty() || draftsFolder_.isEmpty()) return;
  QFile::remove(draftPath(document.draftId_));
}

void AppDocumentController::saveDraftsNow() {
  for (AppDocument* document : documents_) {
    // An active timer means there are edits the draft lacks.
    const bool waiting = document->draftTimer_ && document->draftTimer_->isActive();
    // A failed write is tried again.
    if (keepsDraft(*document) && (waiting || (!document->draftKept_ && document->hasUnsavedChanges())))
      writeDraft(*document);
  }
}

// Whether the document relies on a draft; whether that draft is up to date is a separate matter,
// in draftKept_.
bool AppDocumentController::keepsDraft(const AppDocument& document) const {
  return !draftsFolder_.isEmpty() && !document.draftId_.isEmpty() && !document.fileURL();
}

// Makes an untitled document from a stored draft id, without a window. Null when drafts are off,
// the id is no UUID, a document with it is open already, or its file is unreadable or empty.
AppDocument* AppDocumentController::restoreDraft(const QString& stored, int number) {
  Q_ASSERT(platform::isMainThread());
  if (draftsFolder_.isEmpty() || QUuid(stored).isNull()) return nullptr;
  // Written out again in the form adoptUntitled() uses, so an id stored with braces leads to the
  // same file and compares equal to the open documents' ids.
  const QString id = QUuid(stored).toString(QUuid::WithoutBraces);
  const bool open = std::any_of(documents_.begin(), documents_.end(),
                                [&](const AppDocument* document) { return document->draftId_ == id; });
  if (open) return nullptr;
  const platform::FileResult<QByteArray> bytes = platform::readWholeFile(draftPath(id), false);
  if (!bytes || bytes.value().isEmpty()) return nullptr;
  AppDocument* document = adoptUntitled(number);
  // Replaces the fresh id from adoptUntitled() before the text is set, so later edits go on in the
  // same draft file.
  document->draftId_ = id;
  document->file_->setText(QString::fromUtf8(bytes.value()));
  // setText() counts as an edit and may have scheduled a write through the handler in adopt(). The
  // text has just come from the draft, so it is marked as kept and the timer stopped.
  document->draftKept_ = true;
  if (document->draftTimer_) document->draftTimer_->stop();
  return document;
}

AppDocument* AppDocumentController::newDocument() {
  Q_ASSERT(platform::isMainThread());
  AppDocument* document = adoptUntitled();
  makeWindows(*document);
  showWindows(*document);
  return document;
}

AppDocument* AppDocumentController::newDocumentAsTab(SceneWindow& window) {
  Q_ASSERT(platform::isMainThread());
  AppDocument* document = adoptUntitled();
  SceneWindow* tab = makeWindow(*document);
  // Joined to the other window's tabs before it is shown, so it does not first appear as a window
  // of its own.
  platform::WindowTabGroup::addTabbedWindow(window, *tab, platform::WindowTabGroup::Ordering::above);
  showWindows(*document);
  return document;
}

// Ends a document, whoever asks: its last window, the application or the destructor. A second call
// for the same one returns at once, which matters because closing the windows below leads back
// here through windowClosing().
void AppDocumentController::close(AppDocument& document) {
  Q_ASSERT(platform::isMainThread());
  if (!documents_.contains(&document)) return;
  // Off the list before anything else happens: from here on windowClosing() and the window
  // delegate no longer find the document and let its windows go.
  documents_.removeAll(&document);
  // The last holder of a shared document saves it before letting go; text
  // its file cannot take (changed or removed by another program) goes to a copy.
  if (document.shared_ && !document.shared_->save() && document.shared_.use_count() == 1)
    (void)document.shared_->keepTextInCopy();
  // An opening still under way must not touch the document; finishShownOpen() then finds null.
  for (Reading& reading : reading_) {
    if (reading.shown == &document) reading.shown = nullptr;
  }
  // Closed by the user: the text is not wanted. Quitting keeps it.
  if (keepingDrafts_) {
    // Written at once, since the timer would not find the document in the list any more.
    writeDraft(document);
  } else {
    discardDraft(document);
  }
  for (SceneWindow* window : document.windows()) window->close();
  document.windows_.clear();
  // The document may be closing from inside one of its own callbacks.
  const auto it = std::find_if(owned_.begin(), owned_.end(), [&](const auto& held) { return held.get() == &document; });
  if (it != owned_.end()) {
    // Ownership moves to the closure, which deletes the document on the next turn.
    std::shared_ptr<AppDocument> leaving(it->release());
    owned_.erase(it);
    QTimer::singleShot(0, this, [leaving] {});
  }
  emit documentsChanged();
}

QList<platform::DocumentController::Document*> AppDocumentController::documents() const {
  QList<Document*> list;
  for (AppDocument* document : documents_) list.append(document);
  return list;
}

// A document of another class, or one that is no longer open, has no windows here.
QList<SceneWindow*> AppDocumentController::windows(Document& document) const {
  auto* held = dynamic_cast<AppDocument*>(&document);
  return held && documents_.contains(held) ? held->windows() : QList<SceneWindow*>{};
}

void AppDocumentController::makeWindows(Document& document) {
  auto* held = dynamic_cast<AppDocument*>(&document);
  // Makes only a first window; a document that has one is left as it is.
  if (!held || !documents_.contains(held) || !held->windows().isEmpty()) return;
  makeWindow(*held);
}

void AppDocumentController::addRefusalNotice(AppDocument& document, EditorScreen& screen) {
  // What the workspace's banner says of a note the disk refuses, said in the
  // window at once, without taking the keys of the typing.
  auto* notice =
      new WorkspaceBanner(QStringLiteral("exclamationmark.triangle"),
                          QCoreApplication::translate("AppDocumentController", "Save As…"), [this, held = &document] {
                            if (documents_.contains(held)) held->saveAs();
                          });
  notice->setObjectName(QStringLiteral("documentRefusalBanner"));
  // A child of the notice, so it goes when the notice goes.
  auto* styles = new WindowStyleSource(nullptr, notice);
  const auto update = [notice, styles, file = &document.file()] {
    notice->applyStyle(styles->style());
    const QString& refusal = file->refusal();
    if (!refusal.isEmpty())
      notice->setText(refusal + u' ' +
                      QCoreApplication::translate("AppDocumentController",
                                                  "Your text stays in this window; closing it keeps a copy in “%1”, "
                                                  "offered the next time Norvel starts.")
                          .arg(platform::recoveryFolder()));
    // The text is left alone while there is no refusal, as the notice is hidden then.
    notice->setVisible(!refusal.isEmpty());
  };
  connect(&document.file(), &DocumentFile::refusalChanged, notice, update);
  connect(styles, &WindowStyleSource::changed, notice, update);
  // Sets the first state; the connections only bring later changes.
  update();
  screen.addNotice(notice);
}

// Makes a window and its screen without showing it. Binding to the workspace has to come before
// the screen, because the screen is given the undo manager that is in force at that moment.
SceneWindow* AppDocumentController::makeWindow(AppDocument& document) {
  auto* window = new SceneWindow(QStringLiteral("document"), QSize(960, 720));
  window->setTabbingIdentifier(QStringLiteral("Norvel.document"));
  window->setDelegate(new DocumentWindowDelegate(*this, *window));
  document.windows_.append(window);
  // The latest window asks the document's questions.
  document.prompts_.push_back(makePrompts(window));
  document.file_->setPrompts(document.prompts_.back().get());

  // A file inside an open workspace is edited through the workspace's
  // document of it (one made now has been bound by the adopter already).
  if (!document.shared_ && document.fileURL())
    share(document, WorkspaceWindows::sharedDocument(*document.fileURL()), false);
  const std::shared_ptr<AppDocument::Source> source = document.source_;
  // The bindings hold the source and not the document, so the screen may still use them after the
  // document is deleted. As the source looks up `shared` at each call, a later share() or
  // unshare() needs no new binding.
  const Binding<QString> text{[source] { return source->text(); },
                              [source](const QString& value) { source->setText(value); }};
  platform::SceneStorage& storage = window->sceneStorage();
  // Its name comes back with its draft after a relaunch.
  if (!document.fileURL() && document.untitledNumber_ > 0)
    storage.setValue(untitledNumberKey(), QString::number(document.untitledNumber_));
  auto* screen = new EditorScreen(text, document.fileURL(), document.undoManager(),
                                  storage.binding(QStringLiteral("document.tabIdentity"), QString()),
                                  storage.binding(QStringLiteral("document.tabGroup"), QString()));
  screen->setSaveAction([this, held = &document] {
    if (documents_.contains(held)) held->save();
  });
  // A shared document has its text from the workspace, so its screen does not wait for the file.
  screen->setTextLoading(!document.shared_ && document.file().isLoading());
  window->setContentWidget(screen);
  addRefusalNotice(document, *screen);
  // Weak, because the window may drop its screen while it keeps this function.
  window->setTabSelectionFocus([held = QPointer(screen)] {
    if (MarkdownEditorPane* pane = held ? held->pane() : nullptr) pane->focusText();
  });

  AppDocument* held = &document;
  // The way from a closing window to the end of its document: windowClosing() closes the document
  // with its last window.
  connect(window, &SceneWindow::aboutToClose, this, [this, held, window] { windowClosing(*held, window); });
  updateTitles(document);
  return window;
}

// Called for each workspace document as it is made. It concerns only a file that a window edits on
// its own; others are left alone.
void AppDocumentController::adoptShared(const std::shared_ptr<WorkspaceDocument>& made) {
  AppDocument* document = openDocumentAt(made->url());
  if (document && !document->shared_) share(*document, made, true);
}

// Moves the document from its own file to the workspace's document. With `adopting` the window was
// first and its text, undo history and open question go into the shared document; without it the
// shared document's text stands and the file's is not used.
void AppDocumentController::share(AppDocument& document, const std::shared_ptr<WorkspaceDocument>& shared,
                                  bool adopting) {
  if (!shared || document.shared_ == shared) return;
  DocumentFile& file = *document.file_;
  // While the file is still loading there is no text to give, and adoptEdits() gets none instead
  // of an empty one that would look like an edit.
  const bool hasText = !file.isLoading();
  // Another program's change the window has not looked at yet counts as one it asked about.
  if (adopting && hasText && file.isEdited()) file.checkDisk();
  // Its question, open or put off, goes on as the shared document's.
  const bool heldBack = adopting && file.holdsOutsideChange();
  // Held but not being asked means the user has put the question off; the shared document is told
  // so below.
  const bool putOff = heldBack && !file.asksAboutOutsideChange();
  const QString text = file.handOver();
  if (adopting) {
    // A write of the window's that landed after the shared document read the file.
    (void)shared->reloadIfChangedOnDisk();
    shared->adoptEdits(hasText ? std::optional<QString>(text) : std::nullopt, std::move(document.ownUndo_), heldBack);
    if (putOff) shared->deferConflict();
  }
  disconnect(document.sharedWatch_);
  document.shared_ = shared;
  // Switches the text of every window at once, since their bindings all read through this source.
  document.source_->shared = shared.get();
  // Tells a signal of this document from a late one of a document that was shared before it.
  const QPointer<WorkspaceDocument> watched = shared.get();
  document.sharedWatch_ =
      connect(shared.get(), &platform::ObservableObject::didChange, this,
              [this, held = &document, watched](const QString& property) {
                if (!watched || !documents_.contains(held) || held->shared_.get() != watched) return;
                if (property == QLatin1String("isDirty")) {
                  updateTitles(*held);
                } else if (property == QLatin1String("diskConflict") || property == QLatin1String("conflictDeferred")) {
                  followOutsideChange(*held);
                } else if (property == QLatin1String("url")) {
                  // Renamed or moved in the workspace: the window follows.
                  held->file_->moved(watched->url());
                }
              });
  // The screens still have the former undo manager and show the former text.
  refreshScreens(document);
  updateTitles(document);
  // A change the tabs hold is asked about once the window shows.
  QTimer::singleShot(0, this, [this, held = &document] {
    if (documents_.contains(held)) followOutsideChange(*held);
  });
}

void AppDocumentController::followOutsideChange(AppDocument& document) {
  const WorkspaceDocument* shared = document.shared_.get();
  if (!shared) return;
  // Passes false as well, once the conflict is settled or put off, so the window's question
  // follows what is done in a tab.
  document.file_->askAboutSharedChange(shared->diskConflict() == DiskConflict::changedOnDisk &&
                                       !shared->isConflictDeferred());
}

void AppDocumentController::answerOutsideChange(AppDocument& document, int choice) {
  const std::shared_ptr<WorkspaceDocument> shared = document.shared_;
  // The conflict may have been settled in a workspace tab while the question was up; the answer
  // then has nothing left to decide.
  if (!shared || shared->diskConflict() != DiskConflict::changedOnDisk) return;
  // As the workspace's banner answers: each keeps the other version in a numbered copy.
  std::optional<WorkspaceDocument::Error> failure;
  // 0 keeps the text in the window, 1 takes the one on disk, and any other choice leaves the
  // conflict open and puts it off.
  if (choice == 0) {
    if (const auto kept = shared->keepMine(); !kept) failure = kept.error();
  } else if (choice == 1) {
    if (const auto kept = shared->takeTheirs(); !kept) failure = kept.error();
  } else {
    shared->deferConflict();
  }
  if (failure) document.file_->alertWithMessage(localizedDescription(*failure));
}

void AppDocumentController::unshare(AppDocument& document) {
  if (!document.shared_) return;
  disconnect(document.sharedWatch_);
  // Cleared explicitly, because a tab may keep the shared document alive and the windows would go
  // on editing it.
  document.source_->shared = nullptr;
  document.shared_.reset();
  // The former history may have moved into the shared document in share(), so the window starts
  // with an empty one.
  document.ownUndo_ = std::make_unique<platform::UndoManager>();
  refreshScreens(document);
  updateTitles(document);
}

// Saved: the window leaves the old note and goes on with the new file. Not saved: the file hands
// its text over again and the window stays on the shared document.
void AppDocumentController::finishSaveAs(AppDocument& document, bool saved) {
  if (!document.shared_) return;
  if (!saved) {
    (void)document.file_->handOver();
    return;
  }
  // What was typed while the panel was up goes to the new file too.
  const QString text = document.shared_->text();
  unshare(document);
  // The panel wrote the text as it was when it opened; anything typed since then makes the file
  // edited again.
  document.file_->setText(text);
  if (const std::optional<QString> url = document.fileURL())
    share(document, WorkspaceWindows::sharedDocument(*url), false);
}

void AppDocumentController::refreshScreens(AppDocument& document) {
  for (SceneWindow* window : document.windows()) {
    auto* screen = dynamic_cast<EditorScreen*>(window->contentWidget());
    if (!screen) continue;
    screen->setUndoManager(document.undoManager());
    if (screen->pane()) screen->pane()->scheduleEvaluation();
  }
}

void AppDocumentController::windowClosing(AppDocument& document, SceneWindow* window) {
  // close() is already at work on the document and closes its windows itself.
  if (!documents_.contains(&document)) return;
  document.windows_.removeAll(window);
  document.windows_.removeAll(nullptr);
  // windows() leaves out those that are closing too, so the last one to go ends the document.
  if (document.windows().isEmpty()) close(document);
}

void AppDocumentController::showWindows(Document& document) {
  auto* held = dynamic_cast<AppDocument*>(&document);
  if (!held || !documents_.contains(held)) return;
  const QList<SceneWindow*> windows = held->windows();
  // Only the first open window comes to the front, even if there are more.
  if (!windows.isEmpty()) windows.first()->makeKeyAndOrderFront();
}

void AppDocumentController::updateTitles(AppDocument& document) {
  for (SceneWindow* window : document.windows()) {
    window->setTitle(document.displayName());
    window->setDocumentEdited(document.hasUnsavedChanges());
  }
}

// Saves or drafts what needs no question, then walks through the rest one by one. The completion
// hears true when nothing stands in the way of quitting, and false at the first document that
// stops it.
void AppDocumentController::reviewUnsavedDocuments(std::function<void(bool mayQuit)> completion, bool terminating) {
  Q_ASSERT(platform::isMainThread());
  for (AppDocument* document : documents_) {
    if (document->shared_) (void)document->shared_->save();
  }
  if (!draftsFolder_.isEmpty()) {
    saveDraftsNow();
    // From now on close() writes drafts instead of removing them; a quit that is given up has to
    // set this back.
    keepingDrafts_ = true;
  }
  // The list is passed by value, so documents that open or close during the questions do not
  // disturb the walk.
  reviewNext(documents_, std::move(completion), terminating);
}

// Handles one document and calls itself again from that document's answer. `remaining` may name
// documents closed since then, which are compared with documents_ before they are used.
void AppDocumentController::reviewNext(QList<AppDocument*> remaining, std::function<void(bool)> completion,
                                       bool terminating) {
  // An untitled document kept as a draft comes back after the relaunch.
  const auto needsNoReview = [this](AppDocument* document) {
    // The order matters: a document that is gone is recognised before anything in it is read.
    return !documents_.contains(document) || !document->hasUnsavedChanges() ||
           (keepsDraft(*document) && document->draftKept_);
  };
  while (!remaining.isEmpty() && needsNoReview(remaining.first())) remaining.removeFirst();
  if (remaining.isEmpty()) {
    completion(true);
    return;
  }
  AppDocument* document = remaining.takeFirst();
  const QPointer<AppDocumentController> self = this;
  // As its window's close, the quit waits for the choice about another program's change.
  if (!terminating && document->asksAboutOutsideChange()) {
    // The quit ends here, so closing an untitled document discards its draft again, and the
    // document in question comes to the front.
    keepingDrafts_ = false;
    showWindows(*document);
    completion(false);
    return;
  }
  if (terminating) {
    // When the system ends the application nobody can be asked: the result is ignored and the walk
    // goes on to the next document.
    document->file().closeForTermination(DefaultFolder::url(defaults_), [self, remaining, completion](bool) {
      if (self) self->reviewNext(remaining, completion, true);
    });
    return;
  }
  // A document with a file is saved; an untitled one asks what to do.
  // Quitting never stops at a note the disk refuses: its text goes to a
  // recovery copy, which the next start offers.
  document->file().closeForQuit([self, document, remaining, completion](bool succeeded) {
    if (!self) return;
    if (!succeeded) {
      self->keepingDrafts_ = false;
      // The document may have been closed while its question was open.
      if (self->documents_.contains(document)) self->showWindows(*document);
      completion(false);
      return;
    }
    self->reviewNext(remaining, completion, false);
  });
}

QList<QString> AppDocumentController::recentDocumentURLs() const {
  // The value is not used, as the list comes from the defaults; setRecent() raises this version
  // with every change.
  recentVersion_.get();
  const std::optional<QVariant> stored = defaults_.object(recentKey());
  return stored ? stored->toStringList() : QStringList{};
}

// Moves the path to the front: a, b, c becomes c, a, b when c is noted. Being canonical, a file
// reached by two spellings is listed once, and entries beyond recentLimit drop off the end.
void AppDocumentController::noteRecent(const QString& path) {
  const QString canonical = paths::canonical(path);
  QStringList recent = recentDocumentURLs();
  recent.removeAll(canonical);
  recent.prepend(canonical);
  setRecent(recent.mid(0, recentLimit));
}

void AppDocumentController::clearRecentDocuments() { setRecent({}); }

void AppDocumentController::setRecent(const QStringList& paths) {
  if (paths.isEmpty()) {
    // An empty list is stored as no key at all, which recentDocumentURLs() reads as empty.
    defaults_.remove(recentKey());
  } else {
    defaults_.set(paths, recentKey());
  }
  // Raised after the defaults are written, so whoever reacts to the change reads the new list.
  recentVersion_.set(recentVersion_.peek() + 1);
  emit recentDocumentsChanged();
}

}  // namespace nv
