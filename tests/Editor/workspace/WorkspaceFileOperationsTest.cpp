// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <cerrno>

#include "Editor/workspace/WorkspaceFileOperations.h"
#include "Platform/files/FileCoordinator.h"
#include "Platform/files/Paths.h"
#include "Platform/files/PosixFileManager.h"
#include "tests/support/FileSandbox.h"

namespace nv {
namespace {

using platform::FileError;
using platform::FileErrorCode;

// The POSIX manager, recording moves; it can hide one path from the
// existence tests (as if the item appeared just after them) and fail a move.
class ScriptedFileManager : public platform::PosixFileManager {
 public:
  // Attempts, not successes: a move that fails is recorded too, so an empty list proves that none
  // was tried.
  QList<std::pair<QString, QString>> moves;
  // Only itemExists is fooled. The item is still on disk, so creating or moving something onto it
  // meets the real file.
  QString hidden;
  int failingMove = -1;  // index into `moves`
  int failAllFrom = -1;  // every move from this index on fails

  bool itemExists(const QString& path) override { return path != hidden && PosixFileManager::itemExists(path); }
  platform::FileResult<void> moveItem(const QString& from, const QString& to) override {
    // Recorded before the outcome is decided, so the index of this move is the size less one.
    // Clearing the list starts the count again at 0, which the tests use to script a second run.
    moves.append({from, to});
    const int index = int(moves.size()) - 1;
    // Without the check for 0 or more, the default of -1 would fail every move. A scripted failure
    // returns before the base class is called and so leaves the disk as it was.
    if (index == failingMove || (failAllFrom >= 0 && index >= failAllFrom)) return FileError::posix(EIO, to);
    return PosixFileManager::moveItem(from, to);
  }
};

// Runs every accessor, then reports its own error.
class FailingCoordinator : public platform::FileCoordinator {
 public:
  // EACCES differs from the EPERM that the tests let the body return, so a comparison shows which
  // of the two errors came out.
  FileError error = FileError::posix(EACCES, QStringLiteral("/lock"));
  platform::FileResult<void> coordinateReading(const QString& path, platform::FileCoordinatorReadingOptions,
                                               const Accessor& accessor) override {
    accessor(path);
    return error;
  }
  platform::FileResult<void> coordinateWriting(const QString& path, platform::FileCoordinatorWritingOptions,
                                               const Accessor& accessor) override {
    // The body runs to its end first, so its own result already exists when this error is
    // returned.
    accessor(path);
    return error;
  }
  platform::FileResult<void> coordinateWriting(const QString& first, platform::FileCoordinatorWritingOptions,
                                               const QString& second, platform::FileCoordinatorWritingOptions,
                                               const PairAccessor& accessor) override {
    accessor(first, second);
    return error;
  }
};

class WorkspaceFileOperationsTest : public testing::FileSandbox {
 protected:
  void SetUp() override {
    FileSandbox::SetUp();
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("ws"))));
    // Tests compare paths as text, so ws is taken in its resolved form.
    ws = platform::paths::canonical(path(QStringLiteral("ws")));
  }
  QString at(const QString& relative) const { return ws + u'/' + relative; }
  // Makes missing parent folders, so "box/a.md" works without setup, and returns the full path for
  // use in the operations.
  QString file(const QString& relative, const QByteArray& bytes = "text") const {
    const QString full = at(relative);
    QDir().mkpath(QFileInfo(full).path());
    write(full, bytes);
    return full;
  }
  // The names under the workspace folder, sorted.
  QStringList names() const {
    QStringList found;
    // Hidden entries and folders count as well, so a stray item left by a failed operation shows
    // up. Cutting ws.size() + 1 characters also removes the slash: "box/a.md" remains, not
    // "/box/a.md".
    QDirIterator it(ws, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) found.append(it.next().mid(ws.size() + 1));
    // The iterator promises no order. This sort goes by character code, so "A.md" comes before
    // "a.md".
    found.sort();
    return found;
  }

  // Declared before operations, which is built from it: members are initialised in the order of
  // declaration. Changes to hidden or to the scripted failures take effect in operations at once.
  ScriptedFileManager files;
  WorkspaceFileOperations operations{files};
  QString ws;
};

