// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <grp.h>
#include <link.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "App/documents/DocumentFile.h"
#include "Platform/files/FileWriting.h"
#include "Platform/files/Paths.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FileSandbox.h"
#include "tests/support/ScriptedDocumentPrompts.h"

namespace {

using nv::DocumentFile;
using nv::DocumentFileState;
using nv::testing::ScriptedDocumentPrompts;

// What tells whether a file was touched: a new inode means it was replaced, a new time on the same
// inode that it was written in place.
struct StatOfDocument {
  ino_t inode = 0;
  timespec mtime{};
  mode_t mode = 0;
};

StatOfDocument documentStat(const QString& path) {
  // Zeroed first, so a path that cannot be read gives zeros and not chance values. A symbolic link
  // is followed, so the result is its target's.
  struct stat st {};
  ::stat(QFile::encodeName(path).constData(), &st);
  // The mask drops the file type and keeps the permission bits: 0100640 for a regular file becomes
  // 0640.
  return {st.st_ino, st.st_mtim, mode_t(st.st_mode & 07777)};
}

class DocumentFileTest : public nv::testing::FileSandbox {
 protected:
  // Documents hold a raw pointer to this. As a member it outlives those that a test keeps in local
  // variables.
  ScriptedDocumentPrompts prompts;

  // Opening answers through a callback, so the event loop runs until it has come. A refused file
  // gives null, and `error` is written only then: after a success it still holds the text of an
  // earlier failure.
  std::unique_ptr<DocumentFile> openDocument(const QString& path, QString* error = nullptr) {
    std::unique_ptr<DocumentFile> result;
    bool done = false;
    DocumentFile::open(path, &prompts, [&](std::unique_ptr<DocumentFile> file, auto failure) {
      result = std::move(file);
      if (failure && error) *error = failure->localizedDescription();
      done = true;
    });
    EXPECT_TRUE(testwait::until([&] { return done; }));
    return result;
  }
  // False stands both for a save that failed and for one that has not answered within the wait,
  // for instance because an alert is still open.
  bool saveAndWait(DocumentFile& file) {
    std::optional<bool> result;
    file.save([&](bool ok) { result = ok; });
    testwait::until([&] { return result.has_value(); });
    return result.value_or(false);
  }
  // Another program replaces the file's contents in place.
  static void writeFromChild(const QString& file, const QByteArray& bytes) {
    QProcess child;
    // The path is passed as the shell's $0, so spaces in it need no quoting. The redirection
    // empties and refills the same inode, unlike a save that renames a new file into place.
    child.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("cat > \"$0\""), file});
    child.waitForStarted();
    child.write(bytes);
    // cat copies until its input ends, so without this the child would not finish.
    child.closeWriteChannel();
    ASSERT_TRUE(child.waitForFinished());
  }
};

TEST_F(DocumentFileTest, OpensExactlyAndAutosavesOnceAfterTheLastEdit) {
  // Line ends of two bytes and a character of four, which takes two units in a QString: either
  // would show if opening or encoding changed the text.
  const QByteArray original("# Note\r\nline\r\n\xF0\x9F\x98\x80 end");
  write(path("note.md"), original);
  ::chmod(QFile::encodeName(path("note.md")).constData(), 0640);
  auto file = openDocument(path("note.md"));
  ASSERT_TRUE(file);
  EXPECT_EQ(nv::MarkdownFile::encode(file->text()), original);
  EXPECT_FALSE(file->isEdited());
  EXPECT_EQ(file->displayName(), QStringLiteral("note.md"));

  QElapsedTimer sinceLastEdit;
  // The edits come about 200 ms apart and the clock restarts with each. A delay counted from the
  // first edit would end some 400 ms sooner and miss the 900 ms asked for below.
  for (const char* text : {"one", "one two", "one two\r\nthree"}) {
    file->setText(QString::fromUtf8(text));
    sinceLastEdit.start();
    testwait::run(200);
  }
  file->setText(QStringLiteral("one two\r\nthree"));  // equal: no change
  // Three edits are counted; opening the file and setting an equal text add nothing.
  EXPECT_EQ(file->changeCount(), 3);
  ASSERT_TRUE(testwait::until([&] { return read(path("note.md")) != original; }, 3000));
  EXPECT_GE(sinceLastEdit.elapsed(), 900);
  EXPECT_EQ(read(path("note.md")), QByteArray("one two\r\nthree"));
  // The save keeps the permissions the file had when it was opened, which a newly created file
  // would not have by itself.
  EXPECT_EQ(documentStat(path("note.md")).mode, 0640u);
  // The bytes can be on disk before the document has heard that its save is done, so this is
  // waited for and not checked at once.
  ASSERT_TRUE(testwait::until([&] { return !file->isEdited(); }));
  EXPECT_EQ(openDocument(path("note.md"))->text(), QStringLiteral("one two\r\nthree"));
}

