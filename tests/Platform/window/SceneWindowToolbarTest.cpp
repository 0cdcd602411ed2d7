// SPDX-License-Identifier: GPL-3.0-or-later
// A scene window's toolbar: the items of several contributors in column and
// placement order, each contributor's list replaced on its own, what the
// items show, and widgets that leave with their list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>

#include "Platform/window/SceneWindow.h"
#include "Platform/window/ToolbarItem.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/SceneWindows.h"

namespace nv::platform {
namespace {

// Drives a scene window's toolbar through lists of items handed over per contributor, and reads
// the result back both as the merged item list and as the actions in the toolbar. The fixture
// builds items whose label and help text derive from their identifier, and turns toolbar actions
// back into identifiers so that whole layouts can be compared at once. Icons come from a symbol
// provider shared by all scene windows, so the fixture clears it after each test. One test follows
// merging, replacement and widget lifetime in sequence, each step building on the lists set before
// it; the other changes the application palette and waits for the icons to be drawn again.
class SceneWindowToolbarTest : public nv::testing::SceneWindowTest {
 protected:
  void TearDown() override {
    // The provider is static and would carry over into the next test. It goes before the base
    // teardown because a provider may refer to locals of the test body, which has already
    // returned.
    SceneWindow::setSymbolProvider({});
    SceneWindowTest::TearDown();
  }

  // For "bold" this gives the label "bold label" and the help "bold help", so a text that turns up
  // on the wrong item is noticed. The action belongs to the fixture, not to the item or the
  // toolbar, and so survives its item being replaced.
  ToolbarItem actionItem(const QString& identifier, ToolbarItem::Column column,
                         ToolbarItem::Placement placement = ToolbarItem::Placement::automatic) {
    ToolbarItem item;
    item.identifier = identifier;
    item.column = column;
    item.placement = placement;
    item.action = new QAction(&actionOwner_);
    item.label = identifier + QStringLiteral(" label");
    item.symbolName = QStringLiteral("plus");
    item.helpText = identifier + QStringLiteral(" help");
    return item;
  }

  static QStringList identifiers(const QList<ToolbarItem>& items) {
    QStringList names;
    for (const ToolbarItem& item : items) names.append(item.identifier);
    return names;
  }

  // The toolbar's actions as item identifiers, "|" for a separator.
  static QStringList shown(const SceneWindow& window) {
    QStringList names;
    for (QAction* action : window.toolBar()->actions()) {
      if (action->isSeparator()) {
        names.append(QStringLiteral("|"));
        continue;
      }
      // Matches by action pointer through the window's own lookup. An action that belongs to no
      // item adds nothing to the list.
      for (const ToolbarItem& item : window.toolbarItems()) {
        if (window.toolbarAction(item.identifier) == action) names.append(item.identifier);
      }
    }
    return names;
  }

