// SPDX-License-Identifier: GPL-3.0-or-later
// The workspace document pane over a session of a synced workspace: the
// error and conflict banners as the document and the pane's activity
// change, "Retry", the versions sheet (which never touches the document or
// its file) and typing through the editor into the autosaving document.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include "App/notes/DocumentIndex.h"
#include "App/shell/CloudVersionsView.h"
#include "App/shell/WorkspaceBanner.h"
#include "App/shell/WorkspaceDocumentPane.h"
#include "Editor/workspace/CloudWorkspace.h"
#include "Editor/workspace/ImagePreviewDecoder.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/files/UserDefaults.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WorkspaceSessionSandbox.h"

namespace nv {
namespace {

// Each test builds its pane with make() and not in SetUp(), so that it can first bring the
// document into a conflict or an error and see what a new pane shows at once.
class WorkspaceDocumentPaneTest : public testing::WorkspaceSessionSandbox {
 protected:
  void SetUp() override {
    WorkspaceSessionSandbox::SetUp();
    ASSERT_TRUE(QDir().mkpath(path("ws")));
    write(ws("note.md"), "base\n");
    write(ws("pic.png"), "bytes");
    // The store has to exist before the session opens the note, or the document would not be one
    // with cloud versions and conflict() could not produce any.
    ASSERT_TRUE(CloudWorkspace(ws()).enable());
    WorkspaceSession::Media media;
    // The decoder ignores the file and answers with a 4 by 4 red image, which is why pic.png can
    // hold plain text.
    media.imageDecoder =
        std::make_shared<ImagePreviewDecoder>([](const QUrl&, const QUrl&, const ImagePreviewDecoder::IsCancelled&) {
          QImage image(4, 4, QImage::Format_RGB32);
          image.fill(Qt::red);
          return ImageDecodeResult(image);
        });
    session = std::make_unique<WorkspaceSession>(path("ws"), WorkspaceFileOperations(), false, std::move(media));
    // Short, so that the typing test soon sees its file written. A test that needs an edit to stay
    // unsaved raises the delay on the document itself.
    session->saveDelay = 0.05;
    ASSERT_TRUE(session->open(ws("note.md"), false));
  }
  void TearDown() override {
    // The pane goes first, because its inputs point at the document of the session that the base
    // class takes down.
    pane.reset();
    WorkspaceSessionSandbox::TearDown();
  }

  // Needs an open document. SetUp() sees to that, and a picture shown over the note does not close
  // it.
  WorkspaceDocument& document() const { return *session->document(); }

  // What the workspace content hands the pane for the session as it is now.
  WorkspaceDocumentPane::Inputs inputs() {
    WorkspaceDocumentPane::Inputs in;
    in.document = session->document();
    in.editorID = session->editorID();
    // False while a picture is shown. This is how the pane learns that it is covered, since the
    // document stays the same.
    in.isActive = session->isShowingWorkingDocument();
    in.canEdit = session->editingValidity(document());
    in.index = &index;
    in.open = [](const QString&) {};
    return in;
  }
  // Replaces the pane of an earlier call, so a reference from that call is no longer valid. The
  // suites are plain pointers to settings the fixture owns.
  WorkspaceDocumentPane& make() {
    pane =
        std::make_unique<WorkspaceDocumentPane>(inputs(), side, MarkdownEditorPane::Suites{standard.get(), look.get()});
    return *pane;
  }
  // The pane's inputs follow the session, then its evaluation runs.
  void follow() {
    pane->setInputs(inputs());
    settle();
  }
  void settle() {
    // Two turns, so that work queued during the first also gets to run.
    testwait::turn();
    testwait::turn();
  }
  // Asks isHidden() and not isVisible(), because most tests never show the pane itself, and
  // isVisible() would then be false for any banner.
  bool shows(const WorkspaceBanner* banner) const { return !banner->isHidden(); }

