// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/documents/DocumentFile.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <utility>

#include "App/documents/DocumentPrompts.h"
#include "Editor/workspace/DirectoryWatcher.h"
#include "Platform/files/FileCoordinator.h"
#include "Platform/files/FileManager.h"
#include "Platform/files/FileWriting.h"
#include "Platform/files/NumberedCopy.h"
#include "Platform/files/Paths.h"
#include "Platform/files/RecoveryCopy.h"
#include "Platform/runtime/WorkQueue.h"

namespace nv {

using platform::FileError;
using platform::FileResult;
namespace paths = platform::paths;

// What a save on the queue found and did.
struct DocumentSaveOutcome {
  // `changedOnDisk`: the file's fingerprint is not the one this document last recorded. `missing`:
  // no file is there and the save may not create one. `failed`: the coordinator or the writer
  // reported an error, and `error` is then set, which reportFailure relies on.
  enum class Kind { written, changedOnDisk, missing, failed };
  Kind kind = Kind::written;
  std::optional<DiskFingerprint> fingerprint;  // the new one after a write
  std::optional<FileError> error;
};

namespace {

// Empty whenever the attributes can't be read, which is not proof that the file is gone; the save
// job therefore asks QFile::exists as well before it reports a missing file.
std::optional<DiskFingerprint> documentFingerprintOf(const QString& path) {
  auto attributes = platform::FileManager::defaultManager().attributes(path, true);
  if (!attributes) return std::nullopt;
  return DiskFingerprint::of(attributes.value());
}

// A read-only file system counts as a permission problem too, so it leads to the same notWritable
// state as missing rights.
bool documentIsPermissionError(const FileError& error) {
  if (error.domain == FileError::Domain::posix)
    return error.code == EACCES || error.code == EPERM || error.code == EROFS;
  return error.is(platform::FileErrorCode::fileWriteNoPermission);
}

// The file's bytes, read as a document: regular files only, a folder as
// no contents at all.
platform::Result<MarkdownDocument, MarkdownDocumentError> documentReadAt(const QString& path) {
  auto attributes = platform::FileManager::defaultManager().attributes(path, true);
  // If the attributes can't be read the code goes on, and the error from reading the bytes becomes
  // the result.
  if (attributes && attributes.value().isDirectory()) return MarkdownDocument::make({std::nullopt});
  auto bytes = platform::readWholeFile(path, true);
  if (!bytes) return MarkdownDocumentError{bytes.error()};
  return MarkdownDocument::make({bytes.value()});
}

}  // namespace

DocumentFile::DocumentFile(DocumentPrompts* prompts, QObject* parent)
    : platform::ObservableObject(parent),
      prompts_(prompts),
      writer_([](const QString& path, QByteArrayView bytes) { return platform::writeAtomically(path, bytes); }),
      autosave_(new QTimer(this)),
      // Background threads: encoding and writing a 10 MB note takes a pool
      // thread tens of milliseconds, which would otherwise share the
      // processors evenly with the interface's next key.
      queue_(std::make_unique<platform::workqueue::SerialQueue>(QStringLiteral("document file"),
                                                                platform::workqueue::QualityOfService::background)) {
  // Single shot: scheduleAutosave starts it again at each edit, which pushes the save back until
  // typing pauses.
  autosave_->setSingleShot(true);
  connect(autosave_, &QTimer::timeout, this, [this] {
    if (fileURL_.peek() && state_.peek().kind == DocumentFileState::Kind::normal) save();
  });
}

// The queue's jobs hold a bare `this`, so waiting here keeps it valid while they run. The result
// they post has this object as its context, and Qt discards it once the object is destroyed.
DocumentFile::~DocumentFile() {
  // A running save finishes before the document goes; its result is dropped.
  queue_->sync([] {});
}

// Reads on a pool thread and posts the result to the application object, so `completion` runs on
// that object's thread. No DocumentFile is involved: the completion must look after the lifetime
// of whatever it captures. An empty `reader` means documentReadAt.
void DocumentFile::read(const QString& path, std::function<void(DocumentFileRead)> completion, Reader reader) {
  platform::workqueue::async(platform::workqueue::QualityOfService::userInteractive,
                             [path, completion = std::move(completion), reader = std::move(reader)] {
                               // Taken before the bytes: if the file changes between the two
                               // steps, the older fingerprint no longer matches the disk and the
                               // change is noticed later. The other order could pair old text with
                               // the new fingerprint and hide it.
                               auto fingerprint = documentFingerprintOf(path);
                               DocumentFileRead read{reader ? reader(path) : documentReadAt(path), fingerprint};
                               QMetaObject::invokeMethod(
                                   QCoreApplication::instance(),
                                   [completion, read = std::move(read)] { completion(read); }, Qt::QueuedConnection);
                             });
}

// Reads on the calling thread, which is why the size is limited; a file of exactly smallFileBytes
// is still read. Nothing comes back for a larger file, a folder or unreadable attributes.
std::optional<DocumentFileRead> DocumentFile::readSmall(const QString& path) {
  const auto attributes = platform::FileManager::defaultManager().attributes(path, true);
  if (!attributes || attributes.value().type != platform::FileType::regular || attributes.value().size > smallFileBytes)
    return std::nullopt;
  return DocumentFileRead{documentReadAt(path), documentFingerprintOf(path)};
}

void DocumentFile::open(const QString& path, DocumentPrompts* prompts, OpenCompletion completion, Reader reader) {
  // The watcher compares canonical paths with the document's own path, so the path is made
  // canonical before the document gets it.
  const QString target = paths::canonical(path);
  read(
      target,
      [target, prompts, completion](const DocumentFileRead& read) {
        auto file = loading(target, prompts);
        // A document fresh from loading() can only refuse a failed read, so the error is there to
        // pass on. The refused document is destroyed with its pointer.
        if (!file->finishLoading(read)) {
          completion(nullptr, read.document.error());
          return;
        }
        completion(std::move(file), std::nullopt);
      },
      std::move(reader));
}

// Makes a document that has its path but not yet its text. Until finishLoading succeeds, loading_
// blocks edits, saves, the save panel and reverts, so the empty text can't reach the file.
std::unique_ptr<DocumentFile> DocumentFile::loading(const QString& path, DocumentPrompts* prompts) {
  auto file = std::make_unique<DocumentFile>(prompts);
  file->fileURL_.set(path);
  file->loading_ = true;
  return file;
}

// A failed read leaves loading_ set, so the document goes on refusing edits and saves. A second
// call after a successful one returns false and leaves the text alone.
bool DocumentFile::finishLoading(const DocumentFileRead& read) {
  if (!loading_ || !read.document) return false;
  loading_ = false;
  // Set directly, not through setText, which would mark the document as edited and start the
  // autosave timer. The fingerprint follows before the watcher starts, so that a disk check has
  // something to compare with.
  text_.set(read.document.value().text);
  fingerprint_ = read.fingerprint;
  checkWritable();
  startWatching();
  return true;
}

QString DocumentFile::displayName() const {
  const auto& url = fileURL_.get();
  if (url) return paths::lastComponent(*url);
  return untitledName_.isEmpty() ? QCoreApplication::translate("DocumentFile", "Untitled") : untitledName_;
}

void DocumentFile::setWriter(Writer writer) { writer_ = std::move(writer); }

void DocumentFile::setAutosaveDelay(int milliseconds) { autosaveDelay_ = milliseconds; }

void DocumentFile::setText(const QString& text) {
  // Before the file's text is in, an edit would be made to an empty text.
  if (loading_ || text == text_.peek()) return;
  text_.set(text);
  isEdited_.setIfChanged(true);
  // finishSave compares this count with the one noted when the save began, to learn whether the
  // text changed while it was being written.
  changeCount_.set(changeCount_.peek() + 1);
  scheduleAutosave();
  // Autosave does not run in this state, so the edit itself has to bring up the notice;
  // tellRefused keeps later keys from repeating it.
  if (state_.peek().kind == DocumentFileState::Kind::notWritable) tellRefused(state_.peek().detail);
}

// True when a plain save of this document's own file is known to be refused: the last one failed,
// or the file is not writable. An untitled or handed-over document has no such file to be refused.
bool DocumentFile::refusesSaves() const {
  return fileURL_.peek() && !handedOver_ && (saveFailed_ || state_.peek().kind == DocumentFileState::Kind::notWritable);
}

// Says each message once until it is cleared: the first key typed into a read-only file emits the
// signal, the next ones find the same text in refusal_ and return. A different message replaces
// the old one and is emitted.
void DocumentFile::tellRefused(const QString& message) {
  if (terminating_ || handedOver_ || (refusalTold_ && refusal_ == message)) return;
  refusalTold_ = true;
  refusal_ = message;
  emit refusalChanged();
}

// The exchange makes this silent when nothing was told, so successful saves can call it every
// time.
void DocumentFile::clearRefusal() {
  if (!std::exchange(refusalTold_, false)) return;
  refusal_.clear();
  emit refusalChanged();
}

// Once the copy is written the text counts as kept: the timer stops and the edited mark goes, so
// closing does not ask again. If writing fails, the edited mark and the timer stay as they were.
platform::FileResult<QString> DocumentFile::keepInRecoveryCopy() {
  const auto& url = fileURL_.peek();
  const QString name = url ? *url : QCoreApplication::translate("DocumentFile", "Untitled.md");
  auto kept = platform::writeRecoveryCopy(name, MarkdownFile::encode(text_.peek()));
  if (!kept) return kept;
  autosave_->stop();
  isEdited_.setIfChanged(false);
  unsavedSince_.invalidate();
  return kept;
}

void DocumentFile::scheduleAutosave() {
  if (!fileURL_.peek() || handedOver_ || autosaveSuspended_ || state_.peek().kind != DocumentFileState::Kind::normal)
    return;
  // Typing that never pauses is still saved: an edit waits at most the
  // longest wait (or the delay, when longer) after the first unsaved one.
  if (!unsavedSince_.isValid()) unsavedSince_.start();
  const qint64 delay = autosaveDelay_;
  // What is left of the longest wait, counted from the first unsaved edit. With a delay of 1000
  // and a longest wait of 5000, say, an edit 4600 ms after the first leaves 400, so the timer gets
  // 400, not 1000. Once the wait is used up it gets 0 and fires at the next turn of the event
  // loop.
  const qint64 left = std::max<qint64>(0, std::max<qint64>(delay, longestAutosaveWaitMs) - unsavedSince_.elapsed());
  autosave_->start(int(std::min(delay, left)));
}

// Leaving the normal state stops autosave, so an open question or a refused file is not written
// over by the timer. Returning to normal does not start it again; the next edit or the end of a
// save does.
void DocumentFile::setState(DocumentFileState state) {
  state_.setIfChanged(std::move(state));
  if (state_.peek().kind != DocumentFileState::Kind::normal) autosave_->stop();
}

void DocumentFile::alertWithMessage(const QString& message) {
  if (prompts_ && !terminating_)
    prompts_->alert({message, {}, {QCoreApplication::translate("DocumentFile", "OK")}}, [](int) {});
}

// Returns false after telling the user why the copy failed. Callers must then stop, because the
// copy is what protects the version they are about to replace.
bool DocumentFile::keepInCopy(const QString& besidePath, const QByteArray& bytes) {
  const auto kept = platform::writeNumberedCopy(besidePath, bytes);
  if (!kept) alertWithMessage(kept.error().localizedDescription());
  return kept.ok();
}

void DocumentFile::checkWritable() {
  const auto& url = fileURL_.peek();
  if (!url) return;
  const QByteArray file = QFile::encodeName(*url);
  const QByteArray folder = QFile::encodeName(paths::deletingLastComponent(*url));
  // The folder must be writable as well, since an atomic write commonly creates a new file there
  // and renames it over the old one.
  if (::access(file.constData(), W_OK) != 0 || ::access(folder.constData(), W_OK) != 0) {
    // Noted before the state changes, so that only the step into notWritable brings up the notice,
    // not each later check.
    const bool told = state_.peek().kind == DocumentFileState::Kind::notWritable;
    setState(
        {DocumentFileState::Kind::notWritable,
         QCoreApplication::translate("DocumentFile", "You don’t have permission to save “%1”.").arg(displayName())});
    // Edits the disk now refuses are told of at once.
    if (!told && isEdited_.peek()) tellRefused(state_.peek().detail);
  } else if (state_.peek().kind == DocumentFileState::Kind::notWritable) {
    // Only notWritable is lifted here; a file that is missing or changed on disk keeps its state.
    // The notice of an earlier failed save also stays until a save succeeds.
    setState({});
    if (!saveFailed_) clearRefusal();
  }
}

void DocumentFile::startWatching() {
  watcher_.reset();
  const auto& url = fileURL_.peek();
  if (!url) return;
  const QString file = *url;
  // A batch already on its way may arrive after this document is gone.
  QPointer<DocumentFile> self(this);
  watcher_ = DirectoryWatcher::watchFiles(
      paths::deletingLastComponent(file), [self, file](const QList<DirectoryWatcher::FileChange>& changes) {
        // The callback keeps the path it was made for, so a late batch for a path the document has
        // since left is ignored.
        if (!self || self->fileURL_.peek() != file) return;
        for (const auto& change : changes) {
          // A batch that asks for a rescan may not name the file, so it counts as a hit. One check
          // is enough for the whole batch, because checkDisk looks at the disk itself and not at
          // the change.
          if (change.requiresRescan || paths::canonical(change.url) == file || change.url == file) {
            self->checkDisk();
            return;
          }
        }
      });
}

// writeAgain_ is set once the file has gone missing, and allows this save to create it anew.
void DocumentFile::save(Completion completion) { runSave(false, writeAgain_, std::nullopt, std::move(completion)); }

// Every save ends up here. `overwriteChanges` skips the comparison with the recorded fingerprint,
// `writeAgain` lets a missing file be created, and a `target` (Save As) does both and becomes the
// document's path after the write. The order of the guards matters: loading comes before all else,
// and a document without a path goes to the panel.
void DocumentFile::runSave(bool overwriteChanges, bool writeAgain, const std::optional<QString>& target,
                           Completion completion) {
  // An empty text must never replace a file that is still being read.
  if (loading_) {
    if (completion) completion(false);
    return;
  }
  // The document the file was handed over to saves the text.
  if (handedOver_ && !target) {
    if (completion) completion(true);
    return;
  }
  const std::optional<QString> path = target ? target : fileURL_.peek();
  if (!path) {
    runSavePanel(std::move(completion));
    return;
  }
  // Nothing is written in this state; the user is offered Save As instead. reportFailure calls in
  // here without a completion just to show this alert.
  if (!target && state_.peek().kind == DocumentFileState::Kind::notWritable) {
    if (!prompts_ || terminating_) {
      if (completion) completion(false);
      return;
    }
    prompts_->alert({state_.peek().detail,
                     {},
                     {QCoreApplication::translate("DocumentFile", "Save As…"),
                      QCoreApplication::translate("DocumentFile", "Cancel")}},
                    [this, completion](int button) {
                      if (button == 0) {
                        runSavePanel(completion);
                      } else if (completion) {
                        completion(false);
                      }
                    });
    return;
  }
  if (saving_) {
    // Runs once the running save is done, with the text of that moment.
    saveAgain_ = true;
    // Several saves asked for during one write become a single further write: three requests add
    // three completions here, and the one follow-up save answers them all.
    if (completion) waiting_.push_back(std::move(completion));
    return;
  }
  saving_ = true;
  autosave_->stop();
  // The text is shared, not copied; encoding a large note takes long enough
  // to hold up the next key, so it is done on the queue.
  const QString text = text_.peek();
  // Noted together with the text, so the two describe the same moment.
  const qint64 savedCount = changeCount_.peek();
  const std::optional<DiskFingerprint> expected = target ? std::nullopt : fingerprint_;
  // The comparison also needs both fingerprints: a document that never recorded one is written
  // without it.
  const bool checks = !target && !overwriteChanges;
  const bool mayCreate = target || writeAgain;
  Writer writer = writer_;
  // The job works on copies and uses `this` only as the address for its result, so edits made
  // meanwhile can't reach the text being written.
  queue_->async([this, path = *path, text, expected, checks, mayCreate, writer, savedCount, target, completion] {
    const QByteArray bytes = MarkdownFile::encode(text);
    DocumentSaveOutcome outcome;
    auto coordinated = platform::FileCoordinator::defaultCoordinator().coordinateWriting(
        path, platform::FileCoordinatorWritingOptions::forReplacing, [&](const QString& p) {
          // Looked up inside the coordinated block, right before the write, to keep the time in
          // which another program's change could slip by short.
          const auto now = documentFingerprintOf(p);
          if (!now && !mayCreate && !QFile::exists(p)) {
            outcome.kind = DocumentSaveOutcome::Kind::missing;
            return;
          }
          if (checks && now && expected && *now != *expected) {
            outcome.kind = DocumentSaveOutcome::Kind::changedOnDisk;
            return;
          }
          auto written = writer(p, bytes);
          if (!written) {
            outcome.kind = DocumentSaveOutcome::Kind::failed;
            outcome.error = written.error();
            return;
          }
          // Taken after the write, so that the watcher's report of our own change matches the
          // recorded fingerprint and is not mistaken for an outside one.
          outcome.fingerprint = documentFingerprintOf(p);
        });
    // An error of the coordinator itself comes back here and not in the block, and replaces
    // whatever the block had noted.
    if (!coordinated) {
      outcome.kind = DocumentSaveOutcome::Kind::failed;
      outcome.error = coordinated.error();
    }
    QMetaObject::invokeMethod(
        this, [this, outcome, savedCount, target, completion] { finishSave(outcome, savedCount, target, completion); },
        Qt::QueuedConnection);
  });
}

void DocumentFile::finishSave(const DocumentSaveOutcome& outcome, qint64 savedCount,
                              const std::optional<QString>& target, Completion completion) {
  // Cleared before any completion runs, since a completion may ask for the next save.
  saving_ = false;
  // Handed over meanwhile: the other document saves, and asks about the file.
  if (handedOver_) {
    if (outcome.kind == DocumentSaveOutcome::Kind::written) fingerprint_ = outcome.fingerprint;
    saveAgain_ = false;
    const std::vector<Completion> waiting = std::exchange(waiting_, {});
    if (completion) completion(true);
    for (const Completion& c : waiting) c(true);
    return;
  }
  if (outcome.kind == DocumentSaveOutcome::Kind::written) {
    fingerprint_ = outcome.fingerprint;
    writeAgain_ = false;
    autosaveSuspended_ = false;
    saveFailed_ = false;
    clearRefusal();
    askedAbout_.reset();
    if (target) {
      // The new path is taken over only now, after the write: a Save As that failed leaves the
      // document with its old file and watcher.
      fileURL_.set(paths::canonical(*target));
      setState({});
      checkWritable();
      startWatching();
    } else if (state_.peek().kind != DocumentFileState::Kind::notWritable) {
      setState({});
    }
    // A save that began at count 7 clears the edited mark only if the count is still 7. One key
    // typed meanwhile makes it 8: the document stays edited, and autosave is scheduled below
    // unless a follow-up save is due anyway.
    if (changeCount_.peek() == savedCount) {
      isEdited_.setIfChanged(false);
      unsavedSince_.invalidate();
    }
    if (completion) completion(true);
    if (saveAgain_) {
      saveAgain_ = false;
      // Emptied before the follow-up save starts, so requests made during that save gather in a
      // fresh list.
      std::vector<Completion> waiting = std::move(waiting_);
      waiting_.clear();
      save([waiting](bool succeeded) {
        for (const Completion& c : waiting) c(succeeded);
      });
    } else if (isEdited_.peek()) {
      scheduleAutosave();
    }
    return;
  }
  // After a failure no follow-up save is tried; those waiting for one are told false once the
  // failure has been reported.
  saveAgain_ = false;
  std::vector<Completion> waiting = std::move(waiting_);
  waiting_.clear();
  reportFailure(outcome, std::move(completion));
  for (const Completion& c : waiting) c(false);
}

void DocumentFile::reportFailure(const DocumentSaveOutcome& outcome, Completion completion) {
  switch (outcome.kind) {
    case DocumentSaveOutcome::Kind::changedOnDisk:
      // The state is set before the question, so autosave is off while the user decides.
      setState({DocumentFileState::Kind::changedOnDisk,
                QCoreApplication::translate("DocumentFile", "The file was changed by another application.")});
      askAboutOutsideChange();
      break;
    case DocumentSaveOutcome::Kind::missing:
      becomeMissing();
      break;
    case DocumentSaveOutcome::Kind::failed: {
      const FileError& error = *outcome.error;
      // No retry loop: autosave waits for a save that succeeds.
      autosaveSuspended_ = true;
      saveFailed_ = true;
      autosave_->stop();
      // The window's notice says it at once, without taking the keys of
      // the typing; a save the user asked for is answered by an alert too,
      // unless the closing that asked says it in its own question.
      const bool quiet = std::exchange(quietFailures_, false);
      const bool asked = completion && !quiet;
      if (documentIsPermissionError(error)) {
        setState({DocumentFileState::Kind::notWritable,
                  QCoreApplication::translate("DocumentFile", "You don’t have permission to save “%1”.")
                      .arg(displayName())});
        tellRefused(state_.peek().detail);
        // The state is notWritable by now, so this call writes nothing and only brings up the Save
        // As alert.
        if (asked) runSave(false, false, std::nullopt, {});  // shows the permission alert
      } else {
        tellRefused(error.localizedDescription());
        // With no such place to write to, a plain retry has little hope, so the alert offers Save
        // As instead of a bare OK.
        if (asked && error.isNoSuchFile() && prompts_ && !terminating_) {
          prompts_->alert({error.localizedDescription(),
                           {},
                           {QCoreApplication::translate("DocumentFile", "Save As…"),
                            QCoreApplication::translate("DocumentFile", "Cancel")}},
                          [this](int button) {
                            if (button == 0) runSavePanel();
                          });
        } else if (asked) {
          alertWithMessage(error.localizedDescription());
        }
      }
      break;
    }
    case DocumentSaveOutcome::Kind::written:
      break;
  }
  // Called without waiting for the alerts above; a Save As chosen there runs later and does not
  // report to this completion.
  if (completion) completion(false);
}

void DocumentFile::runSavePanel(Completion completion) {
  if (!prompts_ || loading_) {
    if (completion) completion(false);
    return;
  }
  // The panel starts in the document's folder, or the default folder for an untitled one.
  const QString folder = untitledFolder_ ? untitledFolder_() : QDir::homePath();
  // A document with a file suggests its full path, so the panel can start from its folder and
  // name.
  const QString suggested = fileURL_.peek()
                                ? *fileURL_.peek()
                                : QDir(folder).filePath(QCoreApplication::translate("DocumentFile", "Untitled.md"));
  prompts_->savePanel(suggested, [this, completion](std::optional<QString> path) {
    if (!path) {
      if (completion) completion(false);
      return;
    }
    saveAs(*path, completion);
  });
}

void DocumentFile::saveAs(const QString& path, Completion completion) {
  // Tries again every 10 ms until the running save is done. With `this` as the timer's context, a
  // pending try is dropped if the document is destroyed.
  if (saving_) {
    // After the running save, so the two never race for the same state.
    QTimer::singleShot(10, this, [this, path, completion] { saveAs(path, completion); });
    return;
  }
  runSave(true, true, path, std::move(completion));
}

// Runs on the same queue as the saves, so it reads after any write already queued. While another
// read is under way it reports false at once instead of queueing a second one.
void DocumentFile::readFromDisk(std::function<void(bool installed)> done) {
  const auto& url = fileURL_.peek();
  if (!url || reading_ || loading_ || handedOver_) {
    if (done) done(false);
    return;
  }
  reading_ = true;
  const QString path = *url;
  queue_->async([this, path, done] {
    const auto fingerprint = documentFingerprintOf(path);
    auto document = documentReadAt(path);
    QMetaObject::invokeMethod(
        this,
        [this, fingerprint, document = std::move(document), done] {
          reading_ = false;
          // Both are needed: text without a fingerprint would leave nothing to recognise later
          // changes by.
          if (!document || !fingerprint) {
            const QString reason = document ? QCoreApplication::translate("DocumentFile", "The file can’t be read.")
                                            : document.error().localizedDescription();
            setState({DocumentFileState::Kind::changedOnDisk, reason});
            // The shown text stays; the user decides which version wins.
            if (!askedAbout_ || askedAbout_ != fingerprint) askAboutOutsideChange();
            if (done) done(false);
            return;
          }
          installFromDisk(document.value().text, *fingerprint);
          if (done) done(true);
        },
        Qt::QueuedConnection);
  });
}

// Makes the disk's version the document's own. The text is set directly so it does not count as an
// edit, and the edited mark is cleared before checkWritable, which would otherwise bring up the
// refusal notice. The signal comes last, when the rest is consistent, and only if the text
// differs: a file merely touched leaves the editor alone.
void DocumentFile::installFromDisk(const QString& text, const DiskFingerprint& fingerprint) {
  fingerprint_ = fingerprint;
  askedAbout_.reset();
  writeAgain_ = false;
  autosave_->stop();
  const bool changed = text != text_.peek();
  if (changed) text_.set(text);
  isEdited_.setIfChanged(false);
  unsavedSince_.invalidate();
  setState({});
  checkWritable();
  if (changed) emit textReplacedFromDisk(text);
}

// Compares the file with the recorded fingerprint and picks a reaction: follow a rename, report it
// missing, reload it quietly, or ask. A handed-over document only passes the news on, since
// another one now owns the text.
void DocumentFile::checkDisk() {
  const auto& url = fileURL_.peek();
  if (handedOver_) {
    if (url) emit diskChangedWhileHandedOver();
    return;
  }
  if (!url || saving_ || reading_ || loading_) return;
  const auto now = documentFingerprintOf(*url);
  if (!now) {
    // writeAgain_ stays set until a save or a reload, so a file already reported missing is not
    // reported again.
    if (state_.peek().kind == DocumentFileState::Kind::missing || writeAgain_) return;
    // A rename within the folder keeps device and inode: follow it.
    if (fingerprint_) {
      auto entries = platform::FileManager::defaultManager().contentsOfDirectory(paths::deletingLastComponent(*url));
      if (entries) {
        for (const auto& entry : entries.value()) {
          if (entry.attributes.device == fingerprint_->device && entry.attributes.inode == fingerprint_->inode &&
              entry.attributes.type == platform::FileType::regular) {
            fileURL_.set(paths::canonical(entry.path));
            // Device and inode already match; time and size are brought up to date so that the
            // next comparison finds the file unchanged.
            fingerprint_->modificationTimeNs = entry.attributes.modificationTimeNs;
            fingerprint_->size = entry.attributes.size;
            startWatching();
            return;
          }
        }
      }
    }
    becomeMissing();
    return;
  }
  // The file is back. The comparison below still runs, because it may have returned with other
  // contents.
  if (state_.peek().kind == DocumentFileState::Kind::missing) setState({});
  if (fingerprint_ && *now == *fingerprint_) return;
  if (askedAbout_ && *askedAbout_ == *now) return;
  // Without edits of the user there is nothing to lose, so the new version is loaded without a
  // question.
  if (!isEdited_.peek()) {
    readFromDisk({});
    return;
  }
  setState({DocumentFileState::Kind::changedOnDisk,
            QCoreApplication::translate("DocumentFile", "The file was changed by another application.")});
  // askAboutOutsideChange notes this too, but returns before doing so when it can't show an alert;
  // noting it here keeps the same version from being handled at each further report.
  askedAbout_ = now;
  askAboutOutsideChange();
}

// The order of the buttons is the meaning of the answer: 0 keeps the text, 1 takes the file, 2
// leaves things as they are. askAboutSharedChange builds the same alert again to name the one to
// dismiss.
DocumentAlert DocumentFile::outsideChangeAlert() const {
  return {QCoreApplication::translate("DocumentFile", "“%1” was changed by another application.").arg(displayName()),
          {},
          {QCoreApplication::translate("DocumentFile", "Keep My Version"),
           QCoreApplication::translate("DocumentFile", "Revert to the File"),
           QCoreApplication::translate("DocumentFile", "Decide Later")}};
}

void DocumentFile::askAboutOutsideChange() {
  if (!prompts_ || alertShowing_ || terminating_) return;
  alertShowing_ = true;
  // Numbers the question so that a late answer can be told apart: if question 3 is dismissed the
  // counter goes to 4, and an answer that still carries 3 is ignored.
  const quint64 asked = ++outsideQuestion_;
  askedAbout_ = fileURL_.peek() ? documentFingerprintOf(*fileURL_.peek()) : std::nullopt;
  prompts_->alert(outsideChangeAlert(), [this, asked](int button) {
    if (asked != outsideQuestion_) return;
    alertShowing_ = false;
    // Asked before or after the hand-over, the answer is the shared document's now.
    if (handedOver_) {
      emit outsideChangeAnswered(button);
      return;
    }
    const auto& url = fileURL_.peek();
    if (button == 0) {
      // The other version stays on disk as a numbered copy beside the file.
      if (url) {
        const auto theirs = platform::readWholeFile(*url, true);
        // If the copy can't be written, the file is not overwritten.
        if (theirs && !keepInCopy(*url, theirs.value())) return;
      }
      setState({});
      // The fingerprint still differs from the recorded one, so this save has to skip the
      // comparison or it would lead straight back to the question.
      runSave(true, writeAgain_, std::nullopt, {});
    } else if (button == 1) {
      // The text of the editor stays on disk as that copy.
      if (url && isEdited_.peek() && !keepInCopy(*url, MarkdownFile::encode(text_.peek()))) return;
      readFromDisk({});
    }
  });
}

void DocumentFile::askAboutSharedChange(bool asking) {
  if (!handedOver_) return;
  if (asking) {
    askAboutOutsideChange();
    return;
  }
  if (!alertShowing_) return;
  // Raised before the alert is dismissed, so an answer the dismissal itself might send no longer
  // counts.
  ++outsideQuestion_;
  alertShowing_ = false;
  if (prompts_) prompts_->dismiss(outsideChangeAlert());
}

void DocumentFile::becomeMissing() {
  if (state_.peek().kind == DocumentFileState::Kind::missing) return;
  setState({DocumentFileState::Kind::missing, {}});
  // No file holds the text any more, so it counts as unsaved even if nobody typed. The state stops
  // autosave: the file comes back only by a save that is asked for, which writeAgain_ then lets
  // create it.
  isEdited_.setIfChanged(true);
  writeAgain_ = true;
  alertWithMessage(QCoreApplication::translate(
                       "DocumentFile", "“%1” can’t be found on disk. Your text is still here; saving writes it again.")
                       .arg(displayName()));
}

// Asks first, then takes the text from `reread` when given, else from the disk. `completion` gets
// true only if that succeeded; without prompts nothing can be asked, so nothing is reverted.
void DocumentFile::revertToSaved(Completion completion, std::function<bool()> reread) {
  const auto kind = state_.peek().kind;
  if (!fileURL_.peek() || loading_ || kind == DocumentFileState::Kind::missing || !prompts_) {
    if (completion) completion(false);
    return;
  }
  const DocumentAlert alert{
      QCoreApplication::translate("DocumentFile", "Revert to the last saved version of “%1”?").arg(displayName()),
      QCoreApplication::translate("DocumentFile", "Your current changes will be lost."),
      {QCoreApplication::translate("DocumentFile", "Revert"), QCoreApplication::translate("DocumentFile", "Cancel")}};
  prompts_->alert(alert, [this, completion, reread](int button) {
    if (button != 0) {
      if (completion) completion(false);
    } else if (reread) {
      const bool read = reread();
      if (completion) completion(read);
    } else {
      readFromDisk(completion);
    }
  });
}

QString DocumentFile::handOver() {
  // The write lands before the other document reads or writes the file.
  queue_->sync([] {});
  // A save that was running has written its file by now, but its finishSave is still to come; with
  // the flag set it takes the branch for handed-over documents and leaves the state alone.
  handedOver_ = true;
  autosave_->stop();
  saveAgain_ = false;
  isEdited_.setIfChanged(false);
  unsavedSince_.invalidate();
  askedAbout_.reset();
  setState({});
  return text_.peek();
}

// Ends the hand-over with the text the other document arrived at. The fingerprint is read anew,
// because that document may have written the file meanwhile.
void DocumentFile::takeBack(const QString& text) {
  handedOver_ = false;
  if (text != text_.peek()) text_.set(text);
  const auto& url = fileURL_.peek();
  fingerprint_ = url ? documentFingerprintOf(*url) : std::nullopt;
  isEdited_.setIfChanged(false);
  setState({});
  checkWritable();
}

void DocumentFile::moved(const QString& path) {
  const QString canonical = paths::canonical(path);
  if (fileURL_.peek() == canonical) return;
  fileURL_.set(canonical);
  fingerprint_ = documentFingerprintOf(canonical);
  // While the document is loading, finishLoading starts the watcher, so it is not started here.
  if (!loading_) startWatching();
}

// `completion` must not be empty; it gets true when the document may go and false when it has to
// stay. Only an unedited document or an empty untitled one goes without a save or a question.
void DocumentFile::close(Completion completion) {
  const auto kind = state_.peek().kind;
  const bool untitled = !fileURL_.peek();
  if (untitled && text_.peek().isEmpty()) {
    completion(true);
    return;
  }
  if (untitled || kind == DocumentFileState::Kind::missing) {
    if (!prompts_) {
      completion(false);
      return;
    }
    const DocumentAlert alert{
        QCoreApplication::translate("DocumentFile", "Do you want to save the changes made to the document “%1”?")
            .arg(displayName()),
        QCoreApplication::translate("DocumentFile", "Your changes will be lost if you don’t save them."),
        {QCoreApplication::translate("DocumentFile", "Save…"),
         QCoreApplication::translate("DocumentFile", "Don’t Save"),
         QCoreApplication::translate("DocumentFile", "Cancel")}};
    prompts_->alert(alert, [this, completion, untitled](int button) {
      if (button == 1) {
        completion(true);
      } else if (button == 0) {
        if (untitled) {
          runSavePanel(completion);
        } else {
          // For a missing file this writes to the old path again, which writeAgain_ allows.
          save(completion);
        }
      } else {
        completion(false);
      }
    });
    return;
  }
  if (!isEdited_.peek()) {
    completion(true);
    return;
  }
  if (refusesSaves() && prompts_) {
    if (state_.peek().kind == DocumentFileState::Kind::notWritable) {
      askAboutRefusedText(std::move(completion));
      return;
    }
    // After a failed save, tried once more; refused again, the same question.
    saveOrKeep(false, std::move(completion));
    return;
  }
  save(completion);
}

// Quitting asks as little as it can: an edited file is saved or kept in a recovery copy. Text
// without a file, a missing file or one changed outside still needs the questions of close().
void DocumentFile::closeForQuit(Completion completion) {
  const auto kind = state_.peek().kind;
  if (!fileURL_.peek() || handedOver_ || kind == DocumentFileState::Kind::changedOnDisk ||
      kind == DocumentFileState::Kind::missing) {
    close(std::move(completion));
    return;
  }
  if (!isEdited_.peek()) {
    completion(true);
    return;
  }
  saveOrKeep(true, std::move(completion));
}

void DocumentFile::saveOrKeep(bool keepsWithoutAsking, Completion completion) {
  const auto keep = [this, keepsWithoutAsking, completion] {
    if (keepsWithoutAsking && keepInRecoveryCopy()) return completion(true);
    if (!prompts_) return completion(false);
    askAboutRefusedText(completion);
  };
  // A save in this state would show its own alert, so it is not tried.
  if (state_.peek().kind == DocumentFileState::Kind::notWritable) return keep();
  quietFailures_ = true;
  const QPointer<DocumentFile> self(this);
  save([self, keep, completion](bool saved) {
    if (!self) return;
    self->quietFailures_ = false;
    if (saved) return completion(true);
    // False can also mean that the file changed outside. That question is on screen already, so
    // the closing is just called off.
    if (self->refusesSaves()) return keep();
    completion(false);
  });
}

// Needs prompts_; its callers check it first. “Keep a Copy and Close” lets the document go only if
// the copy was written.
void DocumentFile::askAboutRefusedText(Completion completion) {
  const QString message =
      state_.peek().kind == DocumentFileState::Kind::notWritable
          ? state_.peek().detail
          : QCoreApplication::translate("DocumentFile", "The document “%1” could not be saved.").arg(displayName());
  const DocumentAlert alert{
      message,
      QCoreApplication::translate("DocumentFile",
                                  "Keep your changes in a copy in “%1”, offered the next time Norvel starts, or save "
                                  "them somewhere else.")
          .arg(platform::recoveryFolder()),
      {QCoreApplication::translate("DocumentFile", "Keep a Copy and Close"),
       QCoreApplication::translate("DocumentFile", "Save As…"), QCoreApplication::translate("DocumentFile", "Cancel")}};
  prompts_->alert(alert, [this, completion](int button) {
    if (button == 0) {
      const auto kept = keepInRecoveryCopy();
      if (!kept) alertWithMessage(kept.error().localizedDescription());
      completion(kept.ok());
    } else if (button == 1) {
      runSavePanel(completion);
    } else {
      completion(false);
    }
  });
}

// Each path reports true, because a termination can't wait for answers. terminating_ silences
// later alerts, and those already open are dismissed.
void DocumentFile::closeForTermination(const QString& untitledFolder, Completion completion) {
  terminating_ = true;
  if (prompts_) prompts_->dismissAll();
  autosave_->stop();
  const auto& url = fileURL_.peek();
  if (!url && text_.peek().isEmpty()) {
    completion(true);
    return;
  }
  if (url && !isEdited_.peek()) {
    completion(true);
    return;
  }
  // Outside the normal state the file is not touched: it may hold another program's version, so
  // the text goes into a copy.
  if (!url || state_.peek().kind != DocumentFileState::Kind::normal) {
    keepTextForTermination(untitledFolder);
    completion(true);
    return;
  }
  const QPointer<DocumentFile> self(this);
  save([self, untitledFolder, completion](bool succeeded) {
    if (self && !succeeded) self->keepTextForTermination(untitledFolder);
    completion(true);
  });
}

// Tries a recovery copy first when saves are refused, then a numbered copy beside the note, then a
// recovery copy again. If all of these fail the document stays marked as edited.
void DocumentFile::keepTextForTermination(const QString& untitledFolder) {
  // A folder that refuses the note refuses a copy beside it too.
  if (refusesSaves() && keepInRecoveryCopy()) return;
  const auto& url = fileURL_.peek();
  const QString beside =
      url ? *url : QDir(untitledFolder).filePath(QCoreApplication::translate("DocumentFile", "Untitled.md"));
  const QByteArray bytes = MarkdownFile::encode(text_.peek());
  // Beside the note when its folder takes it, else where the next start finds it.
  if (platform::writeNumberedCopy(beside, bytes) || platform::writeRecoveryCopy(beside, bytes))
    isEdited_.setIfChanged(false);
}

}  // namespace nv
