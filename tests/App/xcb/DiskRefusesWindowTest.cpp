// SPDX-License-Identifier: GPL-3.0-or-later
// The built program on a note whose folder stops taking writes: a read-only
// mount, a full 64 KiB tmpfs. The disk banner names the error, the save is
// tried again until the disk takes it, and quitting or a signal leaves the
// text that could not be saved in a recovery copy that the next start
// offers. A note opened as a file (a document window) says at once that
// its folder refuses it, never stops a close or a quit, and leaves no cut-off
// copy beside itself. Mounting needs root; without it the cases are skipped.
#include <csignal>

#include "tests/App/NoteFolderWindow.h"

namespace nv {
namespace {

using testing::noteFolderRead;
using testing::noteFolderRun;
using testing::noteFolderScreenshot;
using testing::noteFolderWrite;
using testing::RunningNorvel;

class DiskRefusesTest : public testing::NoteFolderWindowTest {
 protected:
  void TearDown() override {
    norvel_.reset();
    for (const QString& mount : mounts_) noteFolderRun(QStringLiteral("umount"), {QStringLiteral("-l"), mount});
  }

  // The note's folder as a mount of its own: a bind mount of itself, or a
  // tmpfs of `size` holding the note.
  void mountFolder(const QString& size = {}) {
    const bool mounted = size.isEmpty()
                             ? noteFolderRun(QStringLiteral("mount"), {QStringLiteral("--bind"), folder_, folder_})
                             : noteFolderRun(QStringLiteral("mount"),
                                             {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                              QStringLiteral("size=") + size, QStringLiteral("tmpfs"), folder_});
    if (!mounted) GTEST_SKIP() << "mount is not permitted here (needs root)";
    mounts_.append(folder_);
    ASSERT_TRUE(noteFolderWrite(note(), initialNote));
  }
  void setReadOnly(bool readOnly) {
    ASSERT_TRUE(
        noteFolderRun(QStringLiteral("mount"),
                      {QStringLiteral("-o"),
                       readOnly ? QStringLiteral("remount,bind,ro") : QStringLiteral("remount,bind,rw"), folder_}));
  }
  // Fills the tmpfs to the last block.
  void fillDisk() {
    QFile filler(file(QStringLiteral(".filler")));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Append));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    const QByteArray byte(1, 'x');
    while (filler.write(byte) == 1 && filler.flush()) {
    }
  }

  // The copy of a later start: a new home holding the copies, started on an
  // empty folder; the offer's "Open" shows the copy in a window of its own.
  void expectOfferAtTheNextStart() {
    const QString copies = recovered(QString());
    const QString home = freshHome();
    ASSERT_TRUE(QDir().mkpath(recovered(QString())));
    for (const QString& name : QDir(copies).entryList(QDir::Files))
      ASSERT_TRUE(QFile::copy(copies + name, recovered(name)));
    const QString empty = QDir(home).filePath(QStringLiteral("Empty"));
    ASSERT_TRUE(QDir().mkpath(empty));
    norvel_ = std::make_unique<RunningNorvel>(*RunningNorvel::program(), home);
    ASSERT_TRUE(norvel_->start({empty}));
    ASSERT_TRUE(norvel_->waitForWindow(QStringLiteral("Empty")));
    ASSERT_TRUE(norvel_->waitForWindow(QStringLiteral("Norvel"), 20000)) << "no offer of the recovered text";
    testwait::run(500);
    noteFolderScreenshot(QStringLiteral("disk-refuses-offer"));
    ASSERT_TRUE(norvel_->key(QStringLiteral("Return")));
    EXPECT_TRUE(norvel_->waitForWindow(QStringLiteral("Notes"), 20000)) << "Open showed no copy";
    norvel_->kill();
  }

  // The note opened as a file, in a window of its own.
  void openDocument() {
    norvel_ = std::make_unique<RunningNorvel>(*RunningNorvel::program(), freshHome());
    ASSERT_TRUE(norvel_->start({note()}));
    ASSERT_TRUE(norvel_->waitForWindow(QStringLiteral("Notes")));
    testwait::run(600);
    ASSERT_TRUE(norvel_->clickInWindow(500, 300));
    ASSERT_TRUE(norvel_->key(QStringLiteral("ctrl+End")));
  }
  // Whether an alert of its own shows beside the window within `timeoutMs`.
  bool alertShows(int timeoutMs) const {
    return testwait::until([&] { return norvel_->visibleWindows() >= 2; }, timeoutMs);
  }
  QStringList folderEntries() const {
    return QDir(folder_).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }

  QStringList mounts_;
};

// The folder turns read-only while the note is open: typing shows the disk
// banner, the note stays as it was, and SIGTERM keeps the typing in the
// recovery copy, which the next start offers.
TEST_F(DiskRefusesTest, ReadOnlyFolderKeepsTheTypingInARecoveryCopy) {
  mountFolder();
  openWorkspace();
  setReadOnly(true);
  ASSERT_TRUE(norvel_->type(QStringLiteral("typed while read-only")));
  testwait::run(2500);
  noteFolderScreenshot(QStringLiteral("disk-refuses-read-only"));
  ASSERT_TRUE(norvel_->signalAndWait(SIGTERM, 8000)) << "the process ends";
  EXPECT_TRUE(norvel_->exitedCleanly());
  EXPECT_EQ(noteFolderRead(note()), QByteArray(initialNote));
  EXPECT_EQ(noteFolderRead(recovered(QStringLiteral("Notes.md"))), QByteArray(initialNote) + "typed while read-only");
  setReadOnly(false);
  expectOfferAtTheNextStart();
}