TEST_F(DocumentFileTest, RefusesWhatIsNotATextFile) {
  QString error;
  // The byte FF occurs nowhere in valid UTF-8, so this file cannot be decoded whatever surrounds
  // it.
  write(path("bad.md"), QByteArray("ok \xFF"));
  EXPECT_FALSE(openDocument(path("bad.md"), &error));
  EXPECT_EQ(error, QStringLiteral("The file isn’t valid UTF-8."));

  QDir().mkpath(path("folder.md"));
  EXPECT_FALSE(openDocument(path("folder.md"), &error));
  EXPECT_TRUE(error.contains(QStringLiteral("isn’t in the correct format"))) << error.toStdString();

  ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.md")).constData(), 0600), 0);
  EXPECT_FALSE(openDocument(path("pipe.md"), &error));  // returns without a writer on the other end
  // Refusals reach the caller through the callback; no alert is raised for them here.
  EXPECT_TRUE(prompts.alerts.empty());
}

TEST_F(DocumentFileTest, EmptyFileAndSymbolicLink) {
  write(path("empty.md"), {});
  write(path("target.md"), "old");
  // A relative target is looked up from the link's own folder, so it works although the test runs
  // elsewhere.
  ASSERT_EQ(::symlink("target.md", QFile::encodeName(path("link.md")).constData()), 0);
  auto empty = openDocument(path("empty.md"));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->text(), QString());
  // Typed and deleted again: the text is empty as before, and saving it has to leave a file of
  // zero bytes.
  empty->setText(QStringLiteral("x"));
  empty->setText(QString());
  EXPECT_TRUE(saveAndWait(*empty));
  EXPECT_EQ(QFileInfo(path("empty.md")).size(), 0);

  auto linked = openDocument(path("link.md"));
  ASSERT_TRUE(linked);
  linked->setText(QStringLiteral("new"));
  EXPECT_TRUE(saveAndWait(*linked));
  // Renaming a new file onto the link's path would turn the link into a regular file, so the save
  // has to write to what it points at.
  EXPECT_TRUE(QFileInfo(path("link.md")).isSymLink());
  EXPECT_EQ(read(path("target.md")), QByteArray("new"));
}

TEST_F(DocumentFileTest, CleanNoteTakesAnOutsideChangeAndWritesNothing) {
  write(path("note.md"), "mine");
  auto file = openDocument(path("note.md"));
  ASSERT_TRUE(file);
  QString shown;
  QObject::connect(file.get(), &DocumentFile::textReplacedFromDisk, [&](const QString& text) { shown = text; });
  writeFromChild(path("note.md"), "theirs");
  // Taken after the other program has finished, so any later difference would be a write by the
  // document itself.
  const StatOfDocument before = documentStat(path("note.md"));
  ASSERT_TRUE(testwait::until([&] { return file->text() == QStringLiteral("theirs"); }));
  EXPECT_EQ(shown, QStringLiteral("theirs"));
  EXPECT_FALSE(file->isEdited());
  // Leaves time for an autosave that should not come: text taken from disk is no edit. A replaced
  // file would show in the inode, a rewritten one in the time.
  testwait::run(1500);
  const StatOfDocument after = documentStat(path("note.md"));
  EXPECT_EQ(after.inode, before.inode);
  EXPECT_EQ(after.mtime.tv_nsec, before.mtime.tv_nsec);
  EXPECT_TRUE(prompts.alerts.empty());
}

TEST_F(DocumentFileTest, EditedNoteAsksOnceAboutAnOutsideChange) {
  // Each answer settles the same conflict, "mine" in the window against "theirs" on disk. Keeping
  // writes "mine" and copies "theirs"; reverting does the opposite; deciding later writes nothing
  // and leaves the two apart.
  struct Case {
    const char* button;
    QByteArray onDisk;
    const char* shown;
    QByteArray copy;  // the version kept beside the note, none when empty
  };
  for (const Case& c :
       {Case{"Keep My Version", "mine", "mine", "theirs"}, Case{"Revert to the File", "theirs", "theirs", "mine"},
        Case{"Decide Later", "theirs", "mine", {}}}) {
    SCOPED_TRACE(c.button);
    prompts.alerts.clear();
    // A copy left by the case before would make the check for its existence meaningless and push
    // the next copy to another number.
    QFile::remove(path("note 2.md"));
    write(path("note.md"), "original");
    auto file = openDocument(path("note.md"));
    ASSERT_TRUE(file);
    file->setAutosaveDelay(300);
    file->setText(QStringLiteral("mine"));
    writeFromChild(path("note.md"), "theirs");
    ASSERT_TRUE(testwait::until([&] { return !prompts.alerts.empty(); }));
    testwait::run(800);  // autosave time passes, the watcher reports again
    EXPECT_EQ(prompts.alerts.size(), 1u);
    EXPECT_EQ(prompts.alerts[0].alert.message, QStringLiteral("“note.md” was changed by another application."));
    EXPECT_EQ(file->state().kind, DocumentFileState::Kind::changedOnDisk);
    // The autosave delay of 300 ms has passed by now, yet the other program's text is intact:
    // saving waits while the question is open.
    EXPECT_EQ(read(path("note.md")), QByteArray("theirs"));

    prompts.answer(QString::fromUtf8(c.button));
    // Longer than the autosave delay again, so "Decide Later" is also shown to hold back the
    // autosave after the alert is gone.
    testwait::run(500);
    EXPECT_EQ(read(path("note.md")), c.onDisk);
    EXPECT_EQ(file->text(), QString::fromUtf8(c.shown));
    EXPECT_EQ(prompts.alerts.size(), 1u);
    EXPECT_EQ(QFile::exists(path("note 2.md")), !c.copy.isEmpty());
    if (!c.copy.isEmpty()) {
      EXPECT_EQ(read(path("note 2.md")), c.copy);
    }
  }
}