// The error of a failed outcome, of the kind expected.
template <class E, class T>
E errorOf(const WorkspaceFileOperations::Outcome<T>& outcome) {
  // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void. On an
  // unexpected success or another kind of error the failure is recorded and a default E goes back
  // to the caller.
  EXPECT_FALSE(outcome.ok());
  if (outcome.ok()) return {};
  // get_if gives null when the outcome holds the other kind of error, and the message then shows
  // what was found.
  const auto* error = std::get_if<E>(&outcome.error());
  EXPECT_NE(error, nullptr) << localizedDescription(outcome.error()).toStdString();
  return error ? *error : E{};
}

// E can't be deduced from the argument, so this and fileError below fix it and leave only T to the
// compiler.
template <class T>
WorkspaceFileError ownError(const WorkspaceFileOperations::Outcome<T>& outcome) {
  return errorOf<WorkspaceFileError>(outcome);
}

template <class T>
FileError fileError(const WorkspaceFileOperations::Outcome<T>& outcome) {
  return errorOf<FileError>(outcome);
}

TEST(WorkspaceFileErrorTest, MessagesQuoteTheNameAsItStands) {
  EXPECT_EQ(WorkspaceFileError::invalidName(QStringLiteral("<a \"b\">")).errorDescription(),
            QStringLiteral("“<a \"b\">” can’t be used as a name."));
  EXPECT_EQ(WorkspaceFileError::nameTaken(QStringLiteral("x.md")).errorDescription(),
            QStringLiteral("There’s already an item named “x.md” here."));
  // A name that looks like a placeholder must come through untouched and not be filled in.
  EXPECT_EQ(WorkspaceFileError::nameTaken(QStringLiteral("%1 %2")).errorDescription(),
            QStringLiteral("There’s already an item named “%1 %2” here."));
  EXPECT_EQ(WorkspaceFileError::emptyName().errorDescription(), QStringLiteral("The name can’t be empty."));
  EXPECT_EQ(WorkspaceFileError::moveIntoItself().errorDescription(),
            QStringLiteral("A folder can’t be moved into itself."));
  EXPECT_EQ(WorkspaceFileError::nameTaken(QStringLiteral("a")), WorkspaceFileError::nameTaken(QStringLiteral("a")));
  // Both the kind of error and the name count in a comparison.
  EXPECT_NE(WorkspaceFileError::nameTaken(QStringLiteral("a")), WorkspaceFileError::invalidName(QStringLiteral("a")));
  EXPECT_NE(WorkspaceFileError::nameTaken(QStringLiteral("a")), WorkspaceFileError::nameTaken(QStringLiteral("b")));
}

