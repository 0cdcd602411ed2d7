// SPDX-License-Identifier: GPL-3.0-or-later
// The file commands of a workspace session over a temporary workspace and a
// Trash under a temporary data home: what each command does on disk, how
// the working document, preview, selection, identities, history and tree
// follow, and how undo and redo move the same items back and forth.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "Editor/workspace/ImagePreviewDecoder.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspace/WorkspaceFileError.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Editor/workspace/WorkspaceTree.h"
#include "Platform/files/FileError.h"
#include "Platform/files/FileViewer.h"
#include "Platform/files/Paths.h"
#include "Platform/runtime/UndoManager.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WorkspaceSessionSandbox.h"

namespace nv {
namespace {

// Drives one WorkspaceSession through its commands and compares three things after each: the files
// on disk, the session's own state, and the undo manager's next step. SetUp() lays out the files
// before it creates the session, and each test starts from that same tree. Edits are often left
// unsaved just before a command, because the session must write them out before it moves or
// trashes the file. Undo and redo go through the session's own manager, reached by undo().
class WorkspaceSessionFileCommandsTest : public testing::WorkspaceSessionSandbox {
 protected:
  void SetUp() override {
    WorkspaceSessionSandbox::SetUp();
    ASSERT_TRUE(QDir().mkpath(path("ws/Drafts/Inner")));
    ASSERT_TRUE(QDir().mkpath(path("ws/Archive")));
    for (const char* name : {"a.md", "b.md", "c.md", "Drafts/d.md", "Drafts/Inner/e.md", "pic.png"}) {
      // Each file holds its own path and a line feed, so reading one back tells which item ended
      // up there.
      write(ws(name), QByteArray(name) + '\n');
    }
    // The decoder answers "cancelled" to every request, so a test can check which image the
    // session shows without a real picture; "pic.png" is just text.
    WorkspaceSession::Media media;
    // Images never finish decoding here.
    media.imageDecoder =
        std::make_shared<ImagePreviewDecoder>([](const QUrl&, const QUrl&, const ImagePreviewDecoder::IsCancelled&) {
          return ImageDecodeResult(ImageDecodeError::cancelled());
        });
    // Created last, once the folders and files are in place, and with the stub decoder moved in.
    session = std::make_unique<WorkspaceSession>(path("ws"), WorkspaceFileOperations(), false, std::move(media));
  }
  // The name may be a path below a trashed folder, such as "Drafts/d.md", because a folder goes to
  // the Trash as a whole.
  QString trashFiles(const QString& name) const { return dataHome() + QStringLiteral("/Trash/files/") + name; }
  static bool exists(const QString& file) { return QFileInfo::exists(file); }
  // A reference into the session, valid for as long as the session lives.
  platform::UndoManager& undo() { return session->undoManager(); }
  // Makes the document's next save fail: its path becomes a folder that
  // holds an item, so the atomic replace cannot land.
  void blockSaving(const QString& document) {
    // The file has to go first, as a folder cannot be created under a name that a file holds. Call
    // this after opening the document, since the path no longer leads to a readable file
    // afterwards.
    ASSERT_TRUE(QFile::remove(document));
    ASSERT_TRUE(QDir().mkpath(document + QStringLiteral("/blocker")));
  }
};

TEST_F(WorkspaceSessionFileCommandsTest, NewDocumentRenameUndoAndRedo) {
  WorkspaceSession& s = *session;
  ASSERT_TRUE(s.open(ws("a.md"), false));
  // With nothing selected and no folder passed, the new document goes to the workspace's top
  // folder.
  s.selection.reset();
  qint64 revision = s.tree().revision();
  // Tells whether the tree's revision went up since the previous call, then moves the mark.
  // Calling it has an effect: each step needs its own call, or the next one would also cover the
  // step before.
  const auto rose = [&] {
    const bool up = s.tree().revision() > revision;
    revision = s.tree().revision();
    return up;
  };

  const auto created = s.newDocument(std::nullopt);
  ASSERT_EQ(created, ws("Untitled.md"));
  EXPECT_TRUE(rose());
  // Creating a document also opens it, selects it, asks for its name to be edited and puts "a.md"
  // on the back history.
  EXPECT_EQ(s.document()->url(), ws("Untitled.md"));
  EXPECT_EQ(s.selection, ws("Untitled.md"));
  EXPECT_EQ(s.renameRequest(), ws("Untitled.md"));
  EXPECT_EQ(urls(s.backHistory()), QList<QString>{ws("a.md")});
  EXPECT_EQ(undo().undoActionName(), QStringLiteral("New Document"));
  WorkspaceDocument* document = s.document();
  // Kept to show that the editor's identity stays the same through the rename and through going
  // away and back.
  const QString id = s.editorID();

  document->setText(QStringLiteral("plan text\n"));
  ASSERT_TRUE(s.open(ws("b.md"), false));
  ASSERT_TRUE(s.goBack());  // Untitled.md again, with b.md ahead
  // Fetched again after navigating, because the session may hold a different object than before.
  document = s.document();
  document->setText(QStringLiteral("plan text, more\n"));
  // The name is given without an extension, and the document keeps its ".md".
  ASSERT_EQ(s.rename(ws("Untitled.md"), QStringLiteral("Plan")), ws("Plan.md"));
  EXPECT_TRUE(rose());
  // The same object carries on under the new path, so its text, still unsaved when the rename
  // began, is not lost.
  EXPECT_EQ(s.document(), document);
  EXPECT_EQ(document->url(), ws("Plan.md"));
  EXPECT_EQ(document->text(), QStringLiteral("plan text, more\n"));
  EXPECT_EQ(read(ws("Plan.md")), "plan text, more\n");  // saved before the move
  EXPECT_EQ(s.selection, ws("Plan.md"));
  EXPECT_EQ(s.editorID(), id);
  // The rename adds no history entry: "a.md" is still behind and "b.md" still ahead.
  EXPECT_EQ(urls(s.backHistory()), (QList<QString>{ws("a.md")}));
  EXPECT_EQ(urls(s.forwardHistory()), QList<QString>{ws("b.md")});
  EXPECT_EQ(undo().undoActionName(), QStringLiteral("Rename"));

  // Going forward and back again finds the document under its new name.
  ASSERT_TRUE(s.goForward());
  EXPECT_EQ(urls(s.backHistory()), (QList<QString>{ws("a.md"), ws("Plan.md")}));
  ASSERT_TRUE(s.goBack());
  EXPECT_EQ(s.document()->url(), ws("Plan.md"));
  EXPECT_EQ(s.editorID(), id);
  document = s.document();

  undo().undo();
  EXPECT_TRUE(rose());
  // The open document follows the undo as well, again without being replaced.
  EXPECT_EQ(document->url(), ws("Untitled.md"));
  EXPECT_EQ(s.selection, ws("Untitled.md"));
  EXPECT_EQ(urls(s.backHistory()), (QList<QString>{ws("a.md")}));
  EXPECT_EQ(undo().undoActionName(), QStringLiteral("New Document"));
  EXPECT_EQ(undo().redoActionName(), QStringLiteral("Rename"));

  // Left unsaved, so that the Trash check below proves the text is written out before the file
  // leaves.
  document->setText(QStringLiteral("last words\n"));
  // Undoing a creation moves the file to the Trash and does not delete it, so what was typed since
  // is kept.
  undo().undo();
  EXPECT_TRUE(rose());
  EXPECT_EQ(s.document(), nullptr);
  EXPECT_FALSE(exists(ws("Untitled.md")));
  EXPECT_EQ(read(trashFiles("Untitled.md")), "last words\n");
  EXPECT_TRUE(exists(dataHome() + QStringLiteral("/Trash/info/Untitled.md.trashinfo")));

  // Redo brings the trashed file back with its last text, where creating it afresh would give an
  // empty one, and takes both its file and its info entry out of the Trash.
  undo().redo();
  EXPECT_TRUE(rose());
  EXPECT_EQ(read(ws("Untitled.md")), "last words\n");
  EXPECT_FALSE(exists(trashFiles("Untitled.md")));
  EXPECT_FALSE(exists(dataHome() + QStringLiteral("/Trash/info/Untitled.md.trashinfo")));
  EXPECT_EQ(s.document(), nullptr);  // back on disk, not opened

  // Trashing it again by undo writes a new info file for it.
  undo().undo();
  EXPECT_TRUE(exists(trashFiles("Untitled.md")));
  EXPECT_TRUE(exists(dataHome() + QStringLiteral("/Trash/info/Untitled.md.trashinfo")));
}

TEST_F(WorkspaceSessionFileCommandsTest, MovingSeveralItemsIsOneStepAndSkipsATakenName) {
  WorkspaceSession& s = *session;
  // Takes the name that the second of the three items would need in the target folder.
  write(ws("Archive/b.md"), "taken");
  // The clash does not stop the command: the item is skipped, the ones before and after it move,
  // and the result lists just the new paths.
  const auto moved = s.move({ws("a.md"), ws("b.md"), ws("c.md")}, ws("Archive"));
  EXPECT_EQ(moved, (QList<QString>{ws("Archive/a.md"), ws("Archive/c.md")}));
  EXPECT_EQ(s.problem(), WorkspaceFileError::nameTaken(QStringLiteral("b.md")).errorDescription());
  // Neither side of the clash is touched: the source stays where it was and the file in the way
  // keeps its content.
  EXPECT_EQ(read(ws("b.md")), "b.md\n");
  EXPECT_EQ(read(ws("Archive/b.md")), "taken");
  EXPECT_EQ(undo().undoActionName(), QStringLiteral("Move"));

  undo().undo();
  EXPECT_TRUE(exists(ws("a.md")));
  EXPECT_TRUE(exists(ws("c.md")));
  EXPECT_FALSE(exists(ws("Archive/a.md")));
  // A single undo brought both files back and emptied the stack, which proves that the move was
  // one step.
  EXPECT_FALSE(undo().canUndo());
  undo().redo();
  EXPECT_TRUE(exists(ws("Archive/a.md")));
  EXPECT_TRUE(exists(ws("Archive/c.md")));
}

TEST_F(WorkspaceSessionFileCommandsTest, NewFolderGoesIntoTheSelectedFolder) {
  WorkspaceSession& s = *session;
  // No folder is passed to the command, so the selected one decides where the new folder goes.
  s.selection = ws("Drafts");
  const auto created = s.newFolder(std::nullopt);
  ASSERT_EQ(created, ws("Drafts/New Folder"));
  EXPECT_TRUE(QFileInfo(ws("Drafts/New Folder")).isDir());
  EXPECT_EQ(s.selection, ws("Drafts/New Folder"));
  EXPECT_EQ(s.renameRequest(), ws("Drafts/New Folder"));
  // Unlike a new document, a new folder opens nothing.
  EXPECT_EQ(s.document(), nullptr);
  EXPECT_EQ(undo().undoActionName(), QStringLiteral("New Folder"));

  // Outside the workspace: refused with the platform's permission message.
  EXPECT_FALSE(s.newDocument(path("")));
  EXPECT_EQ(s.problem(),
            platform::FileError::file(platform::FileErrorCode::fileWriteNoPermission, path("")).localizedDescription());
}

TEST_F(WorkspaceSessionFileCommandsTest, RefusedCommandsChangeNothing) {
  WorkspaceSession& s = *session;
  write(path("outside.md"), "x");
  // The ".." is resolved before the comparison, so this is a rename to the name the file already
  // has. It succeeds with the plain path and leaves no undo step.
  EXPECT_EQ(s.rename(path("ws/Drafts/../a.md"), QStringLiteral("a.md")), ws("a.md"));
  EXPECT_FALSE(undo().canUndo());
  // The workspace folder itself, a file outside it and a web address are refused without a
  // message, as the missing problem below shows.
  EXPECT_FALSE(s.trash(ws(), std::nullopt));
  EXPECT_FALSE(s.trash(path("outside.md"), std::nullopt));
  EXPECT_FALSE(s.trash(QStringLiteral("https://example.com/a.md"), std::nullopt));
  EXPECT_FALSE(s.rename(ws(), QStringLiteral("Other")));
  EXPECT_TRUE(s.move({ws()}, ws("Archive")).isEmpty());
  EXPECT_FALSE(s.problem());
  EXPECT_FALSE(undo().canUndo());
  EXPECT_TRUE(exists(path("outside.md")));

  // The extension is added first, so "b" becomes "b.md" and meets the existing file. Unlike the
  // refusals above, this one reports a problem.
  EXPECT_FALSE(s.rename(ws("a.md"), QStringLiteral("b")));
  EXPECT_EQ(s.problem(), WorkspaceFileError::nameTaken(QStringLiteral("b.md")).errorDescription());
  EXPECT_FALSE(undo().canUndo());
}

TEST_F(WorkspaceSessionFileCommandsTest, RenamingAFolderCarriesEverythingBelowIt) {
  WorkspaceSession& s = *session;
  write(ws("Drafts/Inner/shot.png"), "png");
  ASSERT_TRUE(s.open(ws("Drafts/d.md"), false));
  // Identities are noted before the rename, to be compared once the same documents are reached by
  // their new paths.
  const QString idD = s.editorID();
  ASSERT_TRUE(s.open(ws("a.md"), false));
  ASSERT_TRUE(s.open(ws("Drafts/Inner/e.md"), false));
  const QString idE = s.editorID();
  s.document()->setText(QStringLiteral("edited e\n"));
  // Showing an image moves the selection but leaves "e.md" as the working document, so the rename
  // has to update a document, a preview and a selection that point to different items.
  ASSERT_TRUE(s.activate(ws("Drafts/Inner/shot.png")));

  ASSERT_EQ(s.rename(ws("Drafts"), QStringLiteral("Final")), ws("Final"));
  EXPECT_EQ(s.document()->url(), ws("Final/Inner/e.md"));
  EXPECT_EQ(read(ws("Final/Inner/e.md")), "edited e\n");  // saved before the move
  EXPECT_EQ(s.display().image.url, QUrl::fromLocalFile(ws("Final/Inner/shot.png")));
  EXPECT_EQ(s.selection, ws("Final/Inner/shot.png"));
  // Just the entry below the renamed folder is rewritten; "a.md" keeps its path.
  EXPECT_EQ(urls(s.backHistory()), (QList<QString>{ws("Final/d.md"), ws("a.md")}));
  // Two steps back, from "e.md" over "a.md" to "d.md", whose history entry must lead to the new
  // location.
  ASSERT_TRUE(s.goBack());
  ASSERT_TRUE(s.goBack());
  EXPECT_EQ(s.document()->url(), ws("Final/d.md"));
  EXPECT_EQ(s.editorID(), idD);
  ASSERT_TRUE(s.open(ws("Final/Inner/e.md"), false));
  // Opening by the new path finds the old identity, so it moved along with the file and was not
  // tied to the former path.
  EXPECT_EQ(s.editorID(), idE);
}

TEST_F(WorkspaceSessionFileCommandsTest, TrashingAFolderClosesTheDocumentInsideAndUndoBringsItBack) {
  WorkspaceSession& s = *session;
  ASSERT_TRUE(s.open(ws("a.md"), false));
  ASSERT_TRUE(s.open(ws("Drafts/d.md"), false));
  ASSERT_TRUE(s.open(ws("Drafts/Inner/e.md"), false));
  s.document()->setText(QStringLiteral("saved on the way out\n"));

  // The folder, not the open document, is what goes to the Trash; the document inside has to be
  // saved and closed for it.
  ASSERT_TRUE(s.trash(ws("Drafts"), std::nullopt));
  EXPECT_EQ(s.document(), nullptr);
  EXPECT_FALSE(s.selection);
  EXPECT_EQ(read(trashFiles("Drafts/Inner/e.md")), "saved on the way out\n");
  // Entries for trashed files stay in the history. Going back passes over "Drafts/d.md", which is
  // no longer on disk, and lands on "a.md".
  EXPECT_EQ(s.backHistory().size(), 2);
  EXPECT_EQ(undo().undoActionName(), QStringLiteral("Move to Trash"));
  const auto back = s.goBack();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->url, ws("a.md"));  // the trashed entry is skipped

