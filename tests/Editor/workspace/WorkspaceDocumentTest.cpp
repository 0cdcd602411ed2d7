// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QUrl>
#include <atomic>
#include <cerrno>
#include <thread>

#include "Editor/workspace/WorkspaceDocument.h"
#include "Platform/files/FileManager.h"
#include "Platform/files/FileWriting.h"
#include "Platform/files/RecoveryCopy.h"
#include "Platform/runtime/ApplicationIdentifier.h"
#include "Platform/runtime/NotificationCenter.h"
#include "Platform/runtime/UndoManager.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FileSandbox.h"

namespace nv {
namespace {

// Counts the did-change notices of one observed property.
void countChanges(WorkspaceDocument& document, const QString& property, int& count) {
  QObject::connect(&document, &platform::ObservableObject::didChange, [&count, property](const QString& changed) {
    if (changed == property) ++count;
  });
}

using platform::FileErrorCode;
using platform::NotificationCenter;

class WorkspaceDocumentTest : public testing::FileSandbox {
 protected:
  void SetUp() override {
    FileSandbox::SetUp();
    root = path(QStringLiteral("root"));
    ASSERT_TRUE(QDir().mkpath(root));
    note = root + QStringLiteral("/note.md");
    token = NotificationCenter::defaultCenter().addObserver(WorkspaceDocument::didSaveNotification(), nullptr,
                                                            [this](const platform::Notification& n) {
                                                              saves.append(n.value.toUrl());
                                                              EXPECT_TRUE(n.userInfo.isEmpty());
                                                            });
  }
  void TearDown() override {
    NotificationCenter::defaultCenter().removeObserver(token);
    FileSandbox::TearDown();
  }
  std::unique_ptr<WorkspaceDocument> open(const QString& file, const std::optional<CloudWorkspace>& cloud = {}) {
    auto made = WorkspaceDocument::make(file, cloud);
    EXPECT_TRUE(made);
    return made ? std::move(made).value() : nullptr;
  }
  static platform::FileAttributes stat(const QString& file) {
    return platform::FileManager::defaultManager().attributes(file, false).value();
  }
  static bool isFileError(const std::optional<WorkspaceDocument::Error>& e, FileErrorCode code) {
    return e && std::holds_alternative<platform::FileError>(*e) && std::get<platform::FileError>(*e).is(code);
  }

