// SPDX-License-Identifier: GPL-3.0-or-later
// A note opened from a link in a document window of its own: where its
// window goes, the place it is scrolled to, requests overtaken by another
// link, and what happens to the note's file when another program rewrites
// it, the disk refuses writes, it is deleted or renamed, or it is not text.
// After every step the file holds exactly what the user or the other
// program last wrote.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "App/notes/StandaloneEditors.h"
#include "App/shell/WorkspaceBanner.h"
#include "Platform/files/FileError.h"
#include "Platform/files/FileWriting.h"
#include "Platform/window/WindowTabGroup.h"
#include "tests/App/DocumentWindowSafety.h"

namespace nv {
namespace {

using platform::SceneWindow;
using platform::TabbedWindow;
using platform::WindowTabGroup;

class DocumentWindowSafetyTest : public testing::DocumentWindowSafety {
 protected:
  // Opens Other.md from Index.md's link; its window once shown.
  SceneWindow* openOther(SceneWindow& index, MarkdownLinkOpenTarget target = MarkdownLinkOpenTarget::currentTab) {
    follow(index, QStringLiteral("other/Other.md#Goals"), target);
    EXPECT_TRUE(testwait::until([&] { return documentAt(otherNote) != nullptr; }));
    return shownWindow(documentAt(otherNote));
  }
  static QString text(const SceneWindow* window) { return viewOf(window)->string(); }
};

TEST_F(DocumentWindowSafetyTest, TheLinkedNoteOpensWhereAskedAtItsHeading) {
  SceneWindow* index = openIndex();
  ASSERT_NE(index, nullptr);
  for (const MarkdownLinkOpenTarget target :
       {MarkdownLinkOpenTarget::currentTab, MarkdownLinkOpenTarget::newTab, MarkdownLinkOpenTarget::newWindow}) {
    SCOPED_TRACE(int(target));
    SceneWindow* other = openOther(*index, target);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(testwait::until([&] { return revealed(other, QStringLiteral("Goals")); }));
    EXPECT_EQ(StandaloneEditors::receipt(*other), nullptr) << "delivered";
    EXPECT_EQ(other->tabbingMode(), SceneWindow::TabbingMode::automatic);
    if (target == MarkdownLinkOpenTarget::newTab) {
      ASSERT_NE(index->tabGroup(), nullptr);
      EXPECT_EQ(index->tabGroup()->windows(), (QList<TabbedWindow*>{index, other}));
      EXPECT_EQ(other->frame(), index->frame());
    } else {
      EXPECT_TRUE(!other->tabGroup() || other->tabGroup()->windows().size() == 1);
      EXPECT_NE(other->frame(), index->frame());
    }
    EXPECT_EQ(documentAt(otherNote)->windows().size(), 1);
    controller->close(*documentAt(otherNote));
    ASSERT_TRUE(testwait::until([&] { return controller->appDocuments().size() == 1; }));
  }
  EXPECT_EQ(read(otherNote), otherText());
  EXPECT_EQ(read(indexNote), indexText());
}

// A second link followed before the first note's window exists: the first
// note gets no window, no reveal, and is not left open unseen.
TEST_F(DocumentWindowSafetyTest, ASecondLinkAbandonsTheFirst) {
  const QString third = note(QStringLiteral("other/Third.md"), "# Third\n\n## Goals\n");
  SceneWindow* index = openIndex();
  ASSERT_NE(index, nullptr);
  follow(*index, QStringLiteral("other/Other.md#Goals"), MarkdownLinkOpenTarget::newTab);
  follow(*index, QStringLiteral("other/Third.md#Goals"), MarkdownLinkOpenTarget::newTab);
  SceneWindow* shown = nullptr;
  ASSERT_TRUE(testwait::until([&] { return documentAt(third) && (shown = shownWindow(documentAt(third))); }));
  EXPECT_TRUE(testwait::until([&] { return revealed(shown, QStringLiteral("Goals")); }));
  ASSERT_TRUE(testwait::until([&] { return documentAt(otherNote) == nullptr; }));
  EXPECT_EQ(index->tabGroup()->windows(), (QList<TabbedWindow*>{index, shown}));
  EXPECT_EQ(controller->appDocuments().size(), 2);

  // The same note twice: the first request gives way, the second gets the one window.
  follow(*index, QStringLiteral("other/Other.md"), MarkdownLinkOpenTarget::newWindow);
  follow(*index, QStringLiteral("other/Other.md#Goals"), MarkdownLinkOpenTarget::newWindow);
  SceneWindow* other = nullptr;
  ASSERT_TRUE(testwait::until([&] { return documentAt(otherNote) && (other = shownWindow(documentAt(otherNote))); }));
  EXPECT_TRUE(testwait::until([&] { return revealed(other, QStringLiteral("Goals")); }));
  testwait::run(100);
  EXPECT_EQ(documentAt(otherNote)->windows().size(), 1);
  EXPECT_EQ(controller->appDocuments().size(), 3);
}

// A note the user already has open: a link only brings its window forward,
// whatever the target, and still scrolls it; abandoned, it stays open.
TEST_F(DocumentWindowSafetyTest, ALinkToAnOpenNoteBringsItForward) {
  SceneWindow* index = openIndex();
  ASSERT_NE(index, nullptr);
  SceneWindow* other = shownWindow(open(otherNote).document);
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(activate(*index));

  follow(*index, QStringLiteral("other/Other.md#Goals"), MarkdownLinkOpenTarget::newWindow);
  EXPECT_TRUE(testwait::until([&] { return other->isKeyWindow() && revealed(other, QStringLiteral("Goals")); }));
  EXPECT_EQ(documentAt(otherNote)->windows(), QList<SceneWindow*>{other});
  EXPECT_EQ(index->tabGroup(), nullptr);

  ASSERT_TRUE(activate(*index));
  follow(*index, QStringLiteral("other/Other.md#Other"), MarkdownLinkOpenTarget::newTab);
  follow(*index, QStringLiteral("Index.md"), MarkdownLinkOpenTarget::currentTab);  // overtakes it
  testwait::run(200);
  EXPECT_EQ(documentAt(otherNote)->windows(), QList<SceneWindow*>{other});
  EXPECT_EQ(index->tabGroup(), nullptr);
}

// Notes that cannot be opened: the link's window says so once and no window
// opens; the File menu's Open names the reason.
TEST_F(DocumentWindowSafetyTest, ANoteThatCannotBeOpenedOpensNoWindow) {
  const QString bad = note(QStringLiteral("other/Bad.md"), QByteArray("# Bad \xFF\xFE\n"));
  SceneWindow* index = openIndex();
  ASSERT_NE(index, nullptr);
  follow(*index, QStringLiteral("other/Bad.md"), MarkdownLinkOpenTarget::newTab);
  QMessageBox* box = messageBox(QStringLiteral("The linked document is unavailable."));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->parentWidget(), index->frame());
  box->reject();
  EXPECT_EQ(controller->appDocuments().size(), 1);