// Told to end, a document asks nothing more: its open alert ends as "decide
// later" and text its file cannot take goes to a numbered copy.
TEST_F(DocumentFileTest, TerminationKeepsWhatCannotBeSavedInACopy) {
  write(path("note.md"), "original");
  auto file = openDocument(path("note.md"));
  ASSERT_TRUE(file);
  file->setText(QStringLiteral("mine"));
  writeFromChild(path("note.md"), "theirs");
  ASSERT_TRUE(testwait::until([&] { return !prompts.alerts.empty(); }));
  std::optional<bool> closed;
  // The folder passed here does not exist yet and is not needed: a document with a file puts its
  // copy beside that file.
  file->closeForTermination(path("untitled"), [&](bool done) { closed = done; });
  ASSERT_TRUE(testwait::until([&] { return closed.has_value(); }));
  EXPECT_TRUE(*closed);
  EXPECT_EQ(prompts.alerts.size(), 1u);
  EXPECT_EQ(read(path("note.md")), QByteArray("theirs"));
  EXPECT_EQ(read(path("note 2.md")), QByteArray("mine"));
  // Text that is kept in a copy no longer counts as edited, although the note itself holds the
  // other program's.
  EXPECT_FALSE(file->isEdited());

  // An untitled document's text goes to the folder it is given.
  ASSERT_TRUE(QDir().mkpath(path("untitled")));
  DocumentFile untitled(&prompts);
  untitled.setText(QStringLiteral("never saved"));
  // Cleared before each further use, or the answer of the earlier document would pass for this
  // one's. No wait follows: this time the answer comes within the call.
  closed.reset();
  untitled.closeForTermination(path("untitled"), [&](bool done) { closed = done; });
  ASSERT_TRUE(closed.has_value());
  // Numbering starts at 2 even though the folder is empty and "Untitled.md" would be free.
  EXPECT_EQ(read(path("untitled/Untitled 2.md")), QByteArray("never saved"));
  EXPECT_EQ(prompts.alerts.size(), 1u);
}

TEST_F(DocumentFileTest, TheSavePanelStartsInTheDocumentsFolder) {
  write(path("note.md"), "text");
  auto file = openDocument(path("note.md"));
  ASSERT_TRUE(file);
  file->runSavePanel();
  ASSERT_EQ(prompts.suggested.size(), 1u);
  // Compared in canonical form, since the sandbox may be reached through a symbolic link.
  EXPECT_EQ(prompts.suggested[0], nv::platform::paths::canonical(path("note.md")));
}

TEST_F(DocumentFileTest, InvalidBytesWrittenIntoAnOpenNoteKeepItsText) {
  write(path("note.md"), "clean");
  auto file = openDocument(path("note.md"));
  ASSERT_TRUE(file);
  writeFromChild(path("note.md"), QByteArray("\xFF"));
  // Asks for the look at the disk directly, so the test need not depend on when the watcher
  // reports.
  file->checkDisk();
  ASSERT_TRUE(testwait::until([&] { return file->state().kind == DocumentFileState::Kind::changedOnDisk; }));
  EXPECT_EQ(file->state().detail, QStringLiteral("The file isn’t valid UTF-8."));
  EXPECT_EQ(file->text(), QStringLiteral("clean"));
  testwait::run(500);
  // Bytes that cannot be read as text are still the other program's, so they stay until the alert
  // is answered.
  EXPECT_EQ(read(path("note.md")), QByteArray("\xFF"));
  ASSERT_EQ(prompts.alerts.size(), 1u);
  prompts.answer(QStringLiteral("Keep My Version"));
  ASSERT_TRUE(testwait::until([&] { return read(path("note.md")) == QByteArray("clean"); }));
}

