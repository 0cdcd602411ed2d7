// SPDX-License-Identifier: GPL-3.0-or-later
// The sidebar's own file commands over a temporary workspace: the inset of
// the outline's cells, its keyboard commands, Undo and Redo titled after the
// session's steps, the context menu and its actions, the inline rename with
// the focus where it ends, and the styled selection band.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTest>

#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Editor/workspace/WorkspaceTree.h"
#include "Editor/workspaceui/WorkspaceOutlineView.h"
#include "Editor/workspaceui/WorkspaceRowView.h"
#include "Editor/workspaceui/WorkspaceSidebar.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/textview/TextView.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WorkspaceSessionSandbox.h"

namespace nv {
namespace {

// Runs the sidebar's commands on real files in a sandbox and reads the outcome from the disk, the
// outline's rows and the session's undo manager. SetUp fills the workspace and builds the session;
// each fixture test then calls makeWindow first, since the accessors go through the sidebar it
// creates. Keys are sent straight to the outline, while the rename field is found as the line edit
// that holds the focus. Rows can lag behind a change, so tests give the event loop some turns
// before reading them. Cell geometry and the painted band are checked without a session.
class SidebarCommandsTest : public testing::WorkspaceSessionSandbox {
 protected:
  void SetUp() override {
    WorkspaceSessionSandbox::SetUp();
    for (const char* folder : {"ws/Docs", "cloud"}) ASSERT_TRUE(QDir().mkpath(path(QString::fromLatin1(folder))));
    for (const char* name : {"notes.md", "pic.png", "Docs/inner.md"}) write(ws(QString::fromLatin1(name)), "text\n");
    session = std::make_unique<WorkspaceSession>(path("ws"), WorkspaceFileOperations(), false);
    session->setCloudFolders({path("cloud")});
  }
  void TearDown() override {
    // The sidebar was built on the session, so the window that owns it is destroyed before the
    // base class cleans up.
    window.reset();
    WorkspaceSessionSandbox::TearDown();
  }

  // A window holding the sidebar and, on request, an editable text view.
  void makeWindow(std::optional<SidebarStyle> style = std::nullopt, bool withEditor = false) {
    window = std::make_unique<QWidget>();
    auto* layout = new QHBoxLayout(window.get());
    sidebar = new WorkspaceSidebar(
        *session, std::move(style), [this](const QString& url) { openedInTab.append(url); }, window.get());
    layout->addWidget(sidebar);
    if (withEditor) {
      editor = new platform::TextView(window.get());
      layout->addWidget(editor);
    }
    window->resize(withEditor ? 600 : 260, 300);
    window->show();
    window->activateWindow();
    // QApplication::focusWidget() stays null until the window is active, and the rename and undo
    // checks rely on the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  WorkspaceSidebarController& controller() { return sidebar->controller(); }
  WorkspaceOutlineView& view() { return *controller().outlineView; }
  // A url without a row gives an invalid index, whose data is empty, so a missing row shows up as
  // a failed comparison.
  QModelIndex row(const QString& url) { return controller().rowOfURL(url).value_or(QModelIndex()); }
  // Lists the top-level rows only; the children of an open folder are not included.
  QStringList labels() {
    QStringList result;
    const QAbstractItemModel& model = *view().model();
    for (int i = 0; i < model.rowCount(); ++i) result.append(model.index(i, 0).data().toString());
    return result;
  }
  void select(const QString& url) { controller().selectRow(url, false); }
  // Delivers the key to the outline at once, whichever widget holds the focus, and without the
  // shortcut lookup that a real key press goes through.
  void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&view(), &event);
  }
  // Two turns, so that work posted during the first one still runs before the checks.
  static void settle() {
    testwait::turn();
    testwait::turn();
  }
  // Null when nothing, or another kind of widget, has the focus, so asserting it also proves that
  // the rename took the focus.
  QLineEdit* renameField() { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }

