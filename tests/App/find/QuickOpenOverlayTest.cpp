// SPDX-License-Identifier: GPL-3.0-or-later
// The palette over a window: shown and hidden with the model, a new panel
// each time, its keys, clicks on the backdrop, the panel and a row, its
// messages, the moves it announces, closing when the window stops being key,
// and the model published for the menus.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "App/chrome/QuickOpenAnnouncement.h"
#include "App/chrome/ThemedDivider.h"
#include "App/find/QuickOpenFocus.h"
#include "App/find/QuickOpenOverlay.h"
#include "App/find/QuickOpenPanel.h"
#include "App/find/QuickOpenRow.h"
#include "Editor/workspace/QuickOpenModel.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/SceneWindows.h"

namespace nv {
namespace {

// Fixture for the palette tests. The model reads `files` when it gathers its list, so a test
// changes the documents by editing `files` before it shows the palette. Opened paths collect in
// `opened` and announcements in `spoken`. `folder` has to stay declared above `files`, because the
// initialisers of `files` call document(), which creates the files inside it.
class QuickOpenOverlayTest : public nv::testing::SceneWindowTest {
 protected:
  void SetUp() override {
    setDocumentAnnouncementRecorder([this](const QString& text) { spoken << text; });
  }
  void TearDown() override {
    // The recorder captures this fixture and is set through a free function, so it is emptied
    // before `spoken` goes away. Otherwise a later announcement would write into a destroyed list.
    setDocumentAnnouncementRecorder({});
    nv::testing::SceneWindowTest::TearDown();
  }

  // A window whose content carries the overlay.
  platform::SceneWindow* paletteWindow(const QString& title = QStringLiteral("palette")) {
    platform::SceneWindow* window = make(title);
    window->frame()->resize(700, 560);
    auto* content = new QWidget;
    overlay = new QuickOpenOverlay(model, *content);
    window->setContentWidget(content);
    return window;
  }
  // Valid only while the palette is open: the overlay's panel is null when it is closed, and this
  // dereferences it unchecked.
  QuickOpenPanel& panel() const { return *overlay->panel(); }
  // Opens the palette and waits until the list has loaded and the panel has one row for each
  // match. With no documents the wait still ends, since zero rows equal zero matches.
  bool showList() {
    model.show();
    return testwait::until(
        [&] { return !model.isLoading() && overlay->panel() && panel().rows().size() == model.matches().size(); });
  }

  // A document that exists, as opening checks.
  QString document(const QString& name) const {
    // Opening for writing creates an empty file, and the temporary QFile closes it again at the
    // end of the statement.
    const QString path = QDir(folder.path()).filePath(name);
    QFile(path).open(QIODevice::WriteOnly);
    return path;
  }