// Follows one document through every operation, each step starting from the path the last one
// returned, and then takes it out of the Trash, back in and out again.
TEST_F(WorkspaceFileOperationsTest, NewItemsRenameMoveTrashAndBackAgain) {
  QList<QString> documents;
  for (int i = 0; i < 3; ++i) {
    const auto made = operations.newDocument(ws);
    ASSERT_TRUE(made.ok());
    documents.append(made.value());
  }
  // The first name has no number and counting starts at 2.
  EXPECT_EQ(documents, (QList<QString>{at(QStringLiteral("Untitled.md")), at(QStringLiteral("Untitled 2.md")),
                                       at(QStringLiteral("Untitled 3.md"))}));
  for (const QString& document : documents) EXPECT_EQ(QFileInfo(document).size(), 0);
  const auto folder = operations.newFolder(ws);
  ASSERT_TRUE(folder.ok());
  EXPECT_EQ(folder.value(), at(QStringLiteral("New Folder")));
  EXPECT_TRUE(QFileInfo(folder.value()).isDir());

  const QString notes = file(QStringLiteral("notes.md"), "my notes");
  const auto ideas = operations.rename(notes, QStringLiteral("Ideas"));
  ASSERT_TRUE(ideas.ok());
  EXPECT_EQ(ideas.value(), at(QStringLiteral("Ideas.md")));
  const auto moved = operations.move(ideas.value(), folder.value());
  ASSERT_TRUE(moved.ok());
  EXPECT_EQ(moved.value(), at(QStringLiteral("New Folder/Ideas.md")));
  EXPECT_EQ(read(moved.value()), "my notes");

  const auto trashed = operations.moveToTrash(moved.value());
  ASSERT_TRUE(trashed.ok());
  // Success and a known place in the Trash are separate things: the optional may be empty even
  // when the outcome is ok, so it is checked before it is read.
  ASSERT_TRUE(trashed.value().has_value());
  const QString inTrash = *trashed.value();
  EXPECT_TRUE(inTrash.startsWith(dataHome() + QStringLiteral("/Trash/files/"))) << inTrash.toStdString();
  EXPECT_TRUE(QFileInfo::exists(dataHome() + QStringLiteral("/Trash/info/") + QFileInfo(inTrash).fileName() +
                                QStringLiteral(".trashinfo")));
  EXPECT_FALSE(QFileInfo::exists(moved.value()));

  // Out of the Trash and in again, as undo and redo do it: the info file
  // goes with the item and comes back with it.
  const QString info =
      dataHome() + QStringLiteral("/Trash/info/") + QFileInfo(inTrash).fileName() + QStringLiteral(".trashinfo");
  ASSERT_TRUE(operations.relocate(inTrash, moved.value()).ok());
  EXPECT_EQ(read(moved.value()), "my notes");
  EXPECT_FALSE(QFileInfo::exists(inTrash));
  EXPECT_FALSE(QFileInfo::exists(info));
  // Going back to the same path in the Trash has to write a new info file, since the step before
  // removed it.
  ASSERT_TRUE(operations.relocate(moved.value(), inTrash).ok());
  // The path is percent-encoded except for its slashes, so the space in "New Folder" becomes %20.
  // The newlines on both sides make sure that the whole line matches.
  EXPECT_TRUE(read(info).contains("\nPath=" + QUrl::toPercentEncoding(moved.value(), "/") + "\n"));
  ASSERT_TRUE(operations.relocate(inTrash, moved.value()).ok());
  EXPECT_FALSE(QFileInfo::exists(info));
  EXPECT_EQ(read(moved.value()), "my notes");
}

// A typed name without a fitting extension gets the item's own, or .md when it has none, as with
// README. Only some endings count as extensions: "Plan 1.2" and "cover.backup" are completed, not
// taken as they are. A picture or clip refuses an ending of another type, but accepts its own in
// different case. Folders take the name as typed.
TEST_F(WorkspaceFileOperationsTest, RenameCompletesOrKeepsTheExtension) {
  ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("Drafts"))));
  const struct {
    const char* item;
    const char* typed;
    const char* expected;  // nullptr: refused with invalidName
  } cases[] = {
      {"notes.md", "Ideas", "Ideas.md"},       {"notes.md", "Ideas.markdown", "Ideas.markdown"},
      {"notes.md", "Plan 1.2", "Plan 1.2.md"}, {"notes.md", "Ideas.txt", "Ideas.txt.md"},
      {"data.csv", "table", "table.csv"},      {"data.csv", "table.md", "table.md"},
      {"README", "Read me", "Read me.md"},     {"photo.PNG", "cover", "cover.PNG"},
      {"photo.PNG", "cover.png", "cover.png"}, {"photo.PNG", "cover.jpg", nullptr},
      {"photo.PNG", "cover.md", nullptr},      {"photo.PNG", "cover.backup", "cover.backup.PNG"},
      {"clip.mov", "clip.mp4", nullptr},       {"clip.mov", "trip", "trip.mov"},
      {"Drafts", "Old.md", "Old.md"},
  };
  for (const auto& c : cases) {
    const QString item = QString::fromUtf8(c.item);
    // Drafts is already there as a folder; the other items are written as files.
    if (item != QStringLiteral("Drafts")) file(item);
    const auto target = operations.renameTarget(at(item), QString::fromUtf8(c.typed));
    if (!c.expected) {
      // The error carries the whole typed name, not just the ending that was refused.
      EXPECT_EQ(ownError(target), WorkspaceFileError::invalidName(QString::fromUtf8(c.typed))) << c.item << c.typed;
    } else {
      ASSERT_TRUE(target.ok()) << c.item << " " << c.typed;
      EXPECT_EQ(target.value(), at(QString::fromUtf8(c.expected))) << c.item << " " << c.typed;
    }
  }
  // renameTarget only works out the path; nothing on disk is moved.
  EXPECT_TRUE(files.moves.isEmpty());
}