  // Owns the sidebar and the editor through Qt's parent chain; the two raw pointers below are
  // valid only while this window lives.
  std::unique_ptr<QWidget> window;
  WorkspaceSidebar* sidebar = nullptr;
  platform::TextView* editor = nullptr;
  QStringList openedInTab;
};

TEST(WorkspaceOutlineViewFrames, CellsMoveInwardsByTheInsetAndNeverGoNegative) {
  WorkspaceOutlineView view;
  struct Case {
    double inset;
    QRect base, cell, outline;
  };
  // The cell gives up the inset on both sides, the outline's cell only moves. With inset 8, a base
  // 200 wide at x 0 becomes 184 wide at x 8, while the outline cell keeps its 200. A base of 10
  // would come to 10 - 16 = -6 and is held at 0. Inset 0 changes nothing.
  const Case cases[] = {
      {8, {0, 4, 200, 20}, {8, 4, 184, 20}, {8, 4, 200, 20}},
      {8, {30, 0, 10, 20}, {38, 0, 0, 20}, {38, 0, 10, 20}},
      {0, {5, 6, 200, 20}, {5, 6, 200, 20}, {5, 6, 200, 20}},
  };
  for (const Case& c : cases) {
    view.leadingInset = c.inset;
    EXPECT_EQ(view.cellFrame(c.base), c.cell) << c.inset << " " << c.base.width();
    EXPECT_EQ(view.outlineCellFrame(c.base), c.outline) << c.inset << " " << c.base.width();
  }
}

// The steps share one file and one undo stack, so their order matters: the trash step needs the
// renamed file, and the check after Escape reads the redo step that undoing the trash left behind.
TEST_F(SidebarCommandsTest, RenameInPlaceTrashWithUndoAndCancel) {
  makeWindow();
  select(ws("notes.md"));
  view().setFocus();
  press(Qt::Key_Return);
  ASSERT_TRUE(controller().renaming);
  QLineEdit* field = renameField();
  ASSERT_TRUE(field);
  // The field leaves out the extension and selects the whole name, so typing replaces it; the
  // commit adds the extension again and "ideas" becomes ideas.md.
  EXPECT_EQ(field->text(), u"notes");
  EXPECT_EQ(field->selectedText(), u"notes");

  QTest::keyClicks(field, QStringLiteral("ideas"));
  QTest::keyClick(field, Qt::Key_Return);
  testwait::turn();  // the editor commits on the next turn
  EXPECT_FALSE(controller().renaming);
  EXPECT_TRUE(QFileInfo::exists(ws("ideas.md")));
  EXPECT_FALSE(QFileInfo::exists(ws("notes.md")));
  // The file already has its new name on disk, but the rows follow only after the tree has been
  // read again.
  settle();
  EXPECT_TRUE(labels().contains(u"ideas"));
  EXPECT_FALSE(labels().contains(u"notes"));
  EXPECT_EQ(QApplication::focusWidget(), &view());

  select(ws("ideas.md"));
  press(Qt::Key_Backspace, Qt::ControlModifier);
  EXPECT_FALSE(QFileInfo::exists(ws("ideas.md")));
  // The freedesktop.org trash keeps the files themselves under Trash/files in the data directory,
  // so the file was moved there and not deleted.
  EXPECT_TRUE(QDir(dataHome() + QStringLiteral("/Trash/files")).exists(QStringLiteral("ideas.md")));
  QAction& undo = *view().undoAction();
  // validateAction does more than answer whether the step is possible: it also brings the action's
  // title and enabled state up to date, so the text is read after it.
  EXPECT_TRUE(view().validateAction(undo));
  EXPECT_EQ(undo.text(), u"Undo Move to Trash");
  undo.trigger();
  EXPECT_TRUE(QFileInfo::exists(ws("ideas.md")));
  EXPECT_TRUE(view().validateAction(*view().redoAction()));
  EXPECT_EQ(view().redoAction()->text(), u"Redo Move to Trash");
  settle();

  // Escape puts the name back and calls nothing.
  select(ws("ideas.md"));
  view().setFocus();
  // Enter on the keypad arrives with the keypad modifier set and still starts a rename, unlike
  // Shift, Control or Alt with Return.
  press(Qt::Key_Enter, Qt::KeypadModifier);
  ASSERT_TRUE(renameField());
  QTest::keyClicks(renameField(), QStringLiteral("other"));
  QTest::keyClick(renameField(), Qt::Key_Escape);
  EXPECT_FALSE(controller().renaming);
  EXPECT_TRUE(QFileInfo::exists(ws("ideas.md")));
  EXPECT_FALSE(QFileInfo::exists(ws("other.md")));
  // Recording a step would clear the redo stack, so the surviving redo of the trash step shows
  // that Escape left the history alone.
  EXPECT_TRUE(session->undoManager().canRedo()) << "no new step was recorded";
  EXPECT_EQ(row(ws("ideas.md")).data().toString(), u"ideas");
  EXPECT_EQ(QApplication::focusWidget(), &view());
}

TEST_F(SidebarCommandsTest, KeysWithOtherModifiersGoToTheTreeAndMissingSelectionsAreSwallowed) {
  makeWindow();
  view().setFocus();
  press(Qt::Key_Return);  // nothing selected
  EXPECT_FALSE(controller().renaming);

  select(ws("notes.md"));
  for (const Qt::KeyboardModifiers modifiers : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier}) {
    press(Qt::Key_Return, modifiers);
    EXPECT_FALSE(controller().renaming) << modifiers.toInt();
  }
  // Moving to the trash takes Control alone: neither the bare key nor Control with Shift may touch
  // the file.
  press(Qt::Key_Backspace);
  press(Qt::Key_Backspace, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(QFileInfo::exists(ws("notes.md")));

  // A cloud root is never renamed.
  select(platform::paths::canonical(path("cloud")));
  press(Qt::Key_Return);
  EXPECT_FALSE(controller().renaming);
}

TEST_F(SidebarCommandsTest, AnUnchangedNameOrAFailedRenameLeavesTheRowAsItWas) {
  makeWindow();
  write(ws("taken.md"), "x\n");
  // The file was written behind the session's back, so the tree has to read its folders again
  // before the new row can appear.
  session->tree().reloadAll();
  settle();
  // The first name equals the old one, the second belongs to an existing file. The order matters
  // for the check after the loop, where the problem must come from the clash in the last pass.
  for (const QString& typed : {QStringLiteral("notes"), QStringLiteral("taken")}) {
    controller().beginRename(ws("notes.md"), false);
    ASSERT_TRUE(renameField()) << typed.toStdString();
    renameField()->setText(typed);
    QTest::keyClick(renameField(), Qt::Key_Return);
    testwait::turn();
    EXPECT_TRUE(QFileInfo::exists(ws("notes.md"))) << typed.toStdString();
    EXPECT_EQ(row(ws("notes.md")).data().toString(), u"notes");
    EXPECT_EQ(QApplication::focusWidget(), &view());
  }
  EXPECT_TRUE(session->problem()) << "the clash is reported";
  // Neither pass changed a file, so neither may leave a step to undo.
  EXPECT_FALSE(session->undoManager().canUndo());
}

TEST_F(SidebarCommandsTest, ANewDocumentNamedWithReturnHandsTheFocusToTheEditorAndTabLeavesIt) {
  makeWindow(std::nullopt, true);
  ASSERT_TRUE(session->newDocument());
  // The session only asks for the rename; the sidebar takes the request up in a later turn, so the
  // test waits for it.
  ASSERT_TRUE(testwait::until([&] { return controller().renaming.has_value(); }));
  ASSERT_TRUE(renameField());
  QTest::keyClicks(renameField(), QStringLiteral("Plan"));
  QTest::keyClick(renameField(), Qt::Key_Return);
  testwait::turn();
  ASSERT_TRUE(session->document());
  // Renaming the file takes the open document along: it stays open and points to the new path.
  EXPECT_EQ(session->document()->url(), ws("Plan.md"));
  ASSERT_TRUE(testwait::until([&] { return QApplication::focusWidget() == editor; }));

  // Tab: the focus stays where Qt put it, on the outline.
  ASSERT_TRUE(session->newDocument());
  ASSERT_TRUE(testwait::until([&] { return controller().renaming.has_value(); }));
  ASSERT_TRUE(renameField());
  QTest::keyClicks(renameField(), QStringLiteral("Later"));
  // Tab commits the name just as Return does; the two differ only in where the focus ends.
  QTest::keyClick(renameField(), Qt::Key_Tab);
  // A fixed wait instead of a condition, because the check is that the focus does not move on to
  // the editor.
  settle();
  EXPECT_TRUE(QFileInfo::exists(ws("Later.md")));
  EXPECT_EQ(QApplication::focusWidget(), &view());
}

TEST_F(SidebarCommandsTest, ATreeChangeDuringARenameIsTakenOverWhenItEnds) {
  makeWindow();
  controller().beginRename(ws("notes.md"), false);
  ASSERT_TRUE(controller().renaming);
  write(ws("later.md"), "x\n");
  session->tree().reloadAll();
  settle();
  // The rows stay frozen while a name is edited, though the tree has already read the new file.
  EXPECT_FALSE(labels().contains(u"later"));
  QTest::keyClick(renameField(), Qt::Key_Escape);
  // Checked right after Escape without settling: ending the rename takes over the waiting change
  // within the same key press.
  EXPECT_TRUE(labels().contains(u"later"));
}

TEST_F(SidebarCommandsTest, UndoFollowsTheFocusedTextViewWithoutAController) {
  makeWindow(std::nullopt, true);
  // This view has no controller and so no session to ask; its Undo and Redo can only follow the
  // text view that has the focus.
  WorkspaceOutlineView loose;
  QAction& undo = *loose.undoAction();
  // With no focus there is no undo manager to follow, which gives the bare title and a disabled
  // action.
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  EXPECT_FALSE(loose.validateAction(undo));
  EXPECT_EQ(undo.text(), u"Undo");
  EXPECT_FALSE(undo.isEnabled());

  editor->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), editor);
  // The registered step does nothing; it only makes the undo stack non-empty so that there is
  // something to name.
  editor->undoManager()->registerUndo(nullptr, [] {});
  editor->undoManager()->setActionName(QStringLiteral("Typing"));
  EXPECT_TRUE(loose.validateAction(undo));
  EXPECT_EQ(undo.text(), u"Undo Typing");
  // Nothing has been undone yet, so Redo stays unavailable and its title names no step.
  EXPECT_FALSE(loose.validateAction(*loose.redoAction()));
  EXPECT_EQ(loose.redoAction()->text(), u"Redo");
}