TEST_F(DocumentFileTest, DeletedNoteIsWrittenAgainAndARenameIsFollowed) {
  write(path("gone.md"), "kept");
  auto gone = openDocument(path("gone.md"));
  ASSERT_TRUE(gone);
  QFile::remove(path("gone.md"));
  ASSERT_TRUE(testwait::until([&] { return gone->state().kind == DocumentFileState::Kind::missing; }));
  // The document had no edits, but with the file gone its text exists only in memory, so it counts
  // as edited until it is written again.
  EXPECT_TRUE(gone->isEdited());
  EXPECT_EQ(gone->text(), QStringLiteral("kept"));
  ASSERT_EQ(prompts.alerts.size(), 1u);
  EXPECT_EQ(prompts.alerts[0].alert.message,
            QStringLiteral("“gone.md” can’t be found on disk. Your text is still here; saving writes it again."));
  EXPECT_TRUE(saveAndWait(*gone));
  EXPECT_EQ(read(path("gone.md")), QByteArray("kept"));
  EXPECT_EQ(gone->state().kind, DocumentFileState::Kind::normal);

  write(path("old.md"), "text");
  auto moved = openDocument(path("old.md"));
  ASSERT_TRUE(moved);
  ASSERT_TRUE(QFile::rename(path("old.md"), path("new.md")));
  // The document has to learn of the new name before the edit; a save to the old one would bring
  // back a file the user had renamed.
  ASSERT_TRUE(testwait::until([&] { return moved->fileURL() == nv::platform::paths::canonical(path("new.md")); }));
  moved->setText(QStringLiteral("edited"));
  EXPECT_TRUE(saveAndWait(*moved));
  EXPECT_EQ(read(path("new.md")), QByteArray("edited"));
  EXPECT_FALSE(QFile::exists(path("old.md")));
  // Still the one alert from the deleted note: following a rename asks nothing.
  EXPECT_EQ(prompts.alerts.size(), 1u);
}

TEST_F(DocumentFileTest, AVanishedFolderFailsTheSaveAndOffersSaveAs) {
  QDir().mkpath(path("folder"));
  write(path("folder/note.md"), "text");
  auto file = openDocument(path("folder/note.md"));
  ASSERT_TRUE(file);
  ASSERT_TRUE(QDir(path("folder")).removeRecursively());
  file->checkDisk();
  // Checked with no wait in between: checkDisk has set the state by the time it returns.
  ASSERT_EQ(file->state().kind, DocumentFileState::Kind::missing);
  EXPECT_FALSE(saveAndWait(*file));
  // The first alert told of the missing file, the second belongs to the failed save.
  ASSERT_EQ(prompts.alerts.size(), 2u);
  EXPECT_EQ(prompts.alerts[1].alert.buttons.first(), QStringLiteral("Save As…"));
  // The panel's answer has to be in place before the button is pressed, because the button opens
  // the panel.
  prompts.panelAnswer = path("rescued.md");
  prompts.answer(QStringLiteral("Save As…"));
  ASSERT_TRUE(testwait::until([&] { return !file->isEdited(); }));
  EXPECT_EQ(read(path("rescued.md")), QByteArray("text"));
}

TEST_F(DocumentFileTest, ReadOnlyFileSystemKeepsTheEditsAndSaveAsWritesElsewhere) {
  write(path("note.md"), "original");
  auto file = openDocument(path("note.md"));
  ASSERT_TRUE(file);
  int writes = 0;
  // Refuses the note alone, as a read-only file system would, and passes other targets on to the
  // real write, so that Save As can succeed. The refusal leaves the disk untouched, and `writes`
  // counts refusals only.
  file->setWriter([&](const QString& target, QByteArrayView bytes) -> nv::platform::FileResult<void> {
    if (target == nv::platform::paths::canonical(path("note.md"))) {
      ++writes;
      return nv::platform::FileError::posix(EROFS, target);
    }
    return nv::platform::writeAtomically(target, bytes);
  });
  file->setAutosaveDelay(100);
  file->setText(QStringLiteral("edited"));
  ASSERT_TRUE(testwait::until([&] { return file->state().kind == DocumentFileState::Kind::notWritable; }));
  file->setText(QStringLiteral("edited more"));
  // Four times the autosave delay. The second edit would have set off another attempt if the
  // refused document still tried.
  testwait::run(400);
  EXPECT_EQ(writes, 1);  // no retry loop
  // Said by the window's notice, not by an alert that would take the keys typed next.
  EXPECT_TRUE(prompts.alerts.empty());
  EXPECT_EQ(file->refusal(), QStringLiteral("You don’t have permission to save “note.md”."));
  EXPECT_TRUE(file->isEdited());

  prompts.panelAnswer = path("copy.md");
  file->runSavePanel();
  ASSERT_TRUE(testwait::until([&] { return QFile::exists(path("copy.md")); }));
  EXPECT_EQ(read(path("copy.md")), QByteArray("edited more"));
  EXPECT_EQ(read(path("note.md")), QByteArray("original"));
  // After Save As the document belongs to the copy: it is no longer edited, bears the new name and
  // drops the refusal, which was about the old file.
  ASSERT_TRUE(testwait::until([&] { return !file->isEdited(); }));
  EXPECT_EQ(file->displayName(), QStringLiteral("copy.md"));
  EXPECT_TRUE(file->refusal().isEmpty());
}

