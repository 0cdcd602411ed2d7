// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The document of one document window and its file: strict reading, atomic
// saves that never overwrite what another program wrote, autosave one
// second after the last edit (and at least every longestAutosaveWaitMs
// while the typing goes on), and the file's outside changes, renames,
// removal and lost write permission. A document may be made before its file
// is read (a window shows at once): until its text is in it takes no edit,
// saves nothing and asks nothing. Main thread only; reading and writing run
// on the document's own queue.
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "App/documents/MarkdownDocument.h"
#include "Platform/files/FileManager.h"
#include "Platform/runtime/Observation.h"
#include "Platform/runtime/Result.h"

class QTimer;

namespace nv {

class DirectoryWatcher;
class DocumentPrompts;
struct DocumentAlert;
struct DocumentSaveOutcome;
namespace platform::workqueue {
class SerialQueue;
}

// The file's version as last read or written.
using DiskFingerprint = platform::DiskStamp;

// What reading a file for a document found: the document or why it is none,
// and the file's version read.
struct DocumentFileRead {
  platform::Result<MarkdownDocument, MarkdownDocumentError> document;
  std::optional<DiskFingerprint> fingerprint;
};

struct DocumentFileState {
  enum class Kind { normal, changedOnDisk, missing, notWritable };
  Kind kind = Kind::normal;
  QString detail;  // the reason of changedOnDisk, the message of notWritable
  bool operator==(const DocumentFileState&) const = default;
};

class DocumentFile : public platform::ObservableObject {
  Q_OBJECT

 public:
  // Replaces a file's contents all at once (writeAtomically by default).
  using Writer = std::function<platform::FileResult<void>(const QString& path, QByteArrayView bytes)>;
  using Completion = std::function<void(bool succeeded)>;
  using OpenCompletion = std::function<void(std::unique_ptr<DocumentFile>, std::optional<MarkdownDocumentError>)>;
  // Reads a file into a document; runs off the main thread.
  using Reader = std::function<platform::Result<MarkdownDocument, MarkdownDocumentError>(const QString& path)>;

  static constexpr int longestAutosaveWaitMs = 2000;

  // An untitled document with an empty text.
  explicit DocumentFile(DocumentPrompts* prompts = nullptr, QObject* parent = nullptr);
  ~DocumentFile() override;

  // Reads `path` (links resolved) off the main thread, with `reader` as for
  // `read`, and completes on it.
  static void open(const QString& path, DocumentPrompts* prompts, OpenCompletion completion, Reader reader = {});
  // Reads `path` (already canonical) off the main thread, with `reader`
  // (regular files strictly as UTF-8 by default), and completes on it.
  static void read(const QString& path, std::function<void(DocumentFileRead)> completion, Reader reader = {});
  // Notes up to this size are read on the spot when a window shows them.
  static constexpr qint64 smallFileBytes = 64 * 1024;
  // `path` (already canonical) read now, on the calling thread, when it is
  // a regular file of at most smallFileBytes; nothing otherwise.
  static std::optional<DocumentFileRead> readSmall(const QString& path);
  // A document of `path` (already canonical) whose text is not in yet.
  static std::unique_ptr<DocumentFile> loading(const QString& path, DocumentPrompts* prompts = nullptr);
  // Installs the text read; an error leaves the document loading for good.
  bool finishLoading(const DocumentFileRead& read);
  bool isLoading() const { return loading_; }

  platform::ObservationRegistrar& registrar() { return registrar_; }
  const std::optional<QString>& fileURL() const { return fileURL_.get(); }
  // The file's name, or the untitled name ("Untitled" unless given one).
  QString displayName() const;
  void setUntitledName(const QString& name) { untitledName_ = name; }
  // Where the save panel of an untitled document starts; the application
  // hands in its default folder. Without one, the home folder.
  void setUntitledFolder(std::function<QString()> folder) { untitledFolder_ = std::move(folder); }
  const QString& text() const { return text_.get(); }
  bool isEdited() const { return isEdited_.get(); }
  qint64 changeCount() const { return changeCount_.get(); }
  const DocumentFileState& state() const { return state_.get(); }
  const std::optional<DiskFingerprint>& fingerprint() const { return fingerprint_; }
  bool isSaving() const { return saving_; }

  void setPrompts(DocumentPrompts* prompts) { prompts_ = prompts; }
  void setWriter(Writer writer);
  void setAutosaveDelay(int milliseconds);

  // The user's edit: an equal text changes nothing.
  void setText(const QString& text);

  // Writes the text unless the file changed on disk, vanished or cannot be
  // written; a save asked while one runs runs once after it.
  void save(Completion completion = {});
  // The save panel, then saveAs(path).
  void runSavePanel(Completion completion = {});
  // Writes to `path` and makes it the document's file; the old file stays.
  void saveAs(const QString& path, Completion completion = {});
  // Asks, then installs the file's text in place of the edits; handed
  // over, `reread` does the reading (true when it succeeded).
  void revertToSaved(Completion completion = {}, std::function<bool()> reread = {});
  // Saves or asks as needed; completes with true when the document may close.
  // Edits the disk refuses (the file or its folder not writable, a failed
  // save) are kept in a recovery copy instead when the user chooses, with
  // Save As… and Cancel beside.
  void close(Completion completion);
  // Closing because the application quits: as close(), but edits the disk
  // refuses go to a recovery copy without a question (asked only when even
  // that copy fails).
  void closeForQuit(Completion completion);
  // Whether the file refuses the text: it or its folder is not writable,
  // or the last save failed.
  bool refusesSaves() const;
  // While the disk refuses the edits (the first one the file or its folder
  // will not take, a failed save): what the window's notice says; empty
  // otherwise. Cleared by a save that succeeds.
  const QString& refusal() const { return refusal_; }
  // The unsaved text into a new copy in the recovery folder, which the next
  // start offers: the document then counts as saved. Answers the copy's path.
  platform::FileResult<QString> keepInRecoveryCopy();
  // Closing because the application is told to end: open alerts end as
  // "decide later", nothing more is asked, and text that cannot be saved to
  // its file (an outside change, a removed file, any failure, an untitled
  // document) goes to a numbered copy beside it (for an untitled one, in
  // `untitledFolder`). Always completes with true.
  void closeForTermination(const QString& untitledFolder, Completion completion);