// The menu's entries as "title url", separators as "-".
QStringList sidebarMenuEntries(const QMenu& menu) {
  QStringList entries;
  for (const QAction* action : menu.actions()) {
    if (action->isSeparator()) {
      entries.append(QStringLiteral("-"));
      continue;
    }
    // Checked here so that each menu a test lists is held to it: what cannot be done is left out,
    // not shown disabled.
    EXPECT_TRUE(action->isEnabled());
    EXPECT_TRUE(action->shortcut().isEmpty());
    // The action's data carries the url it works on, so the list shows the target along with the
    // title.
    entries.append(action->text() + u' ' + action->data().toString());
  }
  return entries;
}

TEST_F(SidebarCommandsTest, ContextMenusOfferWhatTheClickedRowAllows) {
  makeWindow();
  const QString root = ws();
  const QString cloud = platform::paths::canonical(path("cloud"));
  const auto entries = [&](const QModelIndex& clicked) {
    QMenu menu;
    controller().buildContextMenu(menu, clicked);
    return sidebarMenuEntries(menu);
  };
  const auto item = [](const char* title, const QString& url) { return QString::fromLatin1(title) + u' ' + url; };
  // An invalid index stands for a click on empty space, where the workspace root is the target.
  EXPECT_EQ(entries({}), (QStringList{item("New Document", root), item("New Folder", root), "-",
                                      item("Show in File Manager", root)}));
  const QString notes = ws("notes.md");
  // New items go beside the clicked file, into its folder, while the other entries work on the
  // file itself.
  EXPECT_EQ(entries(row(notes)), (QStringList{item("New Document", root), item("New Folder", root), "-",
                                              item("Open in New Tab", notes), item("Rename", notes),
                                              item("Move to Trash", notes), "-", item("Show in File Manager", notes)}));
  const QString pic = ws("pic.png");
  // An image gets the file commands but no entry for a new tab.
  EXPECT_EQ(entries(row(pic)),
            (QStringList{item("New Document", root), item("New Folder", root), "-", item("Rename", pic),
                         item("Move to Trash", pic), "-", item("Show in File Manager", pic)}));
  const QString docs = ws("Docs");
  // For a folder, new items go inside it, so all its entries carry the same url.
  EXPECT_EQ(entries(row(docs)),
            (QStringList{item("New Document", docs), item("New Folder", docs), "-", item("Rename", docs),
                         item("Move to Trash", docs), "-", item("Show in File Manager", docs)}));
  // A cloud root takes new items but can be neither renamed nor moved to the trash.
  EXPECT_EQ(entries(row(cloud)), (QStringList{item("New Document", cloud), item("New Folder", cloud), "-",
                                              item("Show in File Manager", cloud)}));
  // Without a handler for new tabs the entry disappears instead of staying without effect.
  sidebar->setOpenInNewTab(nullptr);
  settle();
  EXPECT_FALSE(entries(row(notes)).contains(item("Open in New Tab", notes)));
}