TEST_F(DocumentFileTest, AnEditDuringASaveIsSavedAfterIt) {
  write(path("note.md"), "a");
  auto file = openDocument(path("note.md"));
  ASSERT_TRUE(file);
  // Atomic because the writer waits away from the test's thread, which must go on to make the
  // second edit and then release it.
  std::atomic<bool> release = false;
  std::atomic<int> writes = 0;
  file->setWriter([&](const QString& target, QByteArrayView bytes) {
    ++writes;
    while (!release) QThread::msleep(1);
    return nv::platform::writeAtomically(target, bytes);
  });
  file->setText(QStringLiteral("b"));
  file->save();
  testwait::run(50);
  EXPECT_TRUE(file->isSaving());
  file->setText(QStringLiteral("c"));
  // The first write, of "b", is still held here. This request does not start a second one beside
  // it; once released, a further write follows with "c", two in all.
  file->save();
  release = true;
  ASSERT_TRUE(testwait::until([&] { return writes == 2 && !file->isSaving(); }));
  // Time for a third write or an alert to turn up, neither of which should.
  testwait::run(300);
  EXPECT_EQ(read(path("note.md")), QByteArray("c"));
  EXPECT_FALSE(file->isEdited());
  EXPECT_EQ(writes, 2);
  EXPECT_TRUE(prompts.alerts.empty());  // our own writes are no outside change
}

TEST_F(DocumentFileTest, ClosingAsksOnlyWhenTextWouldBeLost) {
  DocumentFile empty(&prompts);
  std::optional<bool> closed;
  empty.close([&](bool ok) { closed = ok; });
  // An untitled document without text has nothing to lose, so the answer comes within the call.
  EXPECT_EQ(closed, true);
  EXPECT_TRUE(prompts.alerts.empty());

  DocumentFile untitled(&prompts);
  untitled.setText(QStringLiteral("draft"));
  closed.reset();
  untitled.close([&](bool ok) { closed = ok; });
  ASSERT_EQ(prompts.alerts.size(), 1u);
  EXPECT_EQ(prompts.alerts[0].alert.message,
            QStringLiteral("Do you want to save the changes made to the document “Untitled”?"));
  prompts.answer(QStringLiteral("Don’t Save"));
  EXPECT_EQ(closed, true);
  // Not saving leaves no trace: no file was made for the draft.
  EXPECT_TRUE(QDir(path("")).entryList(QDir::Files).isEmpty());

  write(path("note.md"), "a");
  auto file = openDocument(path("note.md"));
  file->setText(QStringLiteral("b"));
  closed.reset();
  // A document that has a file is saved on closing without a question, so the answer comes only
  // after the write and has to be waited for.
  file->close([&](bool ok) { closed = ok; });
  ASSERT_TRUE(testwait::until([&] { return closed.has_value(); }));
  EXPECT_EQ(closed, true);
  EXPECT_EQ(read(path("note.md")), QByteArray("b"));
}

TEST_F(DocumentFileTest, RevertInstallsTheFile) {
  write(path("note.md"), "saved");
  auto file = openDocument(path("note.md"));
  file->setText(QStringLiteral("changed"));
  // This only asks. The text is replaced after the answer, once the file has been read.
  file->revertToSaved();
  ASSERT_EQ(prompts.alerts.size(), 1u);
  EXPECT_EQ(prompts.alerts[0].alert.message, QStringLiteral("Revert to the last saved version of “note.md”?"));
  prompts.answer(QStringLiteral("Revert"));
  ASSERT_TRUE(testwait::until([&] { return file->text() == QStringLiteral("saved"); }));
  EXPECT_FALSE(file->isEdited());
}

// Handed over to another document, the file gives up its edits, writes,
// reads and asks nothing, and only tells of outside changes; its revert
// reads through the other document. Taken back, it saves as before.
TEST_F(DocumentFileTest, AHandedOverFileOnlyTellsOfChangesUntilTakenBack) {
  write(path("note.md"), "saved");
  auto file = openDocument(path("note.md"));
  ASSERT_TRUE(file);
  // So short that an autosave still pending after the handover would land well within the waits
  // below.
  file->setAutosaveDelay(10);
  int told = 0;
  QObject::connect(file.get(), &DocumentFile::diskChangedWhileHandedOver, [&] { ++told; });
  file->setText(QStringLiteral("typed"));
  // The edits leave with the returned text, so whoever takes it is the one to save it.
  EXPECT_EQ(file->handOver(), QStringLiteral("typed"));
  EXPECT_FALSE(file->isEdited());
  // Reports success though nothing is written: the file has no edits of its own left to save.
  EXPECT_TRUE(saveAndWait(*file));
  writeFromChild(path("note.md"), "theirs");
  EXPECT_TRUE(testwait::until([&] { return told > 0; }));
  testwait::run(200);
  EXPECT_EQ(read(path("note.md")), QByteArray("theirs"));
  EXPECT_EQ(file->text(), QStringLiteral("typed"));
  EXPECT_TRUE(prompts.alerts.empty());

  int reread = 0;
  // The second argument is run in place of reading the file here. It is called once after the
  // answer, and this document's text stays as it is.
  file->revertToSaved({}, [&] { return ++reread > 0; });
  ASSERT_EQ(prompts.alerts.size(), 1u);
  prompts.answer(QStringLiteral("Revert"));
  EXPECT_EQ(reread, 1);
  EXPECT_EQ(file->text(), QStringLiteral("typed"));

  // Given the text now on disk, the document starts from the file as it stands. The edit after it
  // is therefore saved as usual and not met by an alert about an outside change.
  file->takeBack(QStringLiteral("theirs"));
  file->setText(QStringLiteral("theirs, then mine"));
  EXPECT_TRUE(testwait::until([&] { return read(path("note.md")) == "theirs, then mine"; }));
  EXPECT_EQ(prompts.alerts.size(), 1u);
}

}  // namespace

