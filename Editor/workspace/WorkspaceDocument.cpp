// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspace/WorkspaceDocument.h"

#include <QCoreApplication>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "Editor/workspace/NoteWriteInFlight.h"
#include "Editor/workspace/SecurityScopedAccess.h"
#include "Platform/files/FileCoordinator.h"
#include "Platform/files/FileManager.h"
#include "Platform/files/FileWriting.h"
#include "Platform/files/NumberedCopy.h"
#include "Platform/files/Paths.h"
#include "Platform/files/RecoveryCopy.h"
#include "Platform/runtime/NotificationCenter.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/text/CanonicalEquivalence.h"

namespace nv {

using platform::FileCoordinator;
using platform::FileError;

// Keeps one note's text in step with its file or with the revision store. An edit through setText
// marks the note dirty and starts a timer; autosave then hands the text of a plain file to a
// background write, whose outcome settleWrite passes to landWrite. That ends in a finished save, a
// conflict or a timed retry. Direct saves, moves and conflict choices call settleWrite first, so
// that the stamp, the digest and the dirty flag are up to date when they are used. A conflict
// holds saves back until a choice, a load or a finished save clears it.
WorkspaceDocument::WorkspaceDocument(const QString& url, const std::optional<CloudWorkspace>& cloud)
    : url_(registrar_, QStringLiteral("url"), platform::paths::canonical(url)),
      cloud_(cloud),
      writer_(QUuid::createUuid()),
      pendingSave_(std::make_unique<QTimer>()),
      undoManager_(std::make_unique<platform::UndoManager>()) {
  pendingSave_->setSingleShot(true);
  pendingSave_->setTimerType(Qt::PreciseTimer);
  // The timer belongs to the document: a document that is gone saves nothing.
  connect(pendingSave_.get(), &QTimer::timeout, this, [this] { autosave(); });
}

// A write on its way ends before the document goes (the member waits for it).
WorkspaceDocument::~WorkspaceDocument() = default;

WorkspaceDocument::Outcome<std::unique_ptr<WorkspaceDocument>> WorkspaceDocument::make(
    const QString& url, const std::optional<CloudWorkspace>& cloud) {
  std::unique_ptr<WorkspaceDocument> document(new WorkspaceDocument(url, cloud));
  // A document whose first load fails is destroyed here, and the caller gets only the error.
  if (const auto loaded = document->load(); !loaded) return loaded.error();
  return document;
}

QString WorkspaceDocument::didSaveNotification() { return QStringLiteral("Norvel.WorkspaceDocument.didSave"); }

QString WorkspaceDocument::willSaveNotification() { return QStringLiteral("Norvel.WorkspaceDocument.willSave"); }

// Answers from the stamp kept at the last load, save or move, without asking the disk.
std::optional<qint64> WorkspaceDocument::diskDate() const {
  if (!diskDate_) return std::nullopt;
  return diskDate_->modificationTimeNs;
}

// A write on its way counts as well, although its timer has already fired.
bool WorkspaceDocument::isSaveScheduled() const { return pendingSave_->isActive() || inFlight_; }

// A snapshot already held keeps the document on the store even when isEnabled answers false.
bool WorkspaceDocument::usesRevisionStore() const { return cloud_ && (cloudSnapshot_ || cloud_->isEnabled()); }

std::optional<WorkspaceDocument::Error> WorkspaceDocument::cloudError() const {
  return usesRevisionStore() ? error_.peek() : std::nullopt;
}

void WorkspaceDocument::setText(const QString& text) {
  // Taken before the change, because the revision test below compares the old text with the new.
  const QString previous = text_.peek();
  text_.setIfChanged(text, &platform::canonicallyEquivalent);
  // While loading only a change of the bytes counts; the counter wraps.
  if (!isLoading_ || (previous != text && previous.toUtf8() != text.toUtf8())) ++textRevision_;
  if (!isLoading_) {
    // Notes the first edit the running write does not hold; finishSave counts the longest wait
    // from it.
    if (inFlight_ && !editedDuringWrite_.isValid()) editedDuringWrite_.start();
    setDirty(true);
    scheduleSave();
  }
}

void WorkspaceDocument::setDirty(bool dirty) { isDirty_.setIfChanged(dirty); }

void WorkspaceDocument::setError(std::optional<Error> error) { error_.set(std::move(error)); }

void WorkspaceDocument::setCloudVersions(const QList<CloudDocumentVersion>& versions) { cloudVersions_.set(versions); }

// Asks the disk now, and answers nothing when the attributes cannot be read.
std::optional<WorkspaceDocument::DiskStamp> WorkspaceDocument::modificationDate() const {
  const auto attributes = platform::FileManager::defaultManager().attributes(url_.peek(), true);
  if (!attributes) return std::nullopt;
  return DiskStamp::of(attributes.value());
}

void WorkspaceDocument::scheduleSave() {
  // A save the disk refused is tried again on its own time, not at every key.
  if (pendingSave_->isActive() && saveFailure()) return;
  // Later edits leave the clock running, so it measures from the oldest unsaved one.
  if (!unsavedSince_.isValid()) unsavedSince_.start();
  // Typing that never pauses is still saved: no edit waits longer than the
  // longest wait (or the delay, when that is longer) after the first one
  // the file does not hold.
  const qint64 delay = std::max(0, qRound(saveDelay_ * 1000));
  // With a delay of 500 ms, and a longest wait of 5000 ms for example, an edit 4800 ms after the
  // first leaves 200 ms. Past the limit the result is 0, as a timer takes no negative wait.
  const qint64 left = std::max<qint64>(0, std::max<qint64>(delay, longestSaveWaitMs) - unsavedSince_.elapsed());
  qint64 wait = std::min(delay, left);
  // A large note is written at most every longestSaveWaitMs while the user types.
  if (text_.peek().size() >= largeNoteUnits && lastAutosaveStart_.isValid())
    wait = std::max(wait, longestSaveWaitMs - lastAutosaveStart_.elapsed());
  // Starting a running timer begins it anew, so each edit puts the save off within the limits
  // above.
  pendingSave_->start(int(wait));
}

std::optional<FileError> WorkspaceDocument::saveFailure() const {
  // An error counts as a refused save only for a plain file with unsaved text and no conflict;
  // under a conflict it is the user's choice that is awaited, not the disk.
  if (usesRevisionStore() || diskConflict_.peek() != DiskConflict::none || !isDirty_.peek()) return std::nullopt;
  const auto& error = error_.peek();
  const auto* file = error ? std::get_if<FileError>(&*error) : nullptr;
  if (!file) return std::nullopt;
  return *file;
}

WorkspaceDocument::Outcome<void> WorkspaceDocument::install(const QByteArray& bytes) {
  // Decoded before anything changes: bytes that are no valid text leave the document as it was.
  const auto decoded = MarkdownFile::decode(bytes);
  if (!decoded) return Error(decoded.error());
  // Kept for save, which builds a base snapshot from these bytes when it has none.
  if (cloud_) lastRead_ = bytes;
  // The steps recorded so far are of a text that is no longer there.
  if (decoded.value() != text()) undoManager_->removeAllActions();
  // Keeps setText from marking the text just read as unsaved and scheduling a write of it.
  isLoading_ = true;
  setText(decoded.value());
  isLoading_ = false;
  setDirty(false);
  unsavedSince_.invalidate();
  setError(std::nullopt);
  diskDate_ = modificationDate();
  // Lets reloadIfChangedOnDisk compare contents when the stamp alone is too coarse to tell.
  diskDigest_ = noteDigest(bytes);
  diskConflict_.setIfChanged(DiskConflict::none);
  return {};
}

WorkspaceDocument::Outcome<void> WorkspaceDocument::load() {
  if (usesRevisionStore()) return loadFromCloud();
  std::optional<platform::FileResult<QByteArray>> read;
  // Only a regular file is read, so a FIFO or a device by a Markdown name
  // fails at once instead of blocking.
  const auto coordinated = FileCoordinator::defaultCoordinator().coordinateReading(
      url_.peek(), platform::FileCoordinatorReadingOptions::none,
      [&](const QString& granted) { read = platform::readWholeFile(granted, true); });
  // The coordinator's refusal comes first; otherwise the error of the read itself counts.
  std::optional<FileError> failure;
  if (!coordinated) {
    failure = coordinated.error();
  } else if (read && !*read) {
    failure = read->error();
  }
  if (failure) {
    // Only the error changes. Text, dirty flag and stamp stay, which revertToSaved relies on to
    // keep the edits.
    setError(*failure);
    return Error(*failure);
  }
  return install(read ? read->value() : QByteArray());
}

WorkspaceDocument::Outcome<void> WorkspaceDocument::loadFromCloud() {
  const auto loaded = cloud_->load(url_.peek());
  // Returned without being set as the document's error; reloadIfChangedOnDisk sets it itself.
  if (!loaded) return Error(loaded.error());
  const CloudDocumentSnapshot& fresh = loaded.value();
  // A document showing a version that lost the file keeps showing it while
  // it is still one of the versions on offer.
  if (cloudSnapshot_ && !cloudSnapshot_->isPrimary && cloudSnapshot_->data != fresh.data &&
      std::any_of(fresh.versions.begin(), fresh.versions.end(),
                  [&](const CloudDocumentVersion& v) { return v.data == cloudSnapshot_->data; })) {
    setCloudVersions(fresh.versions);
    setError(std::nullopt);
    return {};
  }
  if (const auto installed = install(fresh.data); !installed) return installed;
  // Replaced only once the text is installed, so after a failed decoding the next save still
  // starts from the older snapshot.
  cloudSnapshot_ = fresh;
  setCloudVersions(fresh.versions);
  return {};
}

void WorkspaceDocument::autosave() {
  // One write at a time: the next goes once this one has landed.
  if (inFlight_) {
    // Picked up by settleWrite, which schedules the save that was skipped here.
    saveAfterWrite_ = true;
    return;
  }
  // Saves held by a conflict, and those of the revision store, are the
  // main thread's as before.
  if (!isDirty_.peek() || usesRevisionStore() || diskConflict_.peek() != DiskConflict::none) {
    (void)save();
    return;
  }
  pendingSave_->stop();
  // The text is shared, not copied: encoding and writing happen on the
  // write's own thread.
  NoteWrite write{url_.peek(), text_.peek(), diskDate_, fileWriter_};
  // landWrite compares this with the revision at landing to learn whether the file holds the
  // current text.
  inFlightRevision_ = textRevision_;
  // Cleared so that the next edit, the first this write misses, starts it.
  editedDuringWrite_.invalidate();
  lastAutosaveStart_.start();
  // Save may settle write 1 and write 2 may start before the first callback arrives. That callback
  // carries 1, finds 2 and leaves the newer write alone.
  const quint64 generation = ++writeGeneration_;
  platform::NotificationCenter::defaultCenter().postValue(willSaveNotification(), QUrl::fromLocalFile(url_.peek()));
  inFlight_ = std::make_unique<NoteWriteInFlight>(std::move(write), this, [this, generation] {
    if (inFlight_ && writeGeneration_ == generation) settleWrite();
  });
}

void WorkspaceDocument::settleWrite() {
  if (!inFlight_) return;
  NoteWritten written = inFlight_->take();
  // Cleared before landing: while it is set, reloadIfChangedOnDisk would only put the check off
  // again.
  inFlight_.reset();
  // Both requests are taken and cleared first, so one made while the outcome is handled is not
  // lost.
  const bool recheck = std::exchange(recheckAfterWrite_, false);
  const bool again = std::exchange(saveAfterWrite_, false);
  (void)landWrite(std::move(written), inFlightRevision_);
  // A change the watcher reported meanwhile is judged against what was written.
  if (recheck) (void)reloadIfChangedOnDisk();
  // A timer already started by the landing, for newer edits or a retry, keeps its own time.
  if (again && isDirty_.peek() && !pendingSave_->isActive()) scheduleSave();
}

WorkspaceDocument::Outcome<void> WorkspaceDocument::save() {
  // Done before the dirty test, since the landing write may already have saved everything.
  settleWrite();
  pendingSave_->stop();
  if (!isDirty_.peek()) return {};
  // A held conflict is never written over here; the error is set again so that it shows.
  if (const DiskConflict held = diskConflict_.peek(); held != DiskConflict::none) {
    setError(DiskConflictError{held, url_.peek()});
    return Error(DiskConflictError{held, url_.peek()});
  }
  if (!usesRevisionStore()) return writeFile(true);
  const QByteArray bytes = MarkdownFile::encode(text_.peek());
  std::optional<FileError> failure;
  {
    // Lasts to the end of this block, so it covers both building the base and saving.
    const SecurityScopedAccess access(cloud_->root());
    std::optional<CloudDocumentSnapshot> base = cloudSnapshot_;
    // Without a snapshot, as when the store was enabled after the file was read, the base is built
    // from the bytes last read, which are what the edits started from. Only when none were read do
    // the new bytes stand in.
    if (!base) {
      const auto path = cloud_->relativePath(url_.peek());
      const auto built = path ? cloud_->snapshot(path.value(), lastRead_.value_or(bytes))
                              : platform::FileResult<CloudDocumentSnapshot>(path.error());
      if (built) {
        base = built.value();
      } else {
        failure = built.error();
      }
    }
    if (base) {
      if (const auto saved = cloud_->save(bytes, url_.peek(), *base, writer_)) {
        cloudSnapshot_ = saved.value();
        setCloudVersions(saved.value().versions);
        // No stamp came with the save, so finishSave reads it from the disk. The text cannot have
        // changed meanwhile, because the save ran within this call.
        finishSave(bytes, std::nullopt, true);
        return {};
      } else {
        failure = saved.error();
      }
    }
  }
  // `failure` is set on each way here: either no base was built or the store refused the save.
  setError(*failure);
  return Error(*failure);
}

WorkspaceDocument::Outcome<void> WorkspaceDocument::writeFile(bool checksDisk) {
  settleWrite();
  const quint64 revision = textRevision_;
  // Without a stamp the write gets no known version to compare the disk with; keepMine and
  // saveAgain ask for that after the user has chosen this text.
  NoteWrite write{url_.peek(), text_.peek(), checksDisk ? diskDate_ : std::nullopt, fileWriter_};
  return landWrite(writeNote(write), revision);
}

WorkspaceDocument::Outcome<void> WorkspaceDocument::landWrite(NoteWritten written, quint64 revision) {
  // A conflict is raised and not retried; only a failure below starts the timer again.
  if (written.conflict) {
    raiseConflict(*written.conflict);
    setError(DiskConflictError{*written.conflict, url_.peek()});
    return Error(DiskConflictError{*written.conflict, url_.peek()});
  }
  if (written.failure) {
    // The disk refused the text (read-only, full…): it stays here, the error
    // shows, and the save is tried again until one succeeds.
    setError(*written.failure);
    // scheduleSave leaves this timer alone while the failure lasts, so typing does not bring the
    // retry forward.
    if (isDirty_.peek()) pendingSave_->start(saveRetryMs);
    return Error(*written.failure);
  }
  // If the write took revision 7 and the text is now at 8, the file lacks an edit and the note
  // stays dirty.
  finishSave(written.bytes, written.stamp, textRevision_ == revision);
  diskDigest_ = written.digest;
  return {};
}

void WorkspaceDocument::raiseConflict(DiskConflict conflict) {
  // Nothing may reach the file until the conflict is settled, so both the timer and a save queued
  // behind a write are dropped.
  pendingSave_->stop();
  saveAfterWrite_ = false;
  // Remembers which outside version was raised, so the same one is not raised twice.
  if (conflict == DiskConflict::changedOnDisk) conflictStamp_ = modificationDate();
  diskConflict_.setIfChanged(conflict);
  // A new conflict shows again even when the one before was put off.
  conflictDeferred_.setIfChanged(false);
}

void WorkspaceDocument::deferConflict() {
  if (diskConflict_.peek() != DiskConflict::none) conflictDeferred_.setIfChanged(true);
}

std::optional<QString> WorkspaceDocument::movedFileIn(const QList<QString>& folders) const {
  // The file is recognised by device and inode, which a rename within one volume keeps. Without a
  // stamp there is nothing to compare.
  if (!diskDate_) return std::nullopt;
  for (const QString& folder : folders) {
    const auto entries = platform::FileManager::defaultManager().contentsOfDirectory(folder);
    // A folder that cannot be read is passed over; the others are still looked through. Only
    // direct entries are compared, not subfolders.
    if (!entries) continue;
    for (const platform::DirectoryEntry& entry : entries.value()) {
      if (entry.attributes.type == platform::FileType::regular && entry.attributes.device == diskDate_->device &&
          entry.attributes.inode == diskDate_->inode)
        return entry.path;
    }
  }
  return std::nullopt;
}

void WorkspaceDocument::fileVanished() {
  settleWrite();
  // A note without unsaved text raises nothing, as no edit is at risk.
  if (isDirty_.peek() && !usesRevisionStore()) raiseConflict(DiskConflict::missing);
}

WorkspaceDocument::Outcome<QString> WorkspaceDocument::keepMine() {
  settleWrite();
  // Stays empty when there was no other version to set aside.
  QString copy;
  if (diskConflict_.peek() == DiskConflict::changedOnDisk) {
    if (const auto theirs = platform::readWholeFile(url_.peek(), true)) {
      const auto kept = platform::writeNumberedCopy(url_.peek(), theirs.value());
      // Their version must be in its copy before it is overwritten; on failure the conflict stays
      // and nothing is written.
      if (!kept) return Error(kept.error());
      copy = kept.value();
    } else if (!theirs.error().isNoSuchFile()) {
      return Error(theirs.error());
    }
  }
  // Cleared before the write, because a retry after a failed one goes through autosave, which a
  // conflict would hold back.
  diskConflict_.setIfChanged(DiskConflict::none);
  conflictDeferred_.setIfChanged(false);
  if (const auto written = writeFile(false); !written) return written.error();
  return copy;
}

WorkspaceDocument::Outcome<QString> WorkspaceDocument::takeTheirs() {
  settleWrite();
  // This text goes into a copy first; when that fails, the note keeps its edits and its conflict.
  const auto kept = platform::writeNumberedCopy(url_.peek(), MarkdownFile::encode(text_.peek()));
  if (!kept) return Error(kept.error());
  pendingSave_->stop();
  // The copy now holds the edits, so even if the load fails no save puts them over their version.
  setDirty(false);
  conflictDeferred_.setIfChanged(false);
  if (const auto loaded = load(); !loaded) return loaded.error();
  return kept.value();
}

WorkspaceDocument::Outcome<void> WorkspaceDocument::revertToSaved() {
  settleWrite();
  // install does not stop the timer, so it is stopped here before the load.
  pendingSave_->stop();
  const auto loaded = load();
  if (!loaded) {
    // Nothing was read: the edits stay, and so does their save.
    if (isDirty_.peek() && diskConflict_.peek() == DiskConflict::none) scheduleSave();
    return loaded;
  }
  conflictDeferred_.setIfChanged(false);
  return {};
}

void WorkspaceDocument::adoptEdits(const std::optional<QString>& text, std::unique_ptr<platform::UndoManager> undo,
                                   bool heldBack) {
  // Taken over even when the text is equal and the next line returns.
  if (undo) undoManager_ = std::move(undo);
  if (!text || *text == text_.peek()) return;
  setText(*text);
  // Must follow setText, which schedules a save: raising the conflict stops that timer again.
  if (heldBack && !usesRevisionStore()) raiseConflict(DiskConflict::changedOnDisk);
}

WorkspaceDocument::Outcome<void> WorkspaceDocument::saveAgain() {
  settleWrite();
  // As in keepMine, a conflict still held would block the retry of a failed write.
  diskConflict_.setIfChanged(DiskConflict::none);
  conflictDeferred_.setIfChanged(false);
  return writeFile(false);
}

WorkspaceDocument::Outcome<std::optional<QString>> WorkspaceDocument::keepTextInCopy(bool recovering) {
  settleWrite();
  const bool conflicted = diskConflict_.peek() != DiskConflict::none;
  // Text whose save is merely pending needs no copy; only a conflict or an error calls for one. An
  // empty answer with no error means nothing was copied.
  if (!isDirty_.peek() || (!conflicted && !error_.peek())) return std::optional<QString>();
  const QByteArray bytes = MarkdownFile::encode(text_.peek());
  std::optional<platform::FileResult<QString>> kept;
  if (conflicted) kept = platform::writeNumberedCopy(url_.peek(), bytes);
  // Beside the file when the folder takes it, else where the next start finds it.
  if ((!kept || !*kept) && recovering) kept = platform::writeRecoveryCopy(url_.peek(), bytes);
  // No copy was tried, which means no conflict and no recovery. The first test has then made sure
  // that an error is there to return.
  if (!kept) return *error_.peek();
  if (!*kept) return Error(kept->error());
  // The copy holds the text now, so the note counts as saved although its own file was not
  // written.
  pendingSave_->stop();
  setDirty(false);
  unsavedSince_.invalidate();
  return std::optional<QString>(kept->value());
}

void WorkspaceDocument::finishSave(const QByteArray& bytes, const std::optional<DiskStamp>& written, bool holdsText) {
  if (cloud_) lastRead_ = bytes;
  diskConflict_.setIfChanged(DiskConflict::none);
  if (holdsText) {
    setDirty(false);
    unsavedSince_.invalidate();
  } else {
    // Edits made while the write was on its way are still to be saved,
    // timed from the first of them.
    unsavedSince_ = editedDuringWrite_;
    // Covers a revision that moved on without the clock for edits during a write having been
    // started.
    if (!unsavedSince_.isValid()) unsavedSince_.start();
    scheduleSave();
  }
  setError(std::nullopt);
  // The write's own stamp is preferred; one read now could already belong to a later change from
  // outside.
  diskDate_ = written ? written : modificationDate();
  // Posted after the dirty flag, the error and the stamp are up to date, for observers that read
  // them.
  platform::NotificationCenter::defaultCenter().postValue(didSaveNotification(), QUrl::fromLocalFile(url_.peek()));
}

bool WorkspaceDocument::reloadIfChangedOnDisk() {
  const bool usesStore = usesRevisionStore();
  // Unsaved text is not replaced by what the store now holds.
  if (isDirty_.peek() && usesStore) return false;
  if (usesStore) {
    // A load raises the revision only when the bytes differ, so this tells whether the text really
    // changed, not merely that a load succeeded.
    const quint64 before = textRevision_;
    if (const auto loaded = loadFromCloud(); !loaded) setError(loaded.error());
    return textRevision_ != before;
  }
  if (inFlight_) {
    // The document's own write changes the stamp as well, so the check waits until settleWrite
    // knows the new one.
    recheckAfterWrite_ = true;
    return false;
  }
  // Any difference of time, size or inode counts: a rewrite that keeps the
  // modification time is still seen.
  const auto stamp = modificationDate();
  // A file that cannot be looked up is no reload; fileVanished deals with a lost one. Equal stamps
  // are believed unless they are coarse, and only then is the file read and its digest compared.
  if (!stamp || (stamp == diskDate_ && !(isCoarse(*stamp) && differsFromLastVersion()))) return false;
  if (isDirty_.peek()) {
    // Each outside version is raised once: a choice put off stays put off.
    if (stamp != conflictStamp_ || diskConflict_.peek() == DiskConflict::none)
      raiseConflict(DiskConflict::changedOnDisk);
    return false;
  }
  return load().ok();
}

bool WorkspaceDocument::differsFromLastVersion() const {
  const auto bytes = platform::readWholeFile(url_.peek(), true);
  // A file that cannot be read counts as unchanged.
  return bytes && noteDigest(bytes.value()) != diskDigest_;
}

void WorkspaceDocument::moved(const QString& url) {
  // The write under way was begun for the old path, so it lands before the path changes.
  settleWrite();
  const QString normalised = platform::paths::canonical(url);
  url_.setIfChanged(normalised);
  // The snapshot was loaded for the old path and is no base for saves at the new one.
  cloudSnapshot_.reset();
  setCloudVersions({});
  diskDate_ = modificationDate();
  // Finding the file at its new place ends only a missing-file conflict; one about changed
  // contents still needs a choice. The save it held back is scheduled again.
  if (diskConflict_.peek() == DiskConflict::missing && diskDate_) {
    diskConflict_.setIfChanged(DiskConflict::none);
    conflictDeferred_.setIfChanged(false);
    if (isDirty_.peek()) scheduleSave();
  }
}

QString localizedDescription(const WorkspaceDocument::Error& error) {
  if (const auto* file = std::get_if<platform::FileError>(&error)) return file->localizedDescription();
  if (const auto* held = std::get_if<DiskConflictError>(&error)) {
    const QString name = platform::paths::lastComponent(held->url);
    return held->conflict == DiskConflict::missing
               ? QCoreApplication::translate("WorkspaceDocument",
                                             "“%1” was moved or deleted by another application. Your text is kept "
                                             "here until you save it again.")
                     .arg(name)
               : QCoreApplication::translate("WorkspaceDocument",
                                             "“%1” was changed by another application. Your text is kept here until "
                                             "you choose which version to keep.")
                     .arg(name);
  }
  // The two other kinds have returned above, which leaves the decoding error.
  return localizedDescription(std::get<MarkdownFileError>(error));
}

}  // namespace nv
