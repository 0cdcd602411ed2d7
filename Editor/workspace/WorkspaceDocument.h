// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One open Markdown file of a workspace: its text for the editor, saved
// atomically a short quiet time after the last edit (and at least every
// couple of seconds while the typing goes on) by a write off the main
// thread, re-read when the file changed on disk, and in a synchronised workspace read and saved through
// the revision store so that diverging saves are kept and offered.
//
// A main-thread object. The observed properties (url, isDirty,
// cloudVersions, error, text) register their readers and tell observers of
// every change; a write of an equal url, isDirty or text (text compared as
// canonically equivalent) tells no one, while cloudVersions and error always do.
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "Editor/documents/MarkdownFile.h"
#include "Editor/workspace/CloudDocumentSnapshot.h"
#include "Editor/workspace/CloudWorkspace.h"
#include "Editor/workspace/NoteWrite.h"
#include "Platform/files/FileError.h"
#include "Platform/files/FileManager.h"
#include "Platform/runtime/Observation.h"

class QTimer;

namespace nv::platform {
class UndoManager;
}

namespace nv {

class NoteWriteInFlight;

// The error of a save held back by a conflict.
struct DiskConflictError {
  DiskConflict conflict = DiskConflict::changedOnDisk;
  QString url;
  bool operator==(const DiskConflictError&) const = default;
};

class WorkspaceDocument : public platform::ObservableObject {
  Q_OBJECT

 public:
  using Error = std::variant<platform::FileError, MarkdownFileError, DiskConflictError>;
  template <class T>
  using Outcome = platform::Result<T, Error>;

  using DiskStamp = platform::DiskStamp;
  // Replaces a file's contents all at once (writeAtomically unless set).
  // The autosave calls it on a thread of its own.
  using Writer = NoteWriter;

  // The longest an edit waits for its autosave while edits keep coming;
  // also the least time between two autosaves of a large note (from this
  // many UTF-16 units on), each of which encodes and writes all of it.
  static constexpr int longestSaveWaitMs = 2000;
  static constexpr qsizetype largeNoteUnits = 1'000'000;
  // How soon a save the disk refused is tried again.
  static constexpr int saveRetryMs = 2000;

  // Opens the file at `url` (or its store snapshot) and reads it at once.
  static Outcome<std::unique_ptr<WorkspaceDocument>> make(const QString& url,
                                                          const std::optional<CloudWorkspace>& cloud);
  // The one document of the file at `url` that every tab and window showing
  // it shares (one text, one autosave): the open one, else one made now.
  // It lives while someone holds it; the last holder saves before letting go.
  static Outcome<std::shared_ptr<WorkspaceDocument>> shared(const QString& url,
                                                            const std::optional<CloudWorkspace>& cloud);
  // Told of each document `shared` makes, before anyone else is handed it:
  // an editor that already edits the file through a document of its own (a
  // document window opened before any workspace showed the file) hands its
  // text and undo steps over (adoptEdits) and edits through this one from
  // then on, so that the file never has two documents. One at a time.
  using Adopter = std::function<void(const std::shared_ptr<WorkspaceDocument>&)>;
  static void setAdopter(Adopter adopter);
  ~WorkspaceDocument() override;

  // "Norvel.WorkspaceDocument.didSave", posted after every save with the
  // document's file URL (a QUrl) as the value sender.
  static QString didSaveNotification();
  // "Norvel.WorkspaceDocument.willSave", posted as the autosave's write
  // starts on its own thread, with the same value.
  static QString willSaveNotification();

  platform::ObservationRegistrar& registrar() { return registrar_; }
  const QString& url() const { return url_.get(); }
  bool isDirty() const { return isDirty_.get(); }
  const QList<CloudDocumentVersion>& cloudVersions() const { return cloudVersions_.get(); }
  const std::optional<Error>& error() const { return error_.get(); }
  const QString& text() const { return text_.get(); }
  // Every assignment is an edit: it counts, marks dirty and re-arms the autosave.
  void setText(const QString& text);
  quint64 textRevision() const { return textRevision_; }
  // The text's one undo stack, which every editor showing it records on, so
  // that an edit made in one tab or window is undone from any other. A text
  // read anew from the disk starts it afresh.
  platform::UndoManager& undoManager() const { return *undoManager_; }
  std::optional<qint64> diskDate() const;
  double saveDelay() const { return saveDelay_; }
  // Takes over the text and the undo steps of another editor of the file:
  // a text that differs is an edit, saved as any; `undo`, when given,
  // becomes the text's one stack with the steps it holds. `heldBack`: that
  // editor had seen another program change the file and not yet chosen a
  // version, so a differing text holds a conflict over the file as read
  // instead of being saved over it.
  void adoptEdits(const std::optional<QString>& text, std::unique_ptr<platform::UndoManager> undo,
                  bool heldBack = false);
  // Reads the file again in place of the unsaved edits (a write on its way
  // lands first); a conflict held goes with them. A file that cannot be
  // read leaves the edits and their save as they were.
  Outcome<void> revertToSaved();
  // Applies from the next edit on.
  void setSaveDelay(double seconds) { saveDelay_ = seconds; }
  // An autosave is armed or its write is on its way to the disk.
  bool isSaveScheduled() const;
  void setWriter(Writer writer) { fileWriter_ = std::move(writer); }