namespace {

class DocumentSaveKillTest : public nv::testing::FileSandbox {};

TEST_F(DocumentSaveKillTest, AKilledSaveLeavesOneWholeVersion) {
  const QByteArray original("original text\n");
  write(path("note.md"), original);
  // Two megabytes make a write long enough for a kill to fall inside it. Each version is one
  // repeated letter, so a cut or mixed file equals none of the allowed contents.
  const QByteArray allA(2 * 1024 * 1024, 'A');
  const QByteArray allB(2 * 1024 * 1024, 'B');
  // A fixed seed gives the same row of pauses on each run of the test; where a kill lands still
  // depends on the machine.
  std::srand(104);
  int replaced = 0;
  for (int run = 0; run < 100; ++run) {
    QProcess loop;
    loop.start(QStringLiteral(NORVEL_SAVE_LOOP), {path("note.md")});
    ASSERT_TRUE(loop.waitForStarted());
    // Waits for the first sign of life, so the kill does not hit a process that has yet to begin.
    ASSERT_TRUE(loop.waitForReadyRead(10000));
    // Every other run waits for a finished save first, so some kills land
    // after the note was replaced however slow the machine is.
    if (run % 2) {
      QByteArray said = loop.readAll();
      while (!said.contains("saved") && loop.waitForReadyRead(10000)) said += loop.readAll();
      ASSERT_TRUE(said.contains("saved")) << "run " << run;
    }
    // From 0 to 40 ms, to spread the kills over the stages of a save. SIGKILL cannot be caught, so
    // the process has no chance to tidy up.
    QThread::msleep(std::rand() % 41);
    ::kill(pid_t(loop.processId()), SIGKILL);
    // The process has to be gone before the note is read, or it might still be writing.
    loop.waitForFinished();
    const QByteArray bytes = read(path("note.md"));
    ASSERT_TRUE(bytes == original || bytes == allA || bytes == allB)
        << "run " << run << ", " << bytes.size() << " bytes";
    // The original is written once, before the loop. After the first replacement every later run
    // counts too, so this is not the number of kills that hit a save.
    if (bytes != original) ++replaced;
  }
  EXPECT_GT(replaced, 0);  // the kills did land among the writes
  // Stale temporary files may remain beside it; the note still opens whole.
  QString error;
  std::unique_ptr<DocumentFile> reopened;
  bool done = false;
  DocumentFile::open(path("note.md"), nullptr, [&](std::unique_ptr<DocumentFile> file, auto) {
    reopened = std::move(file);
    done = true;
  });
  ASSERT_TRUE(testwait::until([&] { return done; }));
  ASSERT_TRUE(reopened);
  // The reopened text goes back to bytes so that it can be held against the same three versions.
  const QByteArray bytes = nv::MarkdownFile::encode(reopened->text());
  EXPECT_TRUE(bytes == original || bytes == allA || bytes == allB);
}

}  // namespace