TEST_F(SidebarCommandsTest, MenuActionsReachTheSession) {
  makeWindow();
  QList<QUrl> shown;
  // The route is replaced so that the test sees the urls and no file manager opens.
  session->fileViewerRoutes.showItems = [&](const QList<QUrl>& items) {
    shown = items;
    return true;
  };
  QMenu menu;
  controller().buildContextMenu(menu, row(ws("notes.md")));
  const auto action = [&](const QString& title) {
    for (QAction* entry : menu.actions()) {
      if (entry->text() == title) return entry;
    }
    // A missing title fails the test, yet the caller still gets an action, owned by the menu, so
    // that trigger() never runs on null.
    ADD_FAILURE() << title.toStdString();
    return new QAction(&menu);
  };
  action(QStringLiteral("Open in New Tab"))->trigger();
  EXPECT_EQ(openedInTab, QStringList{ws("notes.md")});
  action(QStringLiteral("Show in File Manager"))->trigger();
  EXPECT_EQ(shown, QList<QUrl>{QUrl::fromLocalFile(ws("notes.md"))});
  action(QStringLiteral("New Folder"))->trigger();
  EXPECT_TRUE(QFileInfo(ws("New Folder")).isDir()) << "made beside notes.md";
  ASSERT_TRUE(testwait::until([&] { return controller().renaming.has_value(); }));
  EXPECT_TRUE(controller().renaming->isNew);
  // The rename of the new folder has to end here, since the checks on the bare action below expect
  // none to be running.
  QTest::keyClick(renameField(), Qt::Key_Escape);

  // An action without a url does nothing.
  QAction bare;
  controller().renameItem(bare);
  controller().trashItem(bare);
  EXPECT_FALSE(controller().renaming);
  EXPECT_TRUE(QFileInfo::exists(ws("notes.md")));
  // The menu was built before the folder was made, and its action still carries the url of
  // notes.md.
  action(QStringLiteral("Rename"))->trigger();
  EXPECT_TRUE(controller().renaming);
}