  // Another machine saved first: the document's own save leaves two versions.
  void conflict() {
    // A second document object on the same file plays the other machine. Both start from "base";
    // the other saves first, so the save from here no longer builds on the latest version, and the
    // store keeps both texts. A failed ASSERT leaves just this helper, and the calling test goes
    // on.
    auto other = WorkspaceDocument::make(ws("note.md"), CloudWorkspace(ws()));
    ASSERT_TRUE(other);
    other.value()->setText(QStringLiteral("from the other machine\n"));
    ASSERT_TRUE(other.value()->save());
    document().setText(QStringLiteral("from this machine\n"));
    ASSERT_TRUE(document().save());
    ASSERT_EQ(document().cloudVersions().size(), 2);
  }
  // The store's marker turns foreign: the next read through the store fails.
  void breakStore() { write(ws(".norvel-sync/format"), "other"); }
  // Puts back the marker bytes that the store itself expects, which undoes breakStore().
  void mendStore() { write(ws(".norvel-sync/format"), CloudWorkspace::markerBytes()); }

  DocumentIndex index;
  EditorSide side;
  std::unique_ptr<platform::UserDefaults> standard = platform::UserDefaults::inMemory();
  std::unique_ptr<platform::UserDefaults> look = platform::UserDefaults::inMemory();
  // Declared last and so destroyed first, before the index, the side and the settings it was
  // given.
  std::unique_ptr<WorkspaceDocumentPane> pane;
};

TEST_F(WorkspaceDocumentPaneTest, BannersAndTheVersionsSheetEndToEnd) {
  // The conflict has to come before the store is broken, because it is made by two saves that go
  // through the store.
  conflict();
  breakStore();
  EXPECT_FALSE(document().reloadIfChangedOnDisk());
  ASSERT_TRUE(document().cloudError());
  // Text and file are noted here and compared at the very end, after the sheet has been opened,
  // read, copied from and closed.
  const QString text = document().text();
  const QByteArray file = read(ws("note.md"));

  // Made when error and conflict already exist, so both banners must show from the start, without
  // a turn of the event loop.
  WorkspaceDocumentPane& p = make();
  ASSERT_TRUE(shows(p.errorBanner()));
  ASSERT_TRUE(shows(p.conflictBanner()));
  EXPECT_EQ(p.errorBanner()->text(), localizedDescription(*document().cloudError()));
  EXPECT_EQ(p.errorBanner()->button()->text(), QStringLiteral("Retry"));
  EXPECT_EQ(p.conflictBanner()->text(), QStringLiteral("Sync Conflict"));
  EXPECT_EQ(p.conflictBanner()->button()->text(), QStringLiteral("View Versions…"));
  auto* stack = static_cast<QVBoxLayout*>(p.layout());
  // A lower index in the column layout is higher on screen: the error, then the conflict, then the
  // editor.
  EXPECT_LT(stack->indexOf(p.errorBanner()), stack->indexOf(p.conflictBanner()));
  EXPECT_LT(stack->indexOf(p.conflictBanner()), stack->indexOf(&p.editor()));

  // An image covers the pane: no banner until the note is back.
  ASSERT_TRUE(session->activate(ws("pic.png")));
  follow();
  EXPECT_FALSE(shows(p.errorBanner()));
  EXPECT_FALSE(shows(p.conflictBanner()));
  session->returnToDocument();
  follow();
  EXPECT_TRUE(shows(p.errorBanner()));
  EXPECT_TRUE(shows(p.conflictBanner()));

  p.conflictBanner()->button()->click();
  // The pane's conflict is the state and the sheet is built from it, so the two have to agree.
  ASSERT_TRUE(p.cloudConflict());
  CloudVersionsView* sheet = p.versionsView();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
  EXPECT_EQ(sheet->conflict(), *p.cloudConflict());
  ASSERT_EQ(sheet->picker()->count(), 2);
  EXPECT_EQ(sheet->picker()->itemText(0), QStringLiteral("Version 1"));
  EXPECT_EQ(sheet->picker()->itemText(1), QStringLiteral("Version 2"));
  const auto& versions = document().cloudVersions();
  EXPECT_EQ(sheet->contentLabel()->text(), QString::fromUtf8(versions[0].data));
  // Choosing the other entry must change both the shown text and what the copy button takes.
  sheet->picker()->setCurrentIndex(1);
  EXPECT_EQ(sheet->contentLabel()->text(), QString::fromUtf8(versions[1].data));
  sheet->copyButton()->click();
  EXPECT_EQ(QApplication::clipboard()->mimeData()->text(), QString::fromUtf8(versions[1].data));

  QTest::keyClick(sheet, Qt::Key_Escape);
  // The state is cleared within the key press, while the sheet itself goes away in a later turn
  // and is waited for.
  EXPECT_FALSE(p.cloudConflict());
  EXPECT_TRUE(testwait::until([&] { return !p.versionsView(); }));
  EXPECT_EQ(document().text(), text);
  EXPECT_FALSE(document().isDirty());
  EXPECT_EQ(read(ws("note.md")), file);
}

// One button with two ways: a document without unsaved text is read again, one with unsaved text
// is saved. Taking the first way for the second case would lose the edit.
TEST_F(WorkspaceDocumentPaneTest, RetrySavesADirtyDocumentAndReloadsACleanOne) {
  WorkspaceDocumentPane& p = make();
  EXPECT_FALSE(shows(p.errorBanner()));

  // Clean: the store is read again, and the mended store clears the error.
  breakStore();
  EXPECT_FALSE(document().reloadIfChangedOnDisk());
  settle();
  ASSERT_TRUE(shows(p.errorBanner()));
  mendStore();
  p.errorBanner()->button()->click();
  // The error is gone when the click returns. The banner needs the pane's next evaluation, hence
  // the settle() before it is checked.
  EXPECT_FALSE(document().cloudError());
  settle();
  EXPECT_FALSE(shows(p.errorBanner()));

  // Dirty: a failing save keeps the banner, a working one writes the file.
  breakStore();
  // Set before the edit, so that no autosave comes in between and whatever is written below was
  // written by the button.
  document().setSaveDelay(3600);
  document().setText(QStringLiteral("edited\n"));
  p.errorBanner()->button()->click();
  EXPECT_TRUE(document().isDirty());
  settle();
  ASSERT_TRUE(shows(p.errorBanner()));
  // A failed save leaves the file at "base" and the edit in the document, ready for the next try.
  EXPECT_EQ(read(ws("note.md")), QByteArray("base\n"));
  mendStore();
  p.errorBanner()->button()->click();
  EXPECT_FALSE(document().isDirty());
  EXPECT_EQ(read(ws("note.md")), QByteArray("edited\n"));
  settle();
  EXPECT_FALSE(shows(p.errorBanner()));
}

TEST_F(WorkspaceDocumentPaneTest, TheConflictBannerNeedsTwoVersionsAndAnActivePane) {
  WorkspaceDocumentPane& p = make();
  EXPECT_FALSE(shows(p.conflictBanner()));
  // Called directly, as the hidden banner offers no button to press.
  p.viewVersions();
  EXPECT_FALSE(p.cloudConflict()) << "no versions, nothing to show";

  conflict();
  settle();
  ASSERT_TRUE(shows(p.conflictBanner()));
  // The session is left alone and one field of the inputs is turned, so activity alone accounts
  // for the banner's going.
  auto in = inputs();
  in.isActive = false;
  p.setInputs(in);
  settle();
  EXPECT_FALSE(shows(p.conflictBanner()));
  p.setInputs(inputs());
  settle();
  ASSERT_TRUE(shows(p.conflictBanner()));

  // The store forgets the document's records: a reload leaves no versions,
  // and the button pressed late opens nothing.
  const CloudWorkspace cloud(ws());
  // The folder that holds this note's records in the store is found from its path relative to the
  // workspace. value() relies on the note lying inside it.
  ASSERT_TRUE(QDir(cloud.slotFolder(cloud.relativePath(ws("note.md")).value())).removeRecursively());
  (void)document().reloadIfChangedOnDisk();
  ASSERT_LT(document().cloudVersions().size(), 2);
  // Called before settle(), when the banner may still be up. The versions are therefore counted
  // again at the press, and with fewer than two no sheet opens.
  p.viewVersions();
  EXPECT_FALSE(p.cloudConflict());
  EXPECT_EQ(p.versionsView(), nullptr);
  settle();
  EXPECT_FALSE(shows(p.conflictBanner()));
}

TEST_F(WorkspaceDocumentPaneTest, AnOpenSheetKeepsItsCopyAndAskingAgainStartsAfresh) {
  conflict();
  WorkspaceDocumentPane& p = make();
  p.viewVersions();
  ASSERT_TRUE(p.cloudConflict());
  // A copy and not a reference, because the second viewVersions() replaces the pane's conflict.
  const CloudConflict first = *p.cloudConflict();
  CloudVersionsView* sheet = p.versionsView();
  // Moved off the first entry, so that a selection of 0 further down can be told from a sheet that
  // was merely kept.
  sheet->picker()->setCurrentIndex(1);

  // The file changes beside the store: the document's versions grow, the
  // open sheet's do not.
  write(ws("note.md"), "written elsewhere\n");
  (void)document().reloadIfChangedOnDisk();
  // The two versions of the conflict and the text written beside the store make at least three.
  ASSERT_GE(document().cloudVersions().size(), 3);
  settle();
  EXPECT_EQ(sheet->picker()->count(), 2);
  EXPECT_EQ(sheet->conflict(), first);

  p.viewVersions();
  ASSERT_TRUE(p.cloudConflict());
  EXPECT_NE(p.cloudConflict()->id, first.id);
  EXPECT_EQ(p.cloudConflict()->versions, document().cloudVersions());
  ASSERT_NE(p.versionsView(), nullptr);
  // By now the old pointer serves for comparison alone. The first sheet has been replaced and must
  // not be read through it.
  EXPECT_NE(p.versionsView(), sheet);
  EXPECT_EQ(p.versionsView()->selection(), 0);
  EXPECT_EQ(p.versionsView()->picker()->count(), document().cloudVersions().size());
}

TEST_F(WorkspaceDocumentPaneTest, TypingMarksTheDocumentDirtyAndItAutosaves) {
  WorkspaceDocumentPane& p = make();
  p.resize(600, 400);
  p.show();
  // Typing has to wait for the first formatting, as the coordinator and its text view are not
  // there from the beginning.
  ASSERT_TRUE(
      testwait::until([&] { return p.editor().coordinator() && p.editor().coordinator()->didInitialFormatting; }));
  NativeTextView* view = p.editor().coordinator()->textView();
  view->setFocus();
  // The caret goes to the very start, so "Hi " in front of "base" gives "Hi base".
  view->setSelectedRange(platform::Range(0, 0));
  QTest::keyClicks(view, QStringLiteral("Hi "));
  ASSERT_TRUE(testwait::until([&] { return document().text() == QStringLiteral("Hi base\n"); }))
      << document().text().toStdString();
  // With a delay of 0.05 the autosave may already have run, so either an unsaved document or a
  // written file is right at this point.
  EXPECT_TRUE(document().isDirty() || read(ws("note.md")) == QByteArray("Hi base\n"));
  EXPECT_TRUE(testwait::until([&] { return read(ws("note.md")) == QByteArray("Hi base\n"); }));
  EXPECT_FALSE(document().isDirty());
}

TEST_F(WorkspaceDocumentPaneTest, BannerColoursFollowTheThemeSetting) {
  conflict();
  WorkspaceDocumentPane& p = make();
  const QColor before = p.conflictBanner()->palette().color(QPalette::WindowText);
  // The theme is read from the look suite and not from the standard one. The test asks that the
  // colour changes, not which colour it becomes.
  look->set(QStringLiteral("sumi"), QStringLiteral("editorTheme"));
  settle();
  EXPECT_NE(p.conflictBanner()->palette().color(QPalette::WindowText), before);
}

}  // namespace
}  // namespace nv