  QString root;
  QString note;
  NotificationCenter::Token token = 0;
  QList<QUrl> saves;
};

TEST_F(WorkspaceDocumentTest, AutosavesOnceAfterABurstAndSeesRewritesThatKeepTheTime) {
  write(note, "old");
  ASSERT_EQ(::chmod(QFile::encodeName(note).constData(), 0640), 0);
  auto document = open(note);
  ASSERT_TRUE(document);
  EXPECT_EQ(document->text(), QStringLiteral("old"));
  EXPECT_EQ(document->textRevision(), 1u);
  document->setSaveDelay(0.05);
  int dirtyChanges = 0;
  countChanges(*document, QStringLiteral("isDirty"), dirtyChanges);
  for (const char* text : {"n", "ne", "new"}) document->setText(QString::fromUtf8(text));
  EXPECT_TRUE(document->isDirty());
  EXPECT_EQ(document->textRevision(), 4u);
  EXPECT_EQ(read(note), QByteArray("old"));
  ASSERT_TRUE(testwait::until([&] { return !saves.isEmpty(); }));
  testwait::run(150);
  EXPECT_EQ(saves, QList<QUrl>{QUrl::fromLocalFile(note)});
  EXPECT_EQ(dirtyChanges, 2);
  EXPECT_FALSE(document->isDirty());
  EXPECT_EQ(read(note), QByteArray("new"));
  EXPECT_EQ(stat(note).permissions, 0640u);
  EXPECT_EQ(document->diskDate(), stat(note).modificationTimeNs);
  EXPECT_FALSE(document->reloadIfChangedOnDisk());

  // Another program rewrites the file and puts the old time back.
  QProcess child;
  child.setWorkingDirectory(root);
  child.start(
      QStringLiteral("sh"),
      {QStringLiteral("-c"),
       QStringLiteral("touch -r note.md stamp && printf 'rewritten text' > note.md && touch -r stamp note.md")});
  ASSERT_TRUE(child.waitForFinished(10000));
  ASSERT_EQ(child.exitCode(), 0);
  ASSERT_EQ(document->diskDate(), stat(note).modificationTimeNs);
  EXPECT_TRUE(document->reloadIfChangedOnDisk());
  EXPECT_EQ(document->text(), QStringLiteral("rewritten text"));
  EXPECT_FALSE(document->reloadIfChangedOnDisk());
}

TEST_F(WorkspaceDocumentTest, TextSetterCountsEveryEditButNotifiesOnlyRealChanges) {
  write(note, "");
  auto document = open(note);
  ASSERT_TRUE(document);
  EXPECT_EQ(document->textRevision(), 0u);
  int textChanges = 0;
  countChanges(*document, QStringLiteral("text"), textChanges);
  int tracked = 0;
  platform::withObservationTracking([&] { (void)document->text(); }, [&] { ++tracked; });
  document->setText(QStringLiteral("caf\u00e9"));
  document->setText(QStringLiteral("cafe\u0301"));  // canonically the same
  document->setText(QStringLiteral("cafe\u0301"));
  EXPECT_EQ(textChanges, 1);
  EXPECT_EQ(tracked, 1);
  EXPECT_EQ(document->textRevision(), 3u);
  EXPECT_TRUE(document->isSaveScheduled());
  ASSERT_TRUE(document->save());
  EXPECT_FALSE(document->isSaveScheduled());
  EXPECT_EQ(read(note), QByteArray("cafe\xcc\x81"));
  EXPECT_EQ(saves.size(), 1);
  // A clean document writes and posts nothing.
  ASSERT_TRUE(document->save());
  EXPECT_EQ(saves.size(), 1);
}

TEST_F(WorkspaceDocumentTest, OpeningFailures) {
  write(note, "bad \xff");
  const auto invalid = WorkspaceDocument::make(note, std::nullopt);
  ASSERT_FALSE(invalid);
  EXPECT_TRUE(std::holds_alternative<MarkdownFileError>(invalid.error()));

  const QString pipe = root + QStringLiteral("/pipe.md");
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  for (const QString& file : {pipe, root + QStringLiteral("/missing.md")}) {
    const auto refused = WorkspaceDocument::make(file, std::nullopt);
    ASSERT_FALSE(refused);
    ASSERT_TRUE(std::holds_alternative<platform::FileError>(refused.error()));
  }
  EXPECT_TRUE(std::get<platform::FileError>(WorkspaceDocument::make(pipe, std::nullopt).error())
                  .is(FileErrorCode::fileReadNoPermission));
}

TEST_F(WorkspaceDocumentTest, FailuresKeepStateAndReloadLeavesDirtyOrVanishedFilesAlone) {
  const QString folder = root + QStringLiteral("/sub");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString file = folder + QStringLiteral("/a.md");
  write(file, "one");
  auto document = open(file);
  ASSERT_TRUE(document);
  const auto date = document->diskDate();

  write(file, "changed elsewhere");
  document->setText(QStringLiteral("mine"));
  EXPECT_FALSE(document->reloadIfChangedOnDisk());
  EXPECT_EQ(document->text(), QStringLiteral("mine"));

  ASSERT_TRUE(QDir(folder).removeRecursively());
  const auto failed = document->save();
  ASSERT_FALSE(failed);
  EXPECT_TRUE(document->isDirty());
  EXPECT_TRUE(document->error());
  EXPECT_FALSE(document->isSaveScheduled());
  EXPECT_TRUE(saves.isEmpty());
  EXPECT_FALSE(document->cloudError());

  // A clean document whose file vanished, or turned to bytes that are not
  // UTF-8, keeps its error and its date.
  ASSERT_TRUE(QDir().mkpath(folder));
  write(file, "one");
  auto clean = open(file);
  ASSERT_TRUE(clean);
  ASSERT_TRUE(QFile::remove(file));
  EXPECT_FALSE(clean->reloadIfChangedOnDisk());
  EXPECT_FALSE(clean->error());
  write(file, "not \xff utf-8, longer");
  const auto before = clean->diskDate();
  EXPECT_FALSE(clean->reloadIfChangedOnDisk());
  EXPECT_FALSE(clean->error());
  EXPECT_EQ(clean->diskDate(), before);
  EXPECT_EQ(clean->text(), QStringLiteral("one"));
  (void)date;
}

TEST_F(WorkspaceDocumentTest, AMovedDocumentSavesAtItsNewPlace) {
  write(note, "text");
  auto document = open(note);
  ASSERT_TRUE(document);
  const QString renamed = root + QStringLiteral("/renamed.md");
  ASSERT_TRUE(QFile::rename(note, renamed));
  int urlChanges = 0;
  countChanges(*document, QStringLiteral("url"), urlChanges);
  document->moved(root + QStringLiteral("/./renamed.md"));
  EXPECT_EQ(document->url(), renamed);
  EXPECT_EQ(urlChanges, 1);
  document->setText(QStringLiteral("moved text"));
  ASSERT_TRUE(document->save());
  EXPECT_EQ(read(renamed), QByteArray("moved text"));
  EXPECT_FALSE(QFile::exists(note));
  EXPECT_EQ(saves, QList<QUrl>{QUrl::fromLocalFile(renamed)});
}

// Another program's version and the unsaved text both stay on disk, one as
// a numbered copy, whichever answer the user gives; nothing is written
// before an answer.
TEST_F(WorkspaceDocumentTest, AnOutsideChangeHoldsUnsavedTextUntilAnAnswer) {
  enum class Answer { keepMine, takeTheirs, keepInCopy };
  struct Case {
    Answer answer;
    QByteArray note, copy;
    QString text;
  };
  const Case cases[] = {
      {Answer::keepMine, "mine", "theirs", QStringLiteral("mine")},
      {Answer::takeTheirs, "theirs", "mine", QStringLiteral("theirs")},
      {Answer::keepInCopy, "theirs", "mine", QStringLiteral("mine")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.answer));
    QFile::remove(root + QStringLiteral("/note 2.md"));
    write(note, "one");
    write(root + QStringLiteral("/note 3.md"), "taken");
    auto document = open(note);
    ASSERT_TRUE(document);
    document->setText(QStringLiteral("mine"));
    write(note, "theirs");
    // Found before the autosave by the watcher's reload, else by the save itself.
    if (c.answer == Answer::keepMine) {
      EXPECT_FALSE(document->reloadIfChangedOnDisk());
    }
    const auto held = document->save();
    ASSERT_FALSE(held);
    ASSERT_TRUE(std::holds_alternative<DiskConflictError>(held.error()));
    EXPECT_EQ(document->diskConflict(), DiskConflict::changedOnDisk);
    EXPECT_EQ(read(note), QByteArray("theirs"));
    document->deferConflict();
    EXPECT_TRUE(document->isConflictDeferred());
    EXPECT_FALSE(document->reloadIfChangedOnDisk()) << "a choice put off stays put off";
    EXPECT_TRUE(document->isConflictDeferred());

    QString copy;
    if (c.answer == Answer::keepMine) {
      const auto kept = document->keepMine();
      ASSERT_TRUE(kept);
      copy = kept.value();
    } else if (c.answer == Answer::takeTheirs) {
      const auto kept = document->takeTheirs();
      ASSERT_TRUE(kept);
      copy = kept.value();
    } else {
      const auto kept = document->keepTextInCopy();
      ASSERT_TRUE(kept && kept.value());
      copy = *kept.value();
    }
    EXPECT_EQ(copy, root + QStringLiteral("/note 2.md"));
    EXPECT_EQ(read(note), c.note);
    EXPECT_EQ(read(copy), c.copy);
    EXPECT_EQ(read(root + QStringLiteral("/note 3.md")), QByteArray("taken"));
    EXPECT_EQ(document->text(), c.text);
    EXPECT_FALSE(document->isDirty());
    if (c.answer != Answer::keepInCopy) {
      EXPECT_EQ(document->diskConflict(), DiskConflict::none);
    }
  }
}

// A note moved by another program is found by its inode and followed; one
// removed is never written again until the user says so.
TEST_F(WorkspaceDocumentTest, AnOutsideMoveIsFollowedAndARemovalHoldsTheText) {
  write(note, "one");
  auto document = open(note);
  ASSERT_TRUE(document);
  document->setText(QStringLiteral("one two"));
  const QString renamed = root + QStringLiteral("/renamed.md");
  ASSERT_TRUE(QFile::rename(note, renamed));
  const std::optional<QString> found = document->movedFileIn({root});
  ASSERT_EQ(found, renamed);
  document->moved(*found);
  ASSERT_TRUE(document->save());
  EXPECT_EQ(read(renamed), QByteArray("one two"));

  document->setText(QStringLiteral("one two three"));
  ASSERT_TRUE(QFile::remove(renamed));
  EXPECT_EQ(document->movedFileIn({root}), std::nullopt);
  document->fileVanished();
  EXPECT_EQ(document->diskConflict(), DiskConflict::missing);
  EXPECT_FALSE(document->save());
  EXPECT_FALSE(QFile::exists(renamed));
  ASSERT_TRUE(document->saveAgain());
  EXPECT_EQ(read(renamed), QByteArray("one two three"));
  EXPECT_EQ(document->diskConflict(), DiskConflict::none);

  // Removed without a conflict raised first, the save itself finds it.
  document->setText(QStringLiteral("four"));
  ASSERT_TRUE(QFile::remove(renamed));
  EXPECT_FALSE(document->save());
  EXPECT_EQ(document->diskConflict(), DiskConflict::missing);
  EXPECT_FALSE(QFile::exists(renamed));
}

TEST_F(WorkspaceDocumentTest, TwoWritersOfOneStoredNoteKeepBothTexts) {
  const CloudWorkspace cloud(root);
  ASSERT_TRUE(cloud.enable());
  write(note, "base");
  auto first = open(note, cloud);
  auto second = open(note, cloud);
  ASSERT_TRUE(first && second);

  first->setText(QStringLiteral("first text"));
  ASSERT_TRUE(first->save());
  second->setText(QStringLiteral("second"));
  ASSERT_TRUE(second->save());
  EXPECT_EQ(read(note), QByteArray("first text"));
  EXPECT_EQ(second->cloudVersions().size(), 2);

  const auto fresh = cloud.load(note);
  ASSERT_TRUE(fresh);
  ASSERT_EQ(fresh.value().versions.size(), 2);
  EXPECT_EQ(fresh.value().versions[0].data, QByteArray("second"));
  EXPECT_EQ(fresh.value().versions[1].data, QByteArray("first text"));
  write(note, "third");
  ASSERT_EQ(cloud.load(note).value().versions.size(), 3);
  EXPECT_EQ(cloud.load(note).value().versions[0].data, QByteArray("third"));

  // The second document goes on showing its own text, one of the versions.
  const quint64 revision = second->textRevision();
  EXPECT_FALSE(second->reloadIfChangedOnDisk());
  EXPECT_EQ(second->text(), QStringLiteral("second"));
  EXPECT_EQ(second->textRevision(), revision);
  EXPECT_EQ(second->cloudVersions().size(), 3);
  EXPECT_FALSE(second->cloudError());

  // The first reloads the file's new bytes; a reload of the same bytes does nothing.
  EXPECT_TRUE(first->reloadIfChangedOnDisk());
  EXPECT_EQ(first->text(), QStringLiteral("third"));
  const quint64 firstRevision = first->textRevision();
  EXPECT_FALSE(first->reloadIfChangedOnDisk());
  EXPECT_EQ(first->textRevision(), firstRevision);

  // A store that turned corrupt is the store's error.
  write(root + QStringLiteral("/.norvel-sync/format"), "other");
  EXPECT_FALSE(first->reloadIfChangedOnDisk());
  EXPECT_TRUE(isFileError(first->cloudError(), FileErrorCode::fileReadCorruptFile));
}

// A write the disk refuses (an injected EROFS, then ENOSPC) leaves the text
// unsaved with the error naming the note, is tried again by itself until the
// disk takes it, and on closing goes to a recovery copy named after the note.
TEST_F(WorkspaceDocumentTest, RefusedSavesAreRetriedAndKeptInARecoveryCopy) {
  write(note, "old");
  auto document = open(note);
  ASSERT_TRUE(document);
  // The autosave's writes run on a thread of their own.
  std::atomic<int> refusals = 0;
  std::atomic<int> refusing = EROFS;
  document->setWriter([&](const QString& path, QByteArrayView bytes,
                          const platform::BeforeReplacing& before) -> platform::FileResult<void> {
    if (refusing) {
      ++refusals;
      return platform::FileError::posix(refusing.load(), path + QStringLiteral(".sb-tmp"));
    }
    return platform::writeAtomically(path, bytes, before);
  });
  document->setText(QStringLiteral("typed"));
  const auto saved = document->save();
  ASSERT_FALSE(saved);
  ASSERT_TRUE(document->saveFailure());
  EXPECT_TRUE(document->saveFailure()->isPosix(EROFS));
  EXPECT_EQ(document->saveFailure()->path, note) << "the message names the note, not the temporary file";
  EXPECT_TRUE(document->saveFailure()->localizedDescription().contains(QStringLiteral("note.md")));
  EXPECT_TRUE(document->isDirty());
  EXPECT_TRUE(document->isSaveScheduled()) << "tried again";
  // Edits meanwhile do not write at every key.
  for (const char* text : {"typed ", "typed m", "typed mo"}) document->setText(QString::fromUtf8(text));
  EXPECT_EQ(refusals, 1);
  refusing = ENOSPC;
  ASSERT_TRUE(
      testwait::until([&] { return document->saveFailure() && document->saveFailure()->isPosix(ENOSPC); }, 5000));
  EXPECT_EQ(refusals, 2);
  refusing = 0;
  ASSERT_TRUE(testwait::until([&] { return !document->isDirty(); }, 5000));
  EXPECT_EQ(read(note), QByteArray("typed mo"));
  EXPECT_FALSE(document->saveFailure());
  EXPECT_FALSE(document->error());

  // Closing while the disk still refuses: the text goes to the recovery copy.
  refusing = EROFS;
  for (int copy = 1; copy <= 2; ++copy) {
    document->setText(QStringLiteral("unsaved %1").arg(copy));
    ASSERT_FALSE(document->save());
    const auto kept = document->keepTextInCopy();
    ASSERT_TRUE(kept);
    const QString expected = dataHome() + QStringLiteral("/%1/Recovered/%2")
                                              .arg(platform::applicationIdentifier(),
                                                   copy == 1 ? QStringLiteral("note.md") : QStringLiteral("note 2.md"));
    EXPECT_EQ(kept.value(), std::optional<QString>(expected));
    EXPECT_EQ(read(expected), QStringLiteral("unsaved %1").arg(copy).toUtf8());
    EXPECT_FALSE(document->isDirty());
  }
  EXPECT_EQ(read(note), QByteArray("typed mo"));
  EXPECT_EQ(platform::recoveryCopies().size(), 2);
}

// Typing that never pauses is saved at least every longestSaveWaitMs.
TEST_F(WorkspaceDocumentTest, ContinuousTypingIsSavedWithoutAPause) {
  write(note, "");
  auto document = open(note);
  ASSERT_TRUE(document);
  QElapsedTimer typing;
  typing.start();
  QString text;
  // A key every 100 ms, each re-arming the one-second delay.
  while (saves.isEmpty() && typing.elapsed() < 6000) {
    text += u'x';
    document->setText(text);
    testwait::run(100);
  }
  ASSERT_FALSE(saves.isEmpty()) << "never saved while typing";
  EXPECT_LT(typing.elapsed(), WorkspaceDocument::longestSaveWaitMs + 1000);
  EXPECT_FALSE(read(note).isEmpty());
}

// Each autosave of a large note encodes and writes all of it: however short
// the delay, two of them start at least longestSaveWaitMs apart.
TEST_F(WorkspaceDocumentTest, ALargeNoteIsAutosavedAtMostEveryLongestWait) {
  write(note, "");
  auto document = open(note);
  ASSERT_TRUE(document);
  document->setSaveDelay(0.01);
  const QString large(WorkspaceDocument::largeNoteUnits, u'x');
  QElapsedTimer typing;
  typing.start();
  document->setText(large + u'a');
  ASSERT_TRUE(testwait::until([&] { return saves.size() == 1; }));
  document->setText(large + u'b');
  ASSERT_TRUE(testwait::until([&] { return saves.size() == 2; }, 10000));
  EXPECT_GE(typing.elapsed(), WorkspaceDocument::longestSaveWaitMs);
  EXPECT_EQ(read(note).right(1), QByteArray("b"));
}

// The autosave writes on a thread of its own: the main thread takes edits
// while the write is held up, the edits made meanwhile stay unsaved until
// the next write, and an explicit save waits for the write on its way.
TEST_F(WorkspaceDocumentTest, AutosaveWritesOffTheMainThreadAndKeepsLaterEdits) {
  write(note, "old");
  auto document = open(note);
  ASSERT_TRUE(document);
  document->setSaveDelay(0.01);
  const std::thread::id mainThread = std::this_thread::get_id();
  std::atomic<int> entered = 0;
  std::atomic<bool> release = false;
  std::atomic<bool> offMain = true;
  document->setWriter([&](const QString& path, QByteArrayView bytes, const platform::BeforeReplacing& before) {
    if (std::this_thread::get_id() == mainThread) offMain = false;
    ++entered;
    while (!release) std::this_thread::yield();
    return platform::writeAtomically(path, bytes, before);
  });
  document->setText(QStringLiteral("first"));
  ASSERT_TRUE(testwait::until([&] { return entered == 1; }));
  EXPECT_TRUE(offMain);
  // Held up on the disk: the main thread goes on.
  document->setText(QStringLiteral("first second"));
  testwait::run(50);
  EXPECT_EQ(entered, 1) << "one write at a time";
  EXPECT_TRUE(document->isSaveScheduled());
  release = true;
  // The watcher reports the write's own change before its landing reaches
  // the main thread (which runs no events meanwhile).
  QElapsedTimer waited;
  waited.start();
  while (read(note) != QByteArray("first") && waited.elapsed() < 10000) testwait::block(1);
  ASSERT_EQ(read(note), QByteArray("first"));
  EXPECT_FALSE(document->reloadIfChangedOnDisk());
  EXPECT_EQ(document->diskConflict(), DiskConflict::none);
  ASSERT_TRUE(testwait::until([&] { return saves.size() == 1; }));
  EXPECT_EQ(document->diskConflict(), DiskConflict::none) << "our own write is no outside change";
  EXPECT_TRUE(document->isDirty()) << "the later edit is not on disk yet";
  ASSERT_TRUE(testwait::until([&] { return !document->isDirty(); }));
  EXPECT_EQ(read(note), QByteArray("first second"));
  EXPECT_EQ(document->diskConflict(), DiskConflict::none);
  EXPECT_TRUE(offMain);

  // An explicit save while the autosave's write is held up waits for it,
  // then writes the latest text itself.
  release = false;
  document->setText(QStringLiteral("third"));
  ASSERT_TRUE(testwait::until([&] { return entered == 3; }));
  document->setText(QStringLiteral("third fourth"));
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    release = true;
  });
  ASSERT_TRUE(document->save());
  releaser.join();
  EXPECT_FALSE(document->isDirty());
  EXPECT_FALSE(document->isSaveScheduled());
  EXPECT_EQ(read(note), QByteArray("third fourth"));
  EXPECT_EQ(document->diskConflict(), DiskConflict::none);
}

