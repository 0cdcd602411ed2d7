// The palette over a window: shown and hidden with the model, its keys,
// clicks on the backdrop, the panel and a row, its messages, closing when
// the window stops being key, and the model published for the menus.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include "App/findnotes/QuickOpenFocus.h"
#include "App/findnotes/QuickOpenOverlay.h"
#include "Editor/workspace/QuickOpenModel.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/SceneWindows.h"

namespace nv {
namespace {

// Sends Qt key and mouse events to a QuickOpenOverlay and checks what they do to the
// QuickOpenModel behind it. The fixture holds three real files in a temporary folder, a model that
// reads its documents from files and reports what it opens into opened, and the overlay made by
// paletteWindow(). The tests call paletteWindow() first, because overlay is null until then,
// activate the window, and call showList() before they send input. Checks then read both sides,
// the model's selection or visibility and the widgets, so that the two are seen to agree.
class QuickOpenOverlayTest : public nv::testing::SceneWindowTest {
 protected:
  // A window whose content carries the overlay over three documents.
  platform::SceneWindow* paletteWindow(const QString& title = QStringLiteral("palette")) {
    platform::SceneWindow* window = make(title);
    auto* content = new QWidget;
    overlay = new QuickOpenOverlay(model, *content);
    window->setContentWidget(content);
    return window;
  }
  // Rows can arrive after show() returns, so this waits until loading has ended and the list has
  // one row per match. Row numbers mean nothing before it has returned true.
  bool showList() {
    model.show();
    return testwait::until([&] { return !model.isLoading() && overlay->list()->count() == model.matches().size(); });
  }

  // A document that exists, as opening checks.
  QString document(const QString& name) const {
    const QString path = QDir(folder.path()).filePath(name);
    // The QFile is a temporary, so it is closed at the end of the statement and leaves an empty
    // file.
    QFile(path).open(QIODevice::WriteOnly);
    return path;
  }