namespace {

// A file that cannot be opened gives a marker and not empty bytes, so it is not mistaken for an
// empty file. It stands outside the fixture because the scenario also runs without one.
QByteArray readOnlyScenarioRead(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The read-only scenario itself: run by a user who may read the note at
// NORVEL_READONLY_NOTE but not write it or its folder, and may write the
// folder at NORVEL_READONLY_OUT.
void runReadOnlyNoteScenario() {
  // The paths come through the environment, so the same scenario works within this process and in
  // a child running as another user.
  const QString note = qEnvironmentVariable("NORVEL_READONLY_NOTE");
  const QString copy = qEnvironmentVariable("NORVEL_READONLY_OUT") + QStringLiteral("/copy.md");
  const QByteArray before = readOnlyScenarioRead(note);
  ScriptedDocumentPrompts prompts;
  std::unique_ptr<DocumentFile> file;
  DocumentFile::open(note, &prompts, [&](std::unique_ptr<DocumentFile> opened, auto) { file = std::move(opened); });
  ASSERT_TRUE(testwait::until([&] { return file != nullptr; }));
  // Known from opening alone, before anything was typed or tried.
  EXPECT_EQ(file->state().kind, DocumentFileState::Kind::notWritable);
  file->setAutosaveDelay(50);
  file->setText(QStringLiteral("my edit"));
  testwait::run(300);
  // Autosave writes nothing; the window's notice says why, no alert.
  EXPECT_TRUE(prompts.alerts.empty());
  EXPECT_EQ(file->refusal(), QStringLiteral("You don’t have permission to save “note.md”."));
  std::optional<bool> saved;
  file->save([&](bool ok) { saved = ok; });
  // A save the user asks for is answered by an alert within the call, while the autosave before it
  // left only the refusal.
  ASSERT_EQ(prompts.alerts.size(), 1u);
  EXPECT_EQ(prompts.alerts[0].alert.message, QStringLiteral("You don’t have permission to save “note.md”."));
  EXPECT_EQ(prompts.alerts[0].alert.buttons, (QStringList{QStringLiteral("Save As…"), QStringLiteral("Cancel")}));
  EXPECT_EQ(file->text(), QStringLiteral("my edit"));
  prompts.panelAnswer = copy;
  prompts.answer(QStringLiteral("Save As…"));
  // The first save is still unanswered while its alert is open. Save As settles it, so its
  // callback reports true although the note was not written.
  ASSERT_TRUE(testwait::until([&] { return saved.has_value(); }));
  EXPECT_EQ(saved, true);
  EXPECT_EQ(readOnlyScenarioRead(copy), QByteArray("my edit"));
  EXPECT_EQ(readOnlyScenarioRead(note), before);
  EXPECT_EQ(prompts.alerts.size(), 1u);
}

// The way in for the child process. In an ordinary run the variable is not set and the test is
// skipped.
TEST(DocumentFileReadOnlyNote, RunsAsTheUserWhoCannotWrite) {
  if (!qEnvironmentVariableIsSet("NORVEL_READONLY_NOTE"))
    GTEST_SKIP() << "started by ReadOnlyNoteOpensAndSavesElsewhere";
  runReadOnlyNoteScenario();
}

// True when a user who is neither owner nor in the group may read `file`
// and pass through every folder above it.
bool othersMayRead(const QString& file) {
  struct stat st {};
  if (::stat(QFile::encodeName(file).constData(), &st) != 0 || (st.st_mode & S_IROTH) == 0) return false;
  for (QString folder = QFileInfo(file).path();; folder = QFileInfo(folder).path()) {
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) return false;
    if (folder == QStringLiteral("/")) return true;
  }
}

// The shared libraries this program loaded from files.
QStringList loadedLibraries() {
  QStringList files;
  ::dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        // The program itself is listed under an empty name and the kernel's own object without a
        // path; neither is a file to copy.
        if (info->dlpi_name && info->dlpi_name[0] == '/')
          static_cast<QStringList*>(data)->append(QFile::decodeName(info->dlpi_name));
        // Anything but zero would end the listing early.
        return 0;
      },
      &files);
  return files;
}

// This test program as another user can run it: itself when that user can
// read it and every library it loaded, else with what it cannot read
// (a checkout in a home folder closed to others) copied into `folder`, which
// then leads the library search path.
struct ReadOnlyChildProgram {
  // Usable only while `failure` is empty; the function below may return with the other fields half
  // filled.
  QByteArray executable;
  QByteArray libraryPath;  // empty: as the program was linked
  QString failure;
};

ReadOnlyChildProgram readOnlyChildProgram(const QString& folder) {
  ReadOnlyChildProgram program;
  // The link in /proc leads to the running program however it was started.
  const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  program.executable = QFile::encodeName(self);
  QDir().mkpath(folder);
  ::chmod(QFile::encodeName(folder).constData(), 0755);
  const auto copy = [&](const QString& file) {
    const QString target = folder + u'/' + QFileInfo(file).fileName();
    // QFile::copy does not overwrite, so two libraries with the same file name from different
    // folders would end here as a failure and not replace each other.
    if (!QFile::copy(file, target)) {
      program.failure = QStringLiteral("cannot copy %1 where another user can run it").arg(file);
      return QString();
    }
    ::chmod(QFile::encodeName(target).constData(), 0755);
    return target;
  };
  for (const QString& library : loadedLibraries()) {
    // What the other user can already read stays where it is and is found as it was linked; only
    // the rest is copied.
    if (othersMayRead(library)) continue;
    if (copy(library).isEmpty()) return program;
    program.libraryPath = QFile::encodeName(folder);
  }
  if (!othersMayRead(self)) {
    const QString copied = copy(self);
    if (copied.isEmpty()) return program;
    program.executable = QFile::encodeName(copied);
  }
  // A copy is no use if a folder above it is closed to others, so the whole path of the chosen
  // program is checked once more.
  if (!othersMayRead(QFile::decodeName(program.executable)))
    program.failure = QStringLiteral("%1 cannot be read by another user").arg(folder);
  return program;
}