QColor sidebarPixel(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

TEST(WorkspaceRowViewSelection, BandWithMarkerRoundedBandAndTooSmallRows) {
  QImage image(100, 30, QImage::Format_ARGB32);
  const auto paint = [&](const QRectF& bounds, std::optional<QColor> marker) {
    // Starting from full transparency makes alpha 0 mean that a pixel was not painted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    WorkspaceRowView::drawSelection(painter, bounds, Qt::blue, marker, 10);
  };
  paint({0, 0, 100, 30}, Qt::red);
  // The band starts 8 from the left and 1 from the top. The marker covers columns 8 and 9, and the
  // fill takes over at column 10.
  EXPECT_EQ(sidebarPixel(image, 8, 15), QColor(Qt::red));
  EXPECT_EQ(sidebarPixel(image, 9, 15), QColor(Qt::red));
  EXPECT_EQ(sidebarPixel(image, 10, 15), QColor(Qt::blue));
  EXPECT_EQ(sidebarPixel(image, 8, 1), QColor(Qt::red)) << "square corners";
  EXPECT_EQ(sidebarPixel(image, 7, 15).alpha(), 0);
  EXPECT_EQ(sidebarPixel(image, 50, 0).alpha(), 0);

  paint({0, 0, 100, 30}, std::nullopt);
  EXPECT_EQ(sidebarPixel(image, 50, 15), QColor(Qt::blue));
  EXPECT_EQ(sidebarPixel(image, 8, 1).alpha(), 0) << "a rounded corner, radius 8";
  // With 8 cut off at the right and 1 at the bottom, column 91 and row 28 form the last pixel of
  // the band's rectangle, and the rounding leaves it bare.
  EXPECT_EQ(sidebarPixel(image, 91, 28).alpha(), 0);

  // A width of 16 less 8 on each side, or a height of 2 less 1 above and below, leaves 0, so there
  // is no band and the marker is dropped too.
  for (const QRectF small : {QRectF(0, 0, 16, 30), QRectF(0, 0, 100, 2)}) {
    EXPECT_TRUE(WorkspaceRowView::selectionRect(small).isEmpty());
    paint(small, Qt::red);
    EXPECT_EQ(sidebarPixel(image, 8, 1).alpha(), 0);
  }
}

TEST_F(SidebarCommandsTest, AStyledSidebarDrawsItsBandUnderTheSelectedRow) {
  SidebarStyle style{platform::Color::srgb(0, 0, 1),       platform::Color::srgb(1, 0, 0),
                     platform::Color::srgb(0, 0, 0),       platform::Color::srgb(0.4, 0.4, 0.4),
                     platform::Color::srgb(0.2, 0.5, 0.9), 10};
  makeWindow(style);
  select(ws("pic.png"));
  const QRect rect = view().visualRect(row(ws("pic.png")));
  QImage shot = view().viewport()->grab().toImage();
  const int middleY = rect.center().y();
  EXPECT_EQ(shot.pixelColor(8, middleY), QColor(Qt::red));
  // Twelve from the right edge lies inside the band, clear of the 8 left free beside it.
  EXPECT_EQ(shot.pixelColor(view().viewport()->width() - 12, middleY), QColor(Qt::blue));

  style.selectionMarker.reset();
  sidebar->setStyle(style);
  settle();
  shot = view().viewport()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(view().viewport()->width() - 12, middleY), QColor(Qt::blue));
  // Without a marker the band is rounded, so this corner pixel, which a square band would fill,
  // keeps the background.
  EXPECT_NE(shot.pixelColor(8, rect.top() + 1), QColor(Qt::blue)) << "a rounded corner stays unpainted";
}