  // A folder and a FIFO reached past the link checks fail once, while the request lives.
  const QString folder = path(QStringLiteral("other/Folder.md"));
  QDir().mkpath(folder);
  const QString fifo = path(QStringLiteral("other/Pipe.md"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const std::shared_ptr<EditorSide> side = screenOf(index)->side();
  for (const QString& target : {folder, fifo}) {
    SCOPED_TRACE(target.toStdString());
    int failures = 0;
    StandaloneEditors::open(std::make_shared<StandaloneEditors::Receipt>(side, target, std::nullopt),
                            MarkdownLinkOpenTarget::newWindow, index, [&] { ++failures; });
    ASSERT_TRUE(testwait::until([&] { return failures == 1; }));
    testwait::run(50);
    EXPECT_EQ(failures, 1);
    StandaloneEditors::open(std::make_shared<StandaloneEditors::Receipt>(side, target, std::nullopt),
                            MarkdownLinkOpenTarget::newWindow, index, [&] { ++failures; });
    ++side->navigationGeneration;
    testwait::run(200);
    EXPECT_EQ(failures, 1) << "abandoned: nothing reported";
  }
  EXPECT_EQ(controller->appDocuments().size(), 1);

  makeTable();
  ASSERT_TRUE(activate(*index));
  ASSERT_TRUE(testwait::until([&] { return !table->needsEvaluation(); }));
  dialogs->chooseNext({bad});
  item(*index, QStringLiteral("Open\u2026"))->trigger();
  ASSERT_TRUE(testwait::until([&] { return dialogs->alerts.size() == 1; }));
  EXPECT_EQ(dialogs->alerts[0].informativeText, QStringLiteral("The file isn’t valid UTF-8."));
  EXPECT_EQ(controller->appDocuments().size(), 1);
  EXPECT_EQ(read(bad), QByteArray("# Bad \xFF\xFE\n"));
}

TEST_F(DocumentWindowSafetyTest, AnotherProgramRewritesTheNote) {
  SceneWindow* index = openIndex();
  ASSERT_NE(index, nullptr);
  SceneWindow* other = openOther(*index);
  ASSERT_NE(other, nullptr);

  // Clean: the window shows the new text.
  rewrite(otherNote, "# Other\n\nRewritten elsewhere.\n");
  ASSERT_TRUE(testwait::until([&] { return text(other) == QStringLiteral("# Other\n\nRewritten elsewhere.\n"); }));
  EXPECT_FALSE(other->isDocumentEdited());

  // Edited: the user is asked, and nothing is written until they keep their version.
  typeAtEnd(other, QStringLiteral("Mine."));
  rewrite(otherNote, "# Other\n\nRewritten again.\n");
  QMessageBox* box = messageBox(QStringLiteral("“Other.md” was changed by another application."));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->windowModality(), Qt::WindowModal);
  EXPECT_EQ(buttonTexts(*box), (QStringList{QStringLiteral("Decide Later"), QStringLiteral("Keep My Version"),
                                            QStringLiteral("Revert to the File")}));
  testwait::run(1500);  // longer than the autosave delay
  EXPECT_EQ(read(otherNote), QByteArray("# Other\n\nRewritten again.\n"));
  EXPECT_EQ(text(other), QStringLiteral("# Other\n\nRewritten elsewhere.\nMine."));
  press(*box, QStringLiteral("Keep My Version"));
  ASSERT_TRUE(testwait::until([&] { return read(otherNote) == "# Other\n\nRewritten elsewhere.\nMine."; }));
  EXPECT_TRUE(testwait::until([&] { return !other->isDocumentEdited(); }));
}

TEST_F(DocumentWindowSafetyTest, AReadOnlyDiskSavesElsewhere) {
  SceneWindow* index = openIndex();
  ASSERT_NE(index, nullptr);
  SceneWindow* other = openOther(*index);
  ASSERT_NE(other, nullptr);
  documentAt(otherNote)->file().setWriter([this](const QString& target, QByteArrayView bytes) {
    if (target == otherNote) return platform::FileResult<void>(platform::FileError::posix(EROFS, target));
    return platform::writeAtomically(target, bytes);
  });

  typeAtEnd(other, QStringLiteral("Mine."));
  // The window's notice says so at once, with Save As…, and no alert takes the keys typed next.
  WorkspaceBanner* notice = nullptr;
  ASSERT_TRUE(testwait::until([&] {
    notice = other->findChild<WorkspaceBanner*>(QStringLiteral("documentRefusalBanner"));
    return notice && !notice->isHidden();
  }));
  EXPECT_TRUE(notice->text().startsWith(QStringLiteral("You don’t have permission to save “Other.md”.")))
      << notice->text().toStdString();
  const QString copy = path(QStringLiteral("Copy.md"));
  panelAnswer = copy;
  notice->button()->click();
  ASSERT_TRUE(testwait::until([&] { return read(copy) == otherText() + "Mine."; }));
  // The panel starts in the note's own folder.
  EXPECT_EQ(panelsAsked, QStringList{otherNote});
  EXPECT_TRUE(testwait::until([&] { return other->title() == QStringLiteral("Copy.md"); }));
  EXPECT_EQ(read(otherNote), otherText());
}

TEST_F(DocumentWindowSafetyTest, ADeletedNoteKeepsItsTextAndARenamedOneItsWindow) {
  SceneWindow* index = openIndex();
  ASSERT_NE(index, nullptr);
  SceneWindow* other = openOther(*index);
  ASSERT_NE(other, nullptr);

  ASSERT_TRUE(QFile::remove(otherNote));
  QMessageBox* box =
      messageBox(QStringLiteral("“Other.md” can’t be found on disk. Your text is still here; saving writes it again."));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(text(other), QString::fromUtf8(otherText()));
  press(*box, QStringLiteral("OK"));
  bool saved = false;
  documentAt(otherNote)->file().save([&](bool ok) { saved = ok; });
  ASSERT_TRUE(testwait::until([&] { return saved; }));
  EXPECT_EQ(read(otherNote), otherText());

  const QString renamed = path(QStringLiteral("other/Renamed.md"));
  ASSERT_TRUE(QFile::rename(otherNote, renamed));
  ASSERT_TRUE(testwait::until([&] { return other->title() == QStringLiteral("Renamed.md"); }));
  typeAtEnd(other, QStringLiteral("Mine."));
  ASSERT_TRUE(testwait::until([&] { return read(renamed) == otherText() + "Mine."; }));
  EXPECT_FALSE(QFile::exists(otherNote));
}

}  // namespace
}  // namespace nv