  // Another item took the old name: undo fails, the folder stays in the Trash.
  ASSERT_TRUE(QDir().mkpath(ws("Drafts")));
  undo().undo();
  EXPECT_EQ(s.problem(), WorkspaceFileError::nameTaken(QStringLiteral("Drafts")).errorDescription());
  EXPECT_TRUE(exists(trashFiles("Drafts/d.md")));
  // The failed undo uses up its step: it can be neither redone nor tried again.
  EXPECT_FALSE(undo().canRedo());
  EXPECT_FALSE(undo().canUndo());
}

TEST_F(WorkspaceSessionFileCommandsTest, AFailingSaveStopsTheMoveAndTheTrash) {
  WorkspaceSession& s = *session;
  ASSERT_TRUE(s.open(ws("Drafts/d.md"), false));
  WorkspaceDocument* d = s.document();
  d->setText(QStringLiteral("unsaved\n"));
  // Blocked after the edit, so the session holds a changed document that it cannot write.
  blockSaving(ws("Drafts/d.md"));

  // The folder is what moves here, yet the save of the open document inside it comes first, and
  // its failure keeps the whole folder in place.
  EXPECT_TRUE(s.move({ws("Drafts")}, ws("Archive")).isEmpty());
  ASSERT_TRUE(s.problem());
  // Cleared so that the check after the next command sees a new problem and not this one.
  s.setProblem(std::nullopt);
  EXPECT_FALSE(s.trash(ws("Drafts/d.md"), std::nullopt));
  EXPECT_TRUE(s.problem());
  EXPECT_TRUE(exists(ws("Drafts/d.md/blocker")));
  // The document stays open at its path and is still marked as changed, so the text that could not
  // be saved is not dropped.
  EXPECT_EQ(s.document(), d);
  EXPECT_EQ(d->url(), ws("Drafts/d.md"));
  EXPECT_TRUE(d->isDirty());
  EXPECT_FALSE(undo().canUndo());
}

TEST_F(WorkspaceSessionFileCommandsTest, WhichDropsCanMove) {
  WorkspaceSession& s = *session;
  ASSERT_TRUE(QDir().mkpath(path("cloud/notes")));
  s.setCloudFolders({path("cloud")});
  const QString cloud = platform::paths::canonical(path("cloud"));
  // One item that can move is enough for a yes: in the second row "a.md" is already in the top
  // folder, but "d.md" is not. Refused are an empty list, a folder dropped into its own subfolder,
  // the workspace folder itself, drops between the workspace and a cloud folder in either
  // direction, and a target that is not a local path.
  const struct {
    QList<QString> items;
    QString folder;
    bool movable;
  } cases[] = {
      {{ws("a.md")}, ws("Archive"), true},
      {{ws("a.md"), ws("Drafts/d.md")}, ws(), true},  // one of them moves
      {{ws("a.md"), ws("b.md")}, ws(), false},        // already there
      {{}, ws("Archive"), false},
      {{ws("Drafts")}, ws("Drafts/Inner"), false},
      {{ws()}, ws("Archive"), false},
      {{ws("a.md")}, cloud + QStringLiteral("/notes"), false},
      {{cloud + QStringLiteral("/notes")}, ws("Archive"), false},
      {{ws("a.md")}, QStringLiteral("https://example.com/"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder.toStdString());
    EXPECT_EQ(s.canMove(c.items, c.folder), c.movable);
  }
  // canMove() merely answers: the file is still there and no undo step was added.
  EXPECT_TRUE(exists(ws("a.md")));
  EXPECT_FALSE(undo().canUndo());
}

TEST_F(WorkspaceSessionFileCommandsTest, RevealAsksTheFileManagerAndFallsBackToTheFolder) {
  QList<QUrl> shown;
  QList<QUrl> opened;
  bool answers = true;
  // Both routes are replaced, so the test records the requests and no file manager window opens.
  session->fileViewerRoutes.showItems = [&](const QList<QUrl>& items) {
    shown += items;
    return answers;
  };
  session->fileViewerRoutes.openFolder = [&](const QUrl& folder) {
    opened << folder;
    return true;
  };
  session->revealInFinder(ws("Drafts/d.md"));
  EXPECT_EQ(shown, QList<QUrl>{QUrl::fromLocalFile(ws("Drafts/d.md"))});
  EXPECT_TRUE(opened.isEmpty());
  // From here the file manager declines, which should lead to the second route with the folder
  // that contains the item.
  answers = false;
  // Passed as a file URL where the first call used a plain path; both forms are accepted.
  session->revealInFinder(QUrl::fromLocalFile(ws("a.md")).toString());
  EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(ws())});
}

}  // namespace
}  // namespace nv