  // Compares the file with the last read or write (the window calls this
  // when it becomes active; the folder's watcher and every save do too).
  void checkDisk();

  // Another document, shared with the workspace tabs showing the file,
  // edits and saves it from now on: a write of this one on its way lands
  // first, then this one saves, reads and asks nothing more, and only tells
  // of changes to the file (diskChangedWhileHandedOver). Answers the text
  // with its unsaved edits, for that document to take over.
  QString handOver();
  // Edits and saves the file itself again, from `text` as the file holds it.
  void takeBack(const QString& text);
  // The file now lives at `path` (the shared document moved it).
  void moved(const QString& path);
  // Whether the file holds another program's version that the edits were
  // not weighed against: the question about it is open, or was put off.
  bool holdsOutsideChange() const { return state_.get().kind == DocumentFileState::Kind::changedOnDisk; }
  bool asksAboutOutsideChange() const { return alertShowing_; }
  // While handed over: asks the question about the shared document's
  // outside change (answered through outsideChangeAnswered), or, with
  // `asking` false, ends it unanswered when it was settled elsewhere.
  void askAboutSharedChange(bool asking);
  // An alert with `message` and "OK".
  void alertWithMessage(const QString& message);

 signals:
  // The text was replaced by the file's: the editor shows it.
  void textReplacedFromDisk(const QString& text);
  // The file changed on disk while another document edits it.
  void diskChangedWhileHandedOver();
  // refusal() changed.
  void refusalChanged();
  // The question about another program's change, asked while handed over,
  // answered: 0 keep my version, 1 revert to the file, 2 decide later.
  void outsideChangeAnswered(int choice);

 private:
  void startWatching();
  void scheduleAutosave();
  void runSave(bool overwriteChanges, bool writeAgain, const std::optional<QString>& target, Completion completion);
  void finishSave(const DocumentSaveOutcome& outcome, qint64 savedCount, const std::optional<QString>& target,
                  Completion completion);
  void reportFailure(const DocumentSaveOutcome& outcome, Completion completion);
  void installFromDisk(const QString& text, const DiskFingerprint& fingerprint);
  void readFromDisk(std::function<void(bool installed)> done);
  void askAboutOutsideChange();
  DocumentAlert outsideChangeAlert() const;
  void becomeMissing();
  void checkWritable();
  void setState(DocumentFileState state);
  bool keepInCopy(const QString& besidePath, const QByteArray& bytes);
  // Once per refusal: the first edit that the disk will not take says so.
  void tellRefused(const QString& message);
  void clearRefusal();
  // Closing with edits the disk refuses: keep a copy, Save As…, or Cancel.
  void askAboutRefusedText(Completion completion);
  // Saves, unless the file is known not writable; refused, the text is kept
  // in a recovery copy (`keepsWithoutAsking`) or the question is asked.
  void saveOrKeep(bool keepsWithoutAsking, Completion completion);
  void keepTextForTermination(const QString& untitledFolder);

  platform::ObservationRegistrar registrar_{this};
  platform::Observed<std::optional<QString>> fileURL_{registrar_, QStringLiteral("fileURL")};
  platform::Observed<QString> text_{registrar_, QStringLiteral("text")};
  platform::Observed<bool> isEdited_{registrar_, QStringLiteral("isEdited"), false};
  platform::Observed<qint64> changeCount_{registrar_, QStringLiteral("changeCount"), 0};
  platform::Observed<DocumentFileState> state_{registrar_, QStringLiteral("state")};
  std::optional<DiskFingerprint> fingerprint_;

  QString untitledName_;
  std::function<QString()> untitledFolder_;
  DocumentPrompts* prompts_ = nullptr;
  Writer writer_;
  QTimer* autosave_ = nullptr;
  int autosaveDelay_ = 1000;
  QElapsedTimer unsavedSince_;  // the first edit the file does not hold yet
  std::unique_ptr<platform::workqueue::SerialQueue> queue_;
  std::unique_ptr<DirectoryWatcher> watcher_;
  bool saving_ = false;
  bool saveAgain_ = false;
  bool writeAgain_ = false;  // the user chose to write a missing file again
  bool reading_ = false;
  bool loading_ = false;            // the text is not in yet: nothing is saved or asked
  bool handedOver_ = false;         // another document edits the file
  bool autosaveSuspended_ = false;  // after a failed save, until one succeeds
  bool saveFailed_ = false;         // the last save failed (not a conflict)
  bool refusalTold_ = false;        // the notice tells that the disk refuses the text
  QString refusal_;
  bool quietFailures_ = false;       // the next failed save alerts nothing: its closer asks
  std::vector<Completion> waiting_;  // completions of the save that runs again
  bool alertShowing_ = false;
  quint64 outsideQuestion_ = 0;  // counts the questions asked, so that one ended unanswered answers nothing
  bool terminating_ = false;     // asks nothing more
  std::optional<DiskFingerprint> askedAbout_;  // the outside version already asked about
};

}  // namespace nv