// A full disk: the banner shows, the save goes through by itself once there
// is room, and Ctrl+Q on a full disk again quits with the rest in the
// recovery copy.
TEST_F(DiskRefusesTest, FullDiskRetriesAndQuitKeepsTheRest) {
  mountFolder(QStringLiteral("64k"));
  openWorkspace();
  fillDisk();
  ASSERT_TRUE(norvel_->type(QStringLiteral("first burst")));
  testwait::run(2500);
  noteFolderScreenshot(QStringLiteral("disk-refuses-full"));
  EXPECT_EQ(noteFolderRead(note()), QByteArray(initialNote));
  ASSERT_TRUE(QFile::remove(file(QStringLiteral(".filler"))));
  EXPECT_TRUE(testwait::until([&] { return noteFolderRead(note()) == QByteArray(initialNote) + "first burst"; }, 6000))
      << "the refused save was not tried again: " << noteFolderRead(note()).toStdString();
  fillDisk();
  ASSERT_TRUE(norvel_->type(QStringLiteral(" and a second")));
  testwait::run(1500);
  ASSERT_TRUE(norvel_->key(QStringLiteral("ctrl+q")));
  ASSERT_TRUE(norvel_->waitForExit(10000)) << "Ctrl+Q quits";
  EXPECT_TRUE(norvel_->exitedCleanly());
  EXPECT_EQ(noteFolderRead(note()), QByteArray(initialNote) + "first burst");
  EXPECT_EQ(noteFolderRead(recovered(QStringLiteral("Notes.md"))),
            QByteArray(initialNote) + "first burst and a second");
}

// A document window on a read-only mount: the first key shows the notice
// that the disk refuses the note (no alert, which would take the keys typed
// next); Ctrl+W offers the recovery copy (the default) beside Save As…, and
// Ctrl+Q quits at once, keeping the text in a recovery copy.
TEST_F(DiskRefusesTest, DocumentWindowOnAReadOnlyMountNeverStopsAClose) {
  for (const bool quits : {true, false}) {
    SCOPED_TRACE(quits ? "Ctrl+Q" : "Ctrl+W");
    if (mounts_.isEmpty()) {
      mountFolder();
      if (IsSkipped()) return;
    }
    setReadOnly(true);
    openDocument();
    ASSERT_TRUE(norvel_->type(QStringLiteral("typed")));
    testwait::run(1500);
    EXPECT_FALSE(alertShows(0)) << "an alert over the typing";
    noteFolderScreenshot(quits ? QStringLiteral("document-read-only") : QStringLiteral("document-read-only-close"));
    ASSERT_TRUE(norvel_->type(QStringLiteral(" more")));
    ASSERT_TRUE(norvel_->waitForInput());
    if (quits) {
      ASSERT_TRUE(norvel_->key(QStringLiteral("ctrl+q")));
    } else {
      ASSERT_TRUE(norvel_->key(QStringLiteral("ctrl+w")));
      ASSERT_TRUE(alertShows(5000)) << "closing asks where the text goes";
      testwait::run(300);
      noteFolderScreenshot(QStringLiteral("document-read-only-close-alert"));
      // To the alert, which has the keyboard.
      ASSERT_TRUE(RunningNorvel::xdotool({QStringLiteral("key"), QStringLiteral("Return")}));  // Keep a Copy and Close
    }
    ASSERT_TRUE(norvel_->waitForExit(10000)) << "the program goes on ending";
    EXPECT_EQ(noteFolderRead(note()), QByteArray(initialNote));
    EXPECT_EQ(noteFolderRead(recovered(QStringLiteral("Notes.md"))), QByteArray(initialNote) + "typed more");
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("Notes.md")});
  }
}

// A document window on a full disk, ended by SIGTERM: no cut-off copy
// beside the note, the whole text in the recovery copy.
TEST_F(DiskRefusesTest, DocumentWindowOnAFullDiskLeavesNoPartialCopy) {
  mountFolder(QStringLiteral("64k"));
  if (IsSkipped()) return;
  QByteArray text = QByteArray(initialNote);
  while (text.size() < 40000) text += "A line of the long note, one of many.\n";
  ASSERT_TRUE(noteFolderWrite(note(), text));
  openDocument();
  ASSERT_TRUE(norvel_->type(QStringLiteral("end")));
  testwait::run(2500);
  EXPECT_FALSE(alertShows(0)) << "an alert over the typing";
  noteFolderScreenshot(QStringLiteral("document-full-disk"));
  ASSERT_TRUE(norvel_->signalAndWait(SIGTERM, 10000)) << "the process ends";
  EXPECT_EQ(noteFolderRead(note()), text);
  EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("Notes.md")}) << "a stray or partial file beside the note";
  EXPECT_EQ(noteFolderRead(recovered(QStringLiteral("Notes.md"))), text + "end");
}

}  // namespace
}  // namespace nv