// The file's change reported while the autosave's write is on its way is
// judged once the write has landed, against the file that write made, not
// by time: the write's own change passes, another program's write right
// after it is an outside change, kept apart from the unsaved text.
TEST_F(WorkspaceDocumentTest, AWriteRightAfterOurSaveIsAnOutsideChange) {
  for (const bool editedMeanwhile : {false, true}) {
    SCOPED_TRACE(editedMeanwhile);
    write(note, "old");
    auto document = open(note);
    ASSERT_TRUE(document);
    // Our write reaches the disk, and the other program writes, before the
    // write's thread can tell the main thread it has landed.
    std::atomic<bool> written = false;
    std::atomic<bool> release = false;
    document->setWriter([&](const QString& path, QByteArrayView bytes, const platform::BeforeReplacing& before) {
      const auto result = platform::writeAtomically(path, bytes, before);
      written = true;
      while (!release) std::this_thread::yield();
      return result;
    });
    document->setSaveDelay(0.01);
    document->setText(QStringLiteral("ours"));
    ASSERT_TRUE(testwait::until([&] { return written.load(); }));
    ASSERT_EQ(read(note), QByteArray("ours"));
    write(note, "theirs, written right after");
    if (editedMeanwhile) document->setText(QStringLiteral("ours and more"));
    // The watcher's report of both writes comes before the landing.
    EXPECT_FALSE(document->reloadIfChangedOnDisk());
    release = true;
    ASSERT_TRUE(testwait::until([&] { return !saves.isEmpty(); }));
    saves.clear();
    if (editedMeanwhile) {
      EXPECT_EQ(document->diskConflict(), DiskConflict::changedOnDisk);
      EXPECT_EQ(document->text(), QStringLiteral("ours and more"));
      testwait::run(100);
      EXPECT_EQ(read(note), QByteArray("theirs, written right after")) << "nothing written over theirs";
    } else {
      EXPECT_EQ(document->diskConflict(), DiskConflict::none);
      EXPECT_EQ(document->text(), QStringLiteral("theirs, written right after")) << "their version shows";
      EXPECT_FALSE(document->isDirty());
    }
  }
}