TEST_F(WorkspaceFileOperationsTest, TypedNamesAreTrimmedAndChecked) {
  const QString notes = file(QStringLiteral("notes.md"));
  // Line separators and no-break spaces are trimmed like ordinary blanks, so the last string also
  // counts as empty.
  for (const QString& blank : {QString(), QStringLiteral("   "), QStringLiteral("\t\n\u2028\u00a0")})
    EXPECT_EQ(ownError(operations.renameTarget(notes, blank)), WorkspaceFileError::emptyName());
  // Leading dots, slashes, colons and null characters are refused. The null is added as a QChar to
  // keep it inside the string.
  for (const QString& refused : {QStringLiteral(".x"), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a/b"),
                                 QStringLiteral("a:b"), QStringLiteral("a") + QChar(0) + QStringLiteral("b")}) {
    // The blanks around the name are trimmed before the check, so the error has to quote the bare
    // name.
    const auto target = operations.renameTarget(notes, QStringLiteral("  ") + refused + QStringLiteral("\n"));
    EXPECT_EQ(ownError(target), WorkspaceFileError::invalidName(refused));
    if (!target.ok()) {
      EXPECT_EQ(localizedDescription(target.error()), QStringLiteral("“%1” can’t be used as a name.").arg(refused));
    }
  }
  const auto spaced = operations.rename(notes, QStringLiteral("  Ideas \n"));
  ASSERT_TRUE(spaced.ok());
  EXPECT_EQ(spaced.value(), at(QStringLiteral("Ideas.md")));
}

// With 2 and 4 taken, the first gap is 3: the search doesn't continue from the highest number. For
// a folder the number follows the name directly, as there is no extension.
TEST_F(WorkspaceFileOperationsTest, FreeNamesSkipOnlyTakenOnes) {
  file(QStringLiteral("Untitled.md"));
  file(QStringLiteral("Untitled 2.md"));
  file(QStringLiteral("Untitled 4.md"));
  ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("New Folder"))));
  const auto document = operations.newDocument(ws);
  ASSERT_TRUE(document.ok());
  EXPECT_EQ(document.value(), at(QStringLiteral("Untitled 3.md")));
  const auto folder = operations.newFolder(ws);
  ASSERT_TRUE(folder.ok());
  EXPECT_EQ(folder.value(), at(QStringLiteral("New Folder 2")));
}

TEST_F(WorkspaceFileOperationsTest, ANameTakenAfterTheChoiceFailsAndCreatesNothing) {
  const QString blocker = file(QStringLiteral("New Folder"), "a file");
  // The existence test now calls the name free, so "New Folder" is chosen and the creation itself
  // runs into the file. It has to fail there and neither replace the file nor move on to the next
  // number.
  files.hidden = blocker;
  EXPECT_TRUE(fileError(operations.newFolder(ws)).is(FileErrorCode::fileWriteFileExists));
  EXPECT_EQ(read(blocker), "a file");

  const QString document = file(QStringLiteral("Untitled.md"), "kept");
  files.hidden = document;
  EXPECT_TRUE(fileError(operations.newDocument(ws)).is(FileErrorCode::fileWriteFileExists));
  EXPECT_EQ(read(document), "kept");
  // The two blockers are all there is, so neither attempt left anything behind.
  EXPECT_EQ(names(), (QStringList{QStringLiteral("New Folder"), QStringLiteral("Untitled.md")}));
}