  // Parent of the actions the items use. As a fixture member it is destroyed only after TearDown()
  // has run.
  QObject actionOwner_;
};

TEST_F(SceneWindowToolbarTest, ContributorsMergeByColumnAndPlacementAndReplaceOnlyTheirOwnItems) {
  SceneWindow* window = make(QStringLiteral("W"));
  window->setToolbarIdentifier(QStringLiteral("main"));
  using Column = ToolbarItem::Column;
  using Placement = ToolbarItem::Placement;

  // An item built around a widget instead of an action, and without a symbol name; both are relied
  // on further down.
  ToolbarItem newItem;
  newItem.identifier = QStringLiteral("newItem");
  newItem.column = Column::sidebar;
  auto* menuButton = new QToolButton;
  menuButton->setPopupMode(QToolButton::InstantPopup);
  // The menu is a child of the button, so deleting the button takes the menu with it.
  menuButton->setMenu(new QMenu(menuButton));
  newItem.widget = menuButton;
  newItem.label = QStringLiteral("New Document or Folder");
  newItem.helpText = QStringLiteral("New Document or Folder");
  const QList<ToolbarItem> content{actionItem(QStringLiteral("sidebar"), Column::sidebar), newItem,
                                   actionItem(QStringLiteral("documentBack"), Column::detail, Placement::navigation)};
  ToolbarItem bold = actionItem(QStringLiteral("bold"), Column::detail);
  bold.enabled = false;
  const QList<ToolbarItem> editor{bold, actionItem(QStringLiteral("outline"), Column::detail, Placement::navigation),
                                  actionItem(QStringLiteral("styles"), Column::sidebar)};

  // The editor's list is set first although the content's items might be expected to lead: the
  // order of arrival decides ties between contributors.
  window->setToolbarItems(QStringLiteral("editor"), editor);
  window->setToolbarItems(QStringLiteral("content"), content);
  ASSERT_TRUE(activate(*window));
  // Sidebar column: "styles" from the editor, then the content's "sidebar" and "newItem". Detail
  // column: the navigation items "outline" and "documentBack", again editor first, then "bold"
  // with automatic placement.
  EXPECT_EQ(identifiers(window->toolbarItems()),
            (QStringList{"styles", "sidebar", "newItem", "outline", "documentBack", "bold"}))
      << "sidebar column first, navigation items first in a column, then contributors in the order they came";
  // The separator stands between the two columns and is not itself an item, which is why the item
  // list above has none.
  EXPECT_EQ(shown(*window), (QStringList{"styles", "sidebar", "newItem", "|", "outline", "documentBack", "bold"}));
  EXPECT_FALSE(window->toolBar()->isHidden());
  EXPECT_FALSE(window->toolBar()->isMovable());
  EXPECT_FALSE(window->toolBar()->isFloatable());
  EXPECT_EQ(window->toolBar()->objectName(), QStringLiteral("main"));

  // What the items show.
  QAction* back = window->toolbarAction(QStringLiteral("documentBack"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->text(), QStringLiteral("documentBack label"));
  EXPECT_EQ(back->toolTip(), QStringLiteral("documentBack help"));
  EXPECT_TRUE(back->icon().isNull()) << "no symbol drawings installed";
  EXPECT_FALSE(window->toolbarAction(QStringLiteral("bold"))->isEnabled());
  // The widget gets label and help text from its item, just as the actions do.
  EXPECT_EQ(menuButton->toolTip(), QStringLiteral("New Document or Folder"));
  EXPECT_EQ(menuButton->text(), QStringLiteral("New Document or Folder"));
  EXPECT_EQ(menuButton->parentWidget(), window->toolBar());
  EXPECT_EQ(window->toolbarAction(QStringLiteral("missing")), nullptr);

  // Symbols drawn once a provider is there, also for items already shown.
  QStringList asked;
  SceneWindow::setSymbolProvider([&asked](const QString& name) {
    asked.append(name);
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
  });
  // The same action pointer as before: installing the provider must give shown items their icon
  // without the lists being set again.
  EXPECT_FALSE(back->icon().isNull());
  EXPECT_TRUE(asked.contains(QStringLiteral("plus")));
  EXPECT_FALSE(asked.contains(QString())) << "an item without a symbol asks for none";

  // The editor's list replaced: the content's items stay, in place.
  window->setToolbarItems(QStringLiteral("editor"), {actionItem(QStringLiteral("italic"), Column::detail)});
  // "styles", "outline" and "bold" go together. "italic" comes last because "documentBack" is a
  // navigation item and precedes the automatic ones in its column.
  EXPECT_EQ(shown(*window), (QStringList{"sidebar", "newItem", "|", "documentBack", "italic"}));
  EXPECT_EQ(menuButton->parentWidget(), window->toolBar()) << "a widget kept across a rebuild stays in the toolbar";
  // Visibility is polled, since the toolbar may show a re-added widget only once events have been
  // processed.
  EXPECT_TRUE(testwait::until([&] { return menuButton->isVisible(); }));
  window->setToolbarItems(QStringLiteral("editor"), {});
  EXPECT_EQ(shown(*window), (QStringList{"sidebar", "newItem", "|", "documentBack"}));

  // The content's menu button leaves with its list, and is deleted.
  const QPointer<QToolButton> watched = menuButton;
  window->setToolbarItems(QStringLiteral("content"), {content[0]});
  // With the detail column empty there is nothing to divide, so the separator goes as well.
  EXPECT_EQ(shown(*window), (QStringList{"sidebar"}));
  // Checked without turning the event loop: the button has to be gone by the time
  // setToolbarItems() returns.
  EXPECT_TRUE(watched.isNull());
  window->setToolbarItems(QStringLiteral("content"), {});
  EXPECT_TRUE(window->toolBar()->isHidden()) << "an empty toolbar is hidden";
}

TEST_F(SceneWindowToolbarTest, SymbolsAreDrawnAnewInTheColoursOfANewPalette) {
  SceneWindow* window = make(QStringLiteral("W"));
  // The symbol in the palette's button text colour, as the application draws it.
  SceneWindow::setSymbolProvider([](const QString&) {
    QPixmap pixmap(16, 16);
    pixmap.fill(QApplication::palette().color(QPalette::ButtonText));
    return QIcon(pixmap);
  });
  window->setToolbarItems(QStringLiteral("editor"), {actionItem(QStringLiteral("bold"), ToolbarItem::Column::detail)});
  ASSERT_TRUE(activate(*window));
  QAction* bold = window->toolbarAction(QStringLiteral("bold"));
  // Samples the centre of the 16 by 16 icon. The provider fills the whole pixmap with one colour,
  // so a single pixel tells which palette it was drawn with.
  const auto tint = [&] { return bold->icon().pixmap(16, 16).toImage().pixelColor(8, 8); };
  const QPalette original = QApplication::palette();
  // A light and then a dark text colour: the second round can pass only if the icon is drawn again
  // after the first change.
  for (const QColor text : {QColor(230, 230, 230), QColor(20, 20, 20)}) {
    QPalette palette = original;
    palette.setColor(QPalette::ButtonText, text);
    QApplication::setPalette(palette);
    // Polled because the window learns of the new palette through events. It is an expectation
    // rather than an assertion so that a failure still reaches the line that restores the palette.
    EXPECT_TRUE(testwait::until([&] { return tint() == text; })) << text.name().toStdString();
  }
  // The palette belongs to the whole application and would otherwise colour later tests.
  QApplication::setPalette(original);
}

}  // namespace
}  // namespace nv::platform