// Revert to Saved reads the file in place of the edits, a conflict held
// included; a file that cannot be read leaves the edits and their save.
TEST_F(WorkspaceDocumentTest, RevertToSavedReadsTheFileInPlaceOfTheEdits) {
  struct Case {
    const char* name;
    QByteArray outside;  // written by another program after the edit
    bool removed;
    QString text;
    bool dirty;
  };
  const Case cases[] = {
      {"edited", {}, false, QStringLiteral("saved"), false},
      {"changed elsewhere", "theirs", false, QStringLiteral("theirs"), false},
      {"removed", {}, true, QStringLiteral("mine"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(note, "saved");
    auto document = open(note);
    ASSERT_TRUE(document);
    document->setSaveDelay(3600);
    document->setText(QStringLiteral("mine"));
    if (!c.outside.isEmpty()) {
      write(note, c.outside);
      EXPECT_FALSE(document->reloadIfChangedOnDisk());
      EXPECT_EQ(document->diskConflict(), DiskConflict::changedOnDisk);
    }
    if (c.removed) {
      ASSERT_TRUE(QFile::remove(note));
    }
    EXPECT_EQ(document->revertToSaved().ok(), !c.removed);
    EXPECT_EQ(document->text(), c.text);
    EXPECT_EQ(document->isDirty(), c.dirty);
    EXPECT_EQ(document->isSaveScheduled(), c.dirty);
    if (!c.removed) {
      EXPECT_EQ(document->diskConflict(), DiskConflict::none);
      EXPECT_EQ(read(note), c.text.toUtf8());
    }
  }
  EXPECT_FALSE(QFile::exists(root + QStringLiteral("/note 2.md")));
}

// The adopter hears of each shared document made, once: an editor of the
// file hands over its unsaved text, saved as any edit, and its undo steps.
TEST_F(WorkspaceDocumentTest, ASharedDocumentMadeTakesOverAnotherEditorsTextAndUndoSteps) {
  write(note, "saved");
  int undone = 0;
  platform::UndoManager* handed = nullptr;
  QList<WorkspaceDocument*> told;
  WorkspaceDocument::setAdopter([&](const std::shared_ptr<WorkspaceDocument>& made) {
    told.append(made.get());
    auto undo = std::make_unique<platform::UndoManager>();
    undo->setGroupsByEvent(false);
    undo->registerUndo(nullptr, [&undone] { ++undone; });
    handed = undo.get();
    made->setSaveDelay(0.01);
    made->adoptEdits(QStringLiteral("typed"), std::move(undo));
  });
  auto first = WorkspaceDocument::shared(note, std::nullopt);
  auto second = WorkspaceDocument::shared(note, std::nullopt);
  WorkspaceDocument::setAdopter({});
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first.value(), second.value());
  EXPECT_EQ(told, QList<WorkspaceDocument*>{first.value().get()});

  WorkspaceDocument& document = *first.value();
  EXPECT_EQ(&document.undoManager(), handed);
  EXPECT_EQ(document.text(), QStringLiteral("typed"));
  EXPECT_TRUE(document.isDirty());
  EXPECT_TRUE(testwait::until([&] { return read(note) == "typed"; }));
  document.undoManager().undo();
  EXPECT_EQ(undone, 1);
  // The same text again is no edit.
  const quint64 revision = document.textRevision();
  document.adoptEdits(QStringLiteral("typed"), nullptr);
  EXPECT_EQ(document.textRevision(), revision);
  EXPECT_EQ(&document.undoManager(), handed);
}

// Edits taken over from an editor that had seen another program's version
// and not chosen yet hold a conflict over that version: nothing is saved
// over it until a choice is made, which keeps the other one in a copy.
TEST_F(WorkspaceDocumentTest, EditsHeldBackByAnOutsideChangeAreTakenOverAsAConflict) {
  write(note, "theirs");
  auto made = WorkspaceDocument::make(note, std::nullopt);
  ASSERT_TRUE(made);
  WorkspaceDocument& document = *made.value();
  document.setSaveDelay(0.01);
  document.adoptEdits(QStringLiteral("mine"), nullptr, true);
  EXPECT_EQ(document.text(), QStringLiteral("mine"));
  EXPECT_TRUE(document.isDirty());
  EXPECT_EQ(document.diskConflict(), DiskConflict::changedOnDisk);
  EXPECT_FALSE(document.isSaveScheduled());
  EXPECT_FALSE(document.save());
  testwait::run(50);
  EXPECT_EQ(read(note), QByteArray("theirs"));
  // The file is not judged changed again: it is the version asked about.
  EXPECT_FALSE(document.reloadIfChangedOnDisk());
  EXPECT_FALSE(document.isConflictDeferred());

  const auto kept = document.keepMine();
  ASSERT_TRUE(kept);
  EXPECT_EQ(read(note), QByteArray("mine"));
  EXPECT_EQ(read(kept.value()), QByteArray("theirs"));

  // The same text as the file's holds nothing back.
  write(note, "same");
  auto again = WorkspaceDocument::make(note, std::nullopt);
  ASSERT_TRUE(again);
  again.value()->adoptEdits(QStringLiteral("same"), nullptr, true);
  EXPECT_EQ(again.value()->diskConflict(), DiskConflict::none);
  EXPECT_FALSE(again.value()->isDirty());
}

}  // namespace
}  // namespace nv