  QTemporaryDir folder;
  // The path and the shown name are independent: Cherry.md lies directly in `folder`, but its
  // relative path "~/x/Cherry.md" is what gives its row the folder line "~/x". The other two have
  // no folder part and so no folder line.
  QList<WorkspaceFile> files{WorkspaceFile(document(QStringLiteral("Apple.md")), QStringLiteral("Apple.md")),
                             WorkspaceFile(document(QStringLiteral("Banana.md")), QStringLiteral("Banana.md")),
                             WorkspaceFile(document(QStringLiteral("Cherry.md")), QStringLiteral("~/x/Cherry.md"))};
  QStringList opened;
  QStringList spoken;
  QuickOpenModel model{[this] { return files; }, [this](const QString& path) { opened << path; }};
  QuickOpenOverlay* overlay = nullptr;
};

TEST_F(QuickOpenOverlayTest, KeysMoveAnnounceOpenAndClose) {
  platform::SceneWindow* window = paletteWindow();
  ASSERT_TRUE(activate(*window));
  EXPECT_FALSE(overlay->isVisible());
  EXPECT_EQ(overlay->panel(), nullptr);
  // The key window publishes the model even while the palette is closed, so a menu command can
  // reach it to open it.
  EXPECT_EQ(window->focusedValues().value(quickOpenKey()), &model);

  ASSERT_TRUE(showList());
  EXPECT_TRUE(overlay->isVisible());
  EXPECT_EQ(overlay->geometry(), overlay->parentWidget()->rect());
  EXPECT_EQ(panel().y(), QuickOpenOverlay::panelTop);
  EXPECT_EQ(panel().width(), QuickOpenPanel::panelWidth);
  EXPECT_EQ(panel().x(), (overlay->width() - QuickOpenPanel::panelWidth) / 2);
  EXPECT_TRUE(panel().field()->hasFocus());
  EXPECT_EQ(panel().field()->placeholderText(), QStringLiteral("Document name"));
  EXPECT_EQ(panel().field()->accessibleName(), QStringLiteral("Open Quickly"));
  ASSERT_EQ(panel().rows().size(), 3);
  EXPECT_EQ(panel().rows()[2]->folderLine()->text(), QStringLiteral("~/x"));
  EXPECT_EQ(panel().rows()[0]->folderLine(), nullptr);
  EXPECT_TRUE(panel().rows()[0]->isSelected());
  EXPECT_TRUE(spoken.isEmpty()) << "the first list is not announced";

  QLineEdit* field = panel().field();
  // The first row is selected on opening, so Up has nowhere to go: the selection stays at 0 and
  // nothing is spoken.
  QTest::keyClick(field, Qt::Key_Up);
  EXPECT_EQ(model.selection(), 0);
  EXPECT_TRUE(spoken.isEmpty()) << "Up on the first row";
  // Three presses from row 0 go to 1, then 2, then stay at 2. Only real moves are announced, so
  // `spoken` gets two entries, and the one with a folder line includes its folder.
  QTest::keyClick(field, Qt::Key_Down);
  QTest::keyClick(field, Qt::Key_Down);
  QTest::keyClick(field, Qt::Key_Down);
  EXPECT_EQ(model.selection(), 2);
  EXPECT_EQ(spoken, (QStringList{QStringLiteral("Banana"), QStringLiteral("Cherry, ~/x")})) << "Down on the last row";
  EXPECT_TRUE(panel().rows()[2]->isSelected());
  EXPECT_FALSE(panel().rows()[0]->isSelected());
  EXPECT_TRUE(field->text().isEmpty()) << "the keys never reach the field";
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(opened, QStringList{files[2].url});
  EXPECT_FALSE(overlay->isVisible());
  EXPECT_EQ(overlay->panel(), nullptr);

  // Each opening makes a new panel with an empty field.
  QPointer<QuickOpenPanel> first = overlay->panel();
  ASSERT_TRUE(showList());
  EXPECT_NE(overlay->panel(), first);
  EXPECT_TRUE(panel().field()->text().isEmpty());
  // Matching ignores case: "ban" finds "Banana", and the bold part keeps the spelling of the name,
  // "Ban".
  QTest::keyClicks(panel().field(), QStringLiteral("ban"));
  EXPECT_EQ(model.query(), QStringLiteral("ban"));
  ASSERT_TRUE(testwait::until([&] { return panel().rows().size() == 1; }));
  EXPECT_EQ(panel().rows()[0]->title()->text(),
            QuickOpenRow::titleMarkup(QStringLiteral("Banana"), model.matches()[0].nameHits));
  EXPECT_TRUE(panel().rows()[0]->title()->text().contains(QStringLiteral("<b>Ban</b>")));
  QTest::keyClick(panel().field(), Qt::Key_Escape);
  EXPECT_FALSE(model.isVisible());
  EXPECT_FALSE(overlay->isVisible());
  // Still the one document opened with Return earlier; Escape closes without opening the selected
  // row.
  EXPECT_EQ(opened.size(), 1);
}

TEST_F(QuickOpenOverlayTest, ClicksAndMessages) {
  platform::SceneWindow* window = paletteWindow();
  ASSERT_TRUE(activate(*window));

  // Until the list arrives: "Searching…".
  model.show();
  // These checks come straight after show(), before the test waits and lets the list arrive. A
  // wait placed above them could let the rows replace the message.
  ASSERT_TRUE(overlay->panel());
  EXPECT_TRUE(model.isLoading());
  EXPECT_FALSE(panel().message()->isHidden());
  EXPECT_EQ(panel().message()->text(), QStringLiteral("Searching…"));
  EXPECT_TRUE(panel().list()->isHidden());
  ASSERT_TRUE(testwait::until([&] { return panel().rows().size() == 3; }));
  EXPECT_TRUE(panel().message()->isHidden());
  EXPECT_FALSE(panel().list()->isHidden());
  EXPECT_FALSE(panel().divider()->isHidden());

  // On the panel: stays; on a row that is not selected: opens it; on the
  // backdrop: closes.
  QTest::mouseClick(overlay, Qt::LeftButton, {}, panel().geometry().topRight() + QPoint(-3, 3));
  // The click was sent to the overlay itself, at a point three pixels inside the panel's top right
  // corner. The overlay therefore has to tell panel from backdrop by position, not by which widget
  // got the event.
  EXPECT_TRUE(model.isVisible());
  QuickOpenRow* second = panel().rows()[1];
  // Row 0 is the selected one, so opening files[1] shows that a click acts on the row under the
  // pointer and not on the selection.
  QTest::mouseClick(second, Qt::LeftButton, {}, second->rect().center());
  EXPECT_EQ(opened, QStringList{files[1].url});
  EXPECT_FALSE(model.isVisible());
  ASSERT_TRUE(showList());
  // The panel is centred near the top, so the bottom left corner is backdrop.
  QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(4, overlay->height() - 4));
  EXPECT_FALSE(model.isVisible());
  EXPECT_EQ(opened.size(), 1);