TEST_F(SidebarCommandsTest, TheTreeFollowsANewApplicationPaletteBesideItsOwnColours) {
  SidebarStyle style{platform::Color::srgb(0, 0, 1),       platform::Color::srgb(1, 0, 0),
                     platform::Color::srgb(0, 0, 0),       platform::Color::srgb(0.4, 0.4, 0.4),
                     platform::Color::srgb(0.2, 0.5, 0.9), 10};
  makeWindow(style);
  const QPalette original = QApplication::palette();
  // The branch arrows and the names are drawn in the palette's text colours.
  for (const QColor text : {QColor(235, 235, 235), QColor(25, 25, 25)}) {
    QPalette palette = original;
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::ButtonText, text);
    QApplication::setPalette(palette);
    settle();
    EXPECT_EQ(view().palette().color(QPalette::Text), text);
    EXPECT_EQ(view().palette().color(QPalette::ButtonText), text);
    // The background and the selection colour belong to the sidebar and must survive a new
    // application palette; only the text colours come from it.
    EXPECT_EQ(view().palette().color(QPalette::Base), QColor(Qt::transparent));
    EXPECT_EQ(view().palette().color(QPalette::Active, QPalette::Highlight), QColor(Qt::blue));
  }
  // The palette is shared by the whole test process, so it has to go back. The loop uses EXPECT
  // only, since an ASSERT would return before this line.
  QApplication::setPalette(original);
}

}  // namespace
}  // namespace nv