  // Must stay above files: members are initialised in declaration order, and the initialiser of
  // files calls document(), which needs the folder.
  QTemporaryDir folder;
  QList<WorkspaceFile> files{WorkspaceFile(document(QStringLiteral("Apple.md")), QStringLiteral("Apple.md")),
                             WorkspaceFile(document(QStringLiteral("Banana.md")), QStringLiteral("Banana.md")),
                             WorkspaceFile(document(QStringLiteral("Cherry.md")), QStringLiteral("~/x/Cherry.md"))};
  QStringList opened;
  // Both functions use the members at the time of the call, so a test can change files between two
  // showings.
  QuickOpenModel model{[this] { return files; }, [this](const QString& path) { opened << path; }};
  QuickOpenOverlay* overlay = nullptr;
};

TEST_F(QuickOpenOverlayTest, KeysMoveOpenAndClose) {
  platform::SceneWindow* window = paletteWindow();
  ASSERT_TRUE(activate(*window));
  EXPECT_FALSE(overlay->isVisible());
  // The model is published while the palette is still hidden.
  EXPECT_EQ(window->focusedValues().value(quickOpenKey()), &model);

  ASSERT_TRUE(showList());
  EXPECT_TRUE(overlay->isVisible());
  EXPECT_EQ(overlay->geometry(), overlay->parentWidget()->rect());
  EXPECT_EQ(overlay->panel()->y(), QuickOpenOverlay::panelTop);
  EXPECT_EQ(overlay->panel()->x(), (overlay->width() - QuickOpenOverlay::panelWidth) / 2);
  EXPECT_TRUE(overlay->field()->hasFocus());
  // A row's text drops the extension and its folder goes under Qt::UserRole + 1: ~/x/Cherry.md
  // gives Cherry and ~/x, while Apple.md has no folder and gives an empty string.
  EXPECT_EQ(overlay->list()->item(2)->text(), QStringLiteral("Cherry"));
  EXPECT_EQ(overlay->list()->item(2)->data(Qt::UserRole + 1), QStringLiteral("~/x"));
  EXPECT_EQ(overlay->list()->item(0)->data(Qt::UserRole + 1), QString());
  EXPECT_EQ(overlay->list()->currentRow(), 0);

  QLineEdit* field = overlay->field();
  // Up on the first row stays there instead of wrapping to the last.
  QTest::keyClick(field, Qt::Key_Up);
  EXPECT_EQ(model.selection(), 0);
  // From row 0 the three presses give 1, 2 and 2, as the selection stops at the last row.
  QTest::keyClick(field, Qt::Key_Down);
  QTest::keyClick(field, Qt::Key_Down);
  QTest::keyClick(field, Qt::Key_Down);
  EXPECT_EQ(model.selection(), 2);
  EXPECT_EQ(overlay->list()->currentRow(), 2);
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(opened, QStringList{files[2].url});
  EXPECT_FALSE(overlay->isVisible());

  ASSERT_TRUE(showList());
  QTest::keyClicks(field, QStringLiteral("ban"));
  EXPECT_EQ(model.query(), QStringLiteral("ban"));
  ASSERT_TRUE(testwait::until([&] { return overlay->list()->count() == 1; }));
  QTest::keyClick(field, Qt::Key_Escape);
  EXPECT_FALSE(model.isVisible());
  EXPECT_FALSE(overlay->isVisible());
  // Still the one document opened by Return above; Escape closes without opening.
  EXPECT_EQ(opened.size(), 1);
}

TEST_F(QuickOpenOverlayTest, ClicksAndMessages) {
  platform::SceneWindow* window = paletteWindow();
  ASSERT_TRUE(activate(*window));
  ASSERT_TRUE(showList());

  // On the panel: stays; on a row: opens that row; beside the panel: closes.
  QTest::mouseClick(overlay->panel(), Qt::LeftButton, {}, QPoint(overlay->panel()->width() - 2, 2));
  EXPECT_TRUE(model.isVisible());
  QListWidget* list = overlay->list();
  // visualItemRect() is in viewport coordinates, so the click goes to the viewport and not to the
  // list itself.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
  EXPECT_EQ(opened, QStringList{files[1].url});
  EXPECT_FALSE(model.isVisible());
  ASSERT_TRUE(showList());
  QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(4, overlay->height() - 4));
  EXPECT_FALSE(model.isVisible());
  EXPECT_EQ(opened.size(), 1);

  // A query that matches nothing says so; a blank one with no documents shows nothing.
  ASSERT_TRUE(showList());
  QTest::keyClicks(overlay->field(), QStringLiteral("zzz"));
  ASSERT_TRUE(testwait::until([&] { return !overlay->message()->isHidden(); }));
  EXPECT_EQ(overlay->message()->text(), QStringLiteral("No Matching Documents"));
  EXPECT_TRUE(overlay->list()->isHidden());
  model.close();
  // The model's first function returns this list, so the next showing has no documents and
  // showList() is satisfied by zero rows for zero matches.
  files.clear();
  ASSERT_TRUE(showList());
  QTest::keyClicks(overlay->field(), QStringLiteral("  "));
  EXPECT_TRUE(overlay->message()->isHidden());
  EXPECT_TRUE(overlay->list()->isHidden());
  QTest::keyClick(overlay->field(), Qt::Key_Return);
  EXPECT_TRUE(opened.size() == 1 && model.isVisible()) << "Return with no rows does nothing";
}

TEST_F(QuickOpenOverlayTest, ClosesWhenItsWindowStopsBeingKey) {
  platform::SceneWindow* window = paletteWindow();
  ASSERT_TRUE(activate(*window));
  ASSERT_TRUE(showList());
  platform::SceneWindow* other = make(QStringLiteral("other"));
  ASSERT_TRUE(activate(*other));
  EXPECT_FALSE(model.isVisible());
  // The current values now belong to the other window, which has no palette to publish.
  EXPECT_FALSE(platform::FocusedValues::current().value(quickOpenKey()).has_value());
  ASSERT_TRUE(activate(*window));
  EXPECT_FALSE(model.isVisible());
  // Coming back publishes the model again but does not reopen the palette.
  EXPECT_EQ(platform::FocusedValues::current().value(quickOpenKey()), &model);
}

}  // namespace
}  // namespace nv