  // A query that matches nothing says so; back to spaces, the rows return.
  ASSERT_TRUE(showList());
  QTest::keyClicks(panel().field(), QStringLiteral("zzz"));
  ASSERT_TRUE(testwait::until([&] { return !panel().message()->isHidden(); }));
  EXPECT_EQ(panel().message()->text(), QStringLiteral("No Matching Documents"));
  EXPECT_TRUE(panel().list()->isHidden());
  // With "zzz" selected, the first space replaces it, leaving a query of two spaces. A blank query
  // lists every document, so all three rows are back without a further wait.
  panel().field()->selectAll();
  QTest::keyClicks(panel().field(), QStringLiteral("  "));
  EXPECT_EQ(panel().rows().size(), 3);
  EXPECT_TRUE(panel().message()->isHidden());

  // No documents and a blank query: the search row alone; Return does nothing.
  model.close();
  // The palette is closed first because the list is gathered on opening; the next showList() then
  // finds no documents.
  files.clear();
  ASSERT_TRUE(showList());
  // A blank query is not a failed search, so no message appears even with zero rows. With message,
  // list and divider all hidden, the panel shrinks to the height of its search row.
  QTest::keyClicks(panel().field(), QStringLiteral("  "));
  EXPECT_TRUE(panel().message()->isHidden());
  EXPECT_TRUE(panel().list()->isHidden());
  EXPECT_TRUE(panel().divider()->isHidden());
  EXPECT_EQ(panel().height(), QuickOpenPanel::searchRowHeight);
  QTest::keyClick(panel().field(), Qt::Key_Return);
  EXPECT_TRUE(opened.size() == 1 && model.isVisible()) << "Return with no rows does nothing";
}

// A letter typed gives the rows there are their new documents: the title,
// the folder line (shown, changed or gone), the spoken name and the click.
TEST_F(QuickOpenOverlayTest, TypedLettersGiveTheRowsTheirNewDocuments) {
  files.append(WorkspaceFile(document(QStringLiteral("Cress.md")), QStringLiteral("~/y/Cress.md")));
  platform::SceneWindow* window = paletteWindow();
  ASSERT_TRUE(activate(*window));
  ASSERT_TRUE(showList());
  ASSERT_EQ(panel().rows().size(), 4);
  // The row pointers as first made, compared later to prove that filtering reuses the widgets.
  const QList<QuickOpenRow*> made = panel().rows();
  // Describes each row as name, folder line and spoken name, such as "Cress|~/y|Cress, ~/y", or
  // "Apple||Apple" without a folder. It also checks the title markup against the row's current
  // match, so a kept row with a stale title fails here.
  const auto shown = [&] {
    QStringList rows;
    for (QuickOpenRow* row : panel().rows()) {
      rows << row->match().file.name() + u'|' + (row->folderLine() ? row->folderLine()->text() : QString()) + u'|' +
                  row->accessibleName();
      EXPECT_EQ(row->title()->text(), QuickOpenRow::titleMarkup(row->match().file.name(), row->match().nameHits));
      if (row->folderLine()) EXPECT_TRUE(row->folderLine()->isVisibleTo(row));
    }
    return rows;
  };

  // Row 0 turns from Apple, which has no folder line, into Cress, which has one, and row 1 from
  // Banana into Cherry. The backspace below takes the lines away again and brings the list back to
  // four rows.
  QTest::keyClicks(panel().field(), QStringLiteral("c"));
  ASSERT_TRUE(testwait::until([&] { return panel().rows().size() == 2; }));
  EXPECT_EQ(shown(), (QStringList{QStringLiteral("Cress|~/y|Cress, ~/y"), QStringLiteral("Cherry|~/x|Cherry, ~/x")}));
  EXPECT_EQ(panel().rows(), made.mid(0, 2)) << "the rows are kept, not made again";
  EXPECT_TRUE(panel().rows()[0]->title()->text().contains(QStringLiteral("<b>C</b>")));

  QTest::keyClick(panel().field(), Qt::Key_Backspace);
  ASSERT_TRUE(testwait::until([&] { return panel().rows().size() == 4; }));
  EXPECT_EQ(shown(), (QStringList{QStringLiteral("Apple||Apple"), QStringLiteral("Banana||Banana"),
                                  QStringLiteral("Cherry|~/x|Cherry, ~/x"), QStringLiteral("Cress|~/y|Cress, ~/y")}));

  QTest::keyClicks(panel().field(), QStringLiteral("ban"));
  ASSERT_TRUE(testwait::until([&] { return panel().rows().size() == 1; }));
  EXPECT_EQ(shown(), QStringList{QStringLiteral("Banana||Banana")});
  // This widget has shown Apple, Cress, Apple and now Banana. The click must open Banana's path,
  // not one remembered from an earlier document.
  QuickOpenRow* row = panel().rows()[0];
  QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
  EXPECT_EQ(opened, QStringList{files[1].url}) << "a kept row opens what it shows now";
}

TEST_F(QuickOpenOverlayTest, ALongListScrollsTheSelectionIntoView) {
  files.clear();
  for (int i = 0; i < 40; ++i) {
    // Padded to two digits, "Note 00.md" to "Note 39.md", so that order by name and order by
    // number agree and row 30 is "Note 30".
    const QString name = QStringLiteral("Note %1.md").arg(i, 2, 10, QLatin1Char('0'));
    files.append(WorkspaceFile(document(name), name));
  }
  platform::SceneWindow* window = paletteWindow();
  ASSERT_TRUE(activate(*window));
  ASSERT_TRUE(showList());
  QScrollArea* list = panel().list();
  EXPECT_EQ(list->height(), QuickOpenPanel::listHeightLimit);
  EXPECT_EQ(list->verticalScrollBar()->value(), 0);
  // Thirty presses from row 0 select row 30, each one a real move, which is why thirty
  // announcements are expected at the end.
  for (int i = 0; i < 30; ++i) QTest::keyClick(panel().field(), Qt::Key_Down);
  QuickOpenRow* row = panel().rows()[30];
  // The row's rectangle in viewport coordinates, so it already reflects the scroll position.
  const QRect shown(row->mapTo(list->viewport(), QPoint(0, 0)), row->size());
  EXPECT_TRUE(list->viewport()->rect().contains(shown));
  // Moving down, the smallest scroll that shows a whole row puts its bottom edge on the viewport's
  // bottom edge. Centring the row would pass the check above but fail this one.
  EXPECT_EQ(shown.bottom(), list->viewport()->rect().bottom()) << "scrolled by the least amount";
  EXPECT_EQ(spoken.size(), 30);
}

TEST_F(QuickOpenOverlayTest, ClosesWhenItsWindowStopsBeingKey) {
  platform::SceneWindow* window = paletteWindow();
  ASSERT_TRUE(activate(*window));
  ASSERT_TRUE(showList());
  // Made with make() and not paletteWindow(), so it carries no overlay and `overlay` still refers
  // to the first window. While this window is key, no model is published.
  platform::SceneWindow* other = make(QStringLiteral("other"));
  ASSERT_TRUE(activate(*other));
  EXPECT_FALSE(model.isVisible());
  EXPECT_FALSE(platform::FocusedValues::current().value(quickOpenKey()).has_value());
  ASSERT_TRUE(activate(*window));
  // Becoming key again publishes the model but does not reopen the palette.
  EXPECT_FALSE(model.isVisible());
  EXPECT_FALSE(overlay->isVisible());
  EXPECT_EQ(platform::FocusedValues::current().value(quickOpenKey()), &model);
}

}  // namespace
}  // namespace nv