  // `error`, when the document goes through the revision store.
  std::optional<Error> cloudError() const;
  // Writes a dirty document now, after the autosave's write on its way has
  // landed; a clean one only loses its armed autosave.
  // Before writing, the file is compared with what was last read or
  // written (time in nanoseconds, size, inode): when another program changed
  // or removed it, nothing is written and the document holds a conflict.
  // A write the disk refuses (read-only, full, any error) leaves the error
  // in `error` and is tried again after saveRetryMs until one succeeds.
  Outcome<void> save();
  // The error of the last save when the disk refused it: a FileError of
  // the document's own file, outside the revision store.
  std::optional<platform::FileError> saveFailure() const;
  // Re-reads a clean document whose file or store changed; true when new
  // content was installed. A dirty one whose file changed holds a conflict.
  // The file is compared with what the document last read or wrote (and
  // its bytes too where the file system keeps whole seconds only). While
  // the autosave's write is on its way the file cannot be judged: it is
  // looked at again once the write has landed.
  bool reloadIfChangedOnDisk();
  // The file now lives at `url`.
  void moved(const QString& url);
  // Where the file went when another program moved it: the regular file in
  // one of `folders` with the device and inode last read or written.
  std::optional<QString> movedFileIn(const QList<QString>& folders) const;
  // The file is gone from disk: a dirty document keeps its text and holds a
  // conflict, so that no save creates the file again by itself.
  void fileVanished();

  // Observed: what holds the unsaved text back from the file, and whether
  // the user put the choice off ("decide later") until the next change.
  DiskConflict diskConflict() const { return diskConflict_.get(); }
  bool isConflictDeferred() const { return conflictDeferred_.get(); }
  void deferConflict();
  // The answers to a conflict, each keeping both versions on disk; the
  // numbered copy beside the file (never overwriting) is the answer's value.
  // Keep mine: the other version goes to the copy, then the text to the file.
  Outcome<QString> keepMine();
  // Take theirs: the text goes to the copy, then the file's version is read.
  Outcome<QString> takeTheirs();
  // A missing file is written again with the text.
  Outcome<void> saveAgain();
  // The text that cannot go to its file goes to a numbered copy beside it
  // (a conflict), or, when `recovering`, to a recovery copy in the
  // application's data folder when that cannot be written or the disk
  // refused the save; the document then counts as saved: for closing and
  // quitting, so that nothing typed is lost. Nothing when there is nothing
  // unsaved or nothing holds the text back.
  Outcome<std::optional<QString>> keepTextInCopy(bool recovering = true);

 private:
  WorkspaceDocument(const QString& url, const std::optional<CloudWorkspace>& cloud);

  bool usesRevisionStore() const;
  Outcome<void> load();
  Outcome<void> loadFromCloud();
  Outcome<void> install(const QByteArray& bytes);
  // `written` is the stamp of the file just written, when known; a save
  // that does not hold the latest edits leaves the document dirty.
  void finishSave(const QByteArray& bytes, const std::optional<DiskStamp>& written, bool holdsText);
  void scheduleSave();
  void autosave();
  // Takes the outcome of the write in flight, if any, as a save's.
  void settleWrite();
  Outcome<void> landWrite(NoteWritten written, quint64 revision);
  bool differsFromLastVersion() const;
  std::optional<DiskStamp> modificationDate() const;
  void setDirty(bool dirty);
  void setError(std::optional<Error> error);
  void setCloudVersions(const QList<CloudDocumentVersion>& versions);
  void raiseConflict(DiskConflict conflict);
  Outcome<void> writeFile(bool checksDisk);

  platform::ObservationRegistrar registrar_{this};
  platform::Observed<QString> url_{registrar_, QStringLiteral("url")};
  platform::Observed<bool> isDirty_{registrar_, QStringLiteral("isDirty"), false};
  platform::Observed<QList<CloudDocumentVersion>> cloudVersions_{registrar_, QStringLiteral("cloudVersions")};
  platform::Observed<std::optional<Error>> error_{registrar_, QStringLiteral("error")};
  platform::Observed<QString> text_{registrar_, QStringLiteral("text")};
  platform::Observed<DiskConflict> diskConflict_{registrar_, QStringLiteral("diskConflict"), DiskConflict::none};
  platform::Observed<bool> conflictDeferred_{registrar_, QStringLiteral("conflictDeferred"), false};
  quint64 textRevision_ = 0;
  std::optional<DiskStamp> diskDate_;
  quint64 diskDigest_ = 0;                  // of the bytes last read or written
  std::optional<DiskStamp> conflictStamp_;  // the outside version a conflict was raised for
  bool isLoading_ = false;
  const std::optional<CloudWorkspace> cloud_;
  std::optional<CloudDocumentSnapshot> cloudSnapshot_;
  std::optional<QByteArray> lastRead_;
  const QUuid writer_;
  std::unique_ptr<QTimer> pendingSave_;
  std::unique_ptr<platform::UndoManager> undoManager_;
  double saveDelay_ = 1.0;
  QElapsedTimer unsavedSince_;       // the first edit the file does not hold yet
  QElapsedTimer lastAutosaveStart_;  // when the last autosave's write started
  Writer fileWriter_;
  // The autosave's write on its way to the disk, the revision it holds, the
  // first edit after it, and what to do once it has landed.
  std::unique_ptr<NoteWriteInFlight> inFlight_;
  quint64 inFlightRevision_ = 0;
  quint64 writeGeneration_ = 0;
  QElapsedTimer editedDuringWrite_;
  bool saveAfterWrite_ = false;
  bool recheckAfterWrite_ = false;
};

// The error's own message.
QString localizedDescription(const WorkspaceDocument::Error& error);

}  // namespace nv