class DocumentFileReadOnlyTest : public nv::testing::FileSandbox {};

TEST_F(DocumentFileReadOnlyTest, ReadOnlyNoteOpensAndSavesElsewhere) {
  QDir().mkpath(path("locked"));
  QDir().mkpath(path("out"));
  write(path("locked/note.md"), "theirs");
  // An ordinary user is bound by the modes, so taking away the write bits is enough and no second
  // process is needed. The folder loses its own too, since a file can be replaced through its
  // folder alone.
  if (::geteuid() != 0) {
    ::chmod(QFile::encodeName(path("locked/note.md")).constData(), 0444);
    ::chmod(QFile::encodeName(path("locked")).constData(), 0555);
    qputenv("NORVEL_READONLY_NOTE", QFile::encodeName(path("locked/note.md")));
    qputenv("NORVEL_READONLY_OUT", QFile::encodeName(path("out")));
    runReadOnlyNoteScenario();
    // Unset so that the child's entry test still skips if it comes later in this process. The
    // folder is then made writable again, because its entries could not be removed otherwise.
    qunsetenv("NORVEL_READONLY_NOTE");
    qunsetenv("NORVEL_READONLY_OUT");
    ::chmod(QFile::encodeName(path("locked")).constData(), 0755);
    return;
  }
  // Root ignores modes: the scenario runs in a child that is nobody.
  const uid_t nobody = 65534;
  // The sandbox's folders open to others; the folders above it must be already.
  const QString sandbox = QFileInfo(QFileInfo(path("x")).path()).path();
  // Climbs from the locked folder to the root. All these folders lie on one line, so the length of
  // a path tells whether it is still within the sandbox: those are opened, shorter ones only
  // examined, as they are not the test's to change.
  for (QString folder = path("locked");; folder = QFileInfo(folder).path()) {
    struct stat st {};
    ::stat(QFile::encodeName(folder).constData(), &st);
    if (folder.size() >= sandbox.size()) {
      ::chmod(QFile::encodeName(folder).constData(), (st.st_mode & 07777) | 0055);
    } else if ((st.st_mode & 0001) == 0) {
      GTEST_SKIP() << folder.toStdString() << " is closed to other users";
    }
    if (folder == QStringLiteral("/")) break;
  }
  // The one place the other user may write. The locked folder stays root's, and the bits added
  // above give others read and passage but no writing.
  ASSERT_EQ(::chown(QFile::encodeName(path("out")).constData(), nobody, nobody), 0);
  // A runtime folder has to belong to its user and be closed to others, so the child cannot share
  // this process's.
  const QString runtime = path("nobody-runtime");
  QDir().mkpath(runtime);
  ::chmod(QFile::encodeName(runtime).constData(), 0700);
  ASSERT_EQ(::chown(QFile::encodeName(runtime).constData(), nobody, nobody), 0);
  const ReadOnlyChildProgram program = readOnlyChildProgram(path("program"));
  if (!program.failure.isEmpty()) GTEST_SKIP() << program.failure.toStdString();
  // Turned into bytes before the fork, so that the child need not build strings between fork and
  // exec.
  const QByteArray note = QFile::encodeName(path("locked/note.md"));
  const QByteArray out = QFile::encodeName(path("out"));
  const QByteArray runtimeBytes = QFile::encodeName(runtime);
  const pid_t child = ::fork();
  // The groups go first and the user last, since a process that has given up root may no longer
  // change its groups. Each failure ends in _exit, which skips the clean-up and test reports that
  // belong to the parent.
  if (child == 0) {
    // Only async-signal-safe calls until exec.
    if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(3);
    ::setenv("NORVEL_READONLY_NOTE", note.constData(), 1);
    ::setenv("NORVEL_READONLY_OUT", out.constData(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtimeBytes.constData(), 1);
    ::setenv("HOME", out.constData(), 1);
    if (!program.libraryPath.isEmpty()) ::setenv("LD_LIBRARY_PATH", program.libraryPath.constData(), 1);
    // The working folder may be one that nobody cannot enter.
    if (::chdir(out.constData()) != 0) ::_exit(5);
    // The filter picks the one test that runs the scenario. The environment set above passes
    // through execv to it.
    const char* arguments[] = {"AppTests", "--gtest_filter=DocumentFileReadOnlyNote.*", nullptr};
    ::execv(program.executable.constData(), const_cast<char* const*>(arguments));
    ::_exit(4);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child ended by a signal has no exit status, so this comes before the status is read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: could not become nobody, 4: could not start "
                                    << program.executable.constData() << ", 127: a library could not be loaded";
  // A skipped test also ends with status 0, so the files are the proof: the copy exists only if
  // the scenario ran, and the note must be as it was.
  EXPECT_EQ(read(path("locked/note.md")), QByteArray("theirs"));
  EXPECT_EQ(read(path("out/copy.md")), QByteArray("my edit"));
}

}  // namespace