TEST_F(WorkspaceFileOperationsTest, ChangingOnlyTheLetterCase) {
  const QString notes = file(QStringLiteral("notes.md"), "mine");
  const auto renamed = operations.rename(notes, QStringLiteral("Notes"));
  ASSERT_TRUE(renamed.ok());
  EXPECT_EQ(renamed.value(), at(QStringLiteral("Notes.md")));
  EXPECT_EQ(read(renamed.value()), "mine");
  // The old spelling is gone and no temporary name is left.
  EXPECT_EQ(names(), QStringList{QStringLiteral("Notes.md")});
  // Through a temporary name in the same folder.
  ASSERT_EQ(files.moves.size(), 2);
  static const QRegularExpression uuid(
      QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
  // The temporary name is an upper-case UUID without an extension.
  EXPECT_TRUE(uuid.match(QFileInfo(files.moves[0].second).fileName()).hasMatch());
  EXPECT_EQ(QFileInfo(files.moves[0].second).path(), ws);
  EXPECT_EQ(files.moves[1].second, at(QStringLiteral("Notes.md")));

  // A failing second step takes the item back to its name, and only a
  // failing way back leaves it under the temporary one.
  files.moves.clear();
  // Counting from the cleared list, move 0 goes to the temporary name, move 1 fails and move 2 is
  // the way back, hence three moves. The caller still gets the error of the failed step.
  files.failingMove = 1;
  EXPECT_TRUE(fileError(operations.rename(renamed.value(), QStringLiteral("NOTES"))).isPosix(EIO));
  EXPECT_EQ(names(), QStringList{QStringLiteral("Notes.md")});
  EXPECT_EQ(files.moves.size(), 3);
  files.moves.clear();
  // Index 100 is never reached, which leaves failAllFrom in charge: move 0 succeeds, then both the
  // second step and the way back fail.
  files.failingMove = 100;
  files.failAllFrom = 1;
  EXPECT_TRUE(fileError(operations.rename(renamed.value(), QStringLiteral("NOTES"))).isPosix(EIO));
  // value(0) gives an empty string for an empty list, so a lost item fails the match instead of
  // crashing.
  EXPECT_TRUE(uuid.match(names().value(0)).hasMatch());
}

// Needs a file system that tells letter case apart, as both files have to exist side by side. A
// name differing only in case is normally the item itself; here it belongs to another file and so
// counts as taken.
TEST_F(WorkspaceFileOperationsTest, AnotherFileDifferingInCaseIsNeverReplaced) {
  const QString notes = file(QStringLiteral("notes.md"), "lower");
  const QString other = file(QStringLiteral("Notes.md"), "upper");
  EXPECT_EQ(ownError(operations.rename(notes, QStringLiteral("Notes"))),
            WorkspaceFileError::nameTaken(QStringLiteral("Notes.md")));
  EXPECT_EQ(ownError(operations.relocate(notes, other)), WorkspaceFileError::nameTaken(QStringLiteral("Notes.md")));
  // Refused before any move, not undone afterwards.
  EXPECT_TRUE(files.moves.isEmpty());
  EXPECT_EQ(read(notes), "lower");
  EXPECT_EQ(read(other), "upper");
}

TEST_F(WorkspaceFileOperationsTest, ATargetAppearingAfterTheCheckStopsTheMove) {
  const QString a = file(QStringLiteral("a.md"), "a");
  const QString b = file(QStringLiteral("b.md"), "b");
  // The check for a taken name passes, so it is the move itself that has to refuse an existing
  // target.
  files.hidden = b;
  EXPECT_TRUE(fileError(operations.relocate(a, b)).is(FileErrorCode::fileWriteFileExists));
  // Also in the second step of a change of letter case, after which the
  // item is back under its name.
  const QString upper = file(QStringLiteral("A.md"), "upper");
  files.hidden = upper;
  // The first step to the temporary name succeeds, the second meets the real A.md, and the item
  // goes back to a.md. All three files must survive with their contents.
  EXPECT_TRUE(fileError(operations.rename(a, QStringLiteral("A"))).is(FileErrorCode::fileWriteFileExists));
  EXPECT_EQ(names(), (QStringList{QStringLiteral("A.md"), QStringLiteral("a.md"), QStringLiteral("b.md")}));
  EXPECT_EQ(read(a), "a");
  EXPECT_EQ(read(b), "b");
  EXPECT_EQ(read(upper), "upper");
}

TEST_F(WorkspaceFileOperationsTest, RenamingToTheCurrentNameMovesNothing) {
  const QString notes = file(QStringLiteral("notes.md"));
  // "notes" is completed to "notes.md" and " notes.md " is trimmed to it, so both lead to the
  // current path. The item standing there is the one being renamed and must not count as taken.
  for (const QString& typed : {QStringLiteral("notes"), QStringLiteral(" notes.md ")}) {
    const auto renamed = operations.rename(notes, typed);
    ASSERT_TRUE(renamed.ok());
    EXPECT_EQ(renamed.value(), notes);
  }
  EXPECT_TRUE(files.moves.isEmpty());
}

TEST_F(WorkspaceFileOperationsTest, MovesIntoFolders) {
  ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("box/inner"))));
  const QString box = at(QStringLiteral("box"));
  EXPECT_EQ(ownError(operations.move(box, box)), WorkspaceFileError::moveIntoItself());
  EXPECT_EQ(ownError(operations.move(box, at(QStringLiteral("box/inner")))), WorkspaceFileError::moveIntoItself());
  // A sibling whose name begins with the folder's is not inside it.
  ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("boxes"))));
  // Only the target is asked for, so box stays in place for the steps below.
  EXPECT_TRUE(operations.moveTarget(box, at(QStringLiteral("boxes"))).ok());

  const QString a = file(QStringLiteral("a.md"), "outer");
  // Moving an item into the folder it is already in succeeds with its own path and must not report
  // the name as taken by itself.
  const auto here = operations.move(a, ws);
  ASSERT_TRUE(here.ok());
  EXPECT_EQ(here.value(), a);
  EXPECT_TRUE(files.moves.isEmpty());

  file(QStringLiteral("box/a.md"), "inner");
  EXPECT_EQ(ownError(operations.move(a, box)), WorkspaceFileError::nameTaken(QStringLiteral("a.md")));
  EXPECT_EQ(read(a), "outer");
  // The clash was with box/a.md only; one level deeper the same name is free.
  const auto moved = operations.move(a, at(QStringLiteral("box/inner")));
  ASSERT_TRUE(moved.ok());
  EXPECT_EQ(moved.value(), at(QStringLiteral("box/inner/a.md")));
  EXPECT_EQ(read(moved.value()), "outer");
}

TEST_F(WorkspaceFileOperationsTest, TrashFunctionAnswers) {
  const QString notes = file(QStringLiteral("notes.md"));
  QString handed;
  // Replaces the real Trash. An empty optional is still a success, one that names no place for the
  // trashed item, and it must reach the caller unchanged.
  operations.trash = [&](const QString& path) -> platform::FileResult<std::optional<QString>> {
    handed = path;
    return std::optional<QString>();
  };
  const auto none = operations.moveToTrash(notes);
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none.value().has_value());
  EXPECT_EQ(handed, notes);

  // An error from the function comes out as it is, with its POSIX code.
  operations.trash = [](const QString& path) -> platform::FileResult<std::optional<QString>> {
    return FileError::posix(EPERM, path);
  };
  EXPECT_TRUE(fileError(operations.moveToTrash(notes)).isPosix(EPERM));
}

TEST_F(WorkspaceFileOperationsTest, TheCoordinatorsErrorWinsOverTheBodys) {
  FailingCoordinator coordinator;
  // Points to a local object, so it may be used only within this test.
  operations.coordinator = &coordinator;
  // Body and coordinator now both fail, with EPERM and EACCES, and only the coordinator's error
  // may come out.
  operations.trash = [](const QString& path) -> platform::FileResult<std::optional<QString>> {
    return FileError::posix(EPERM, path);
  };
  const QString notes = file(QStringLiteral("notes.md"));
  EXPECT_EQ(fileError(operations.moveToTrash(notes)), coordinator.error);
  // Hiding the existing target lets relocate get past its check for a taken name and into the
  // coordinated move, where the missing source makes the body fail as well.
  files.hidden = notes;
  EXPECT_EQ(fileError(operations.relocate(at(QStringLiteral("missing.md")), notes)), coordinator.error);
}

}  // namespace
}  // namespace nv
