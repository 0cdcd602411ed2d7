// SPDX-License-Identifier: GPL-3.0-or-later
// The outline list shown in a window: rows and their looks, collapsing
// branches, clicks, keys, the update rules and the click flash.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "MarkdownEngine/commands/MarkdownOutlineView.h"
#include "MarkdownEngine/commands/MarkdownOutlineViewController.h"
#include "MarkdownEngine/commands/OutlineCell.h"
#include "MarkdownEngine/commands/OutlineClickFeedback.h"
#include "MarkdownEngine/commands/OutlineDisclosureButton.h"
#include "MarkdownEngine/commands/OutlineRowView.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/view/ReduceMotion.h"
#include "tests/support/EventLoopWait.h"

namespace nv {
namespace {

// Drives the outline list in a real window and checks what it shows, selects and reports. The
// fixture holds a MarkdownOutlineView as plain settings, and the controller made from it owns the
// collapsing state and the visible rows. A test changes the settings and then calls update(),
// which hands them to the existing list. Clicks and keys go the other way, through the list to the
// two callbacks, which record item ids. Ids, item positions and shown rows are equal only while
// nothing is collapsed.
QList<MarkdownOutlineItem> outlineViewItems(std::initializer_list<std::pair<int, const char*>> levelsAndTitles) {
  QList<MarkdownOutlineItem> items;
  // The size is read before the append, so ids run 0, 1, 2 and so on, and equal the positions in
  // the list.
  for (const auto& [level, title] : levelsAndTitles) items.append({int(items.size()), level, QString::fromUtf8(title)});
  return items;
}

// The colours are pure and distinct so that painted pixels can be told apart: the click flash is
// recognised by the red. The second value is left unset, and the hover test then expects the
// selection colour at half alpha.
MarkdownOutlineStyle outlineViewStyle() {
  return {platform::Color::srgb(1, 0, 0), std::nullopt, platform::Color::srgb(0, 0, 1),
          platform::Color::srgb(0, 0.5, 0), 10};
}

// A host window that embeds the outline the way an application does and
// records what the callbacks hear.
class MarkdownOutlineViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fixes the motion setting so that the flash does not depend on the machine running the tests.
    platform::motion::setReduceMotionOverride(false);
    outline.items = outlineViewItems({{1, "One"}, {2, "Two"}, {3, "Three"}, {2, "Four"}, {1, "Five"}});
    outline.current = 2;
    outline.style = outlineViewStyle();
    outline.documentID = QStringLiteral("doc");
    outline.onSelect = [this](int id) { selected.push_back(id); };
    outline.onKeyboardSelect = [this](int id) { keyboardSelected.push_back(id); };
    // The controller must exist before the view is made, because makeNSView and updateNSView
    // receive it as a plain pointer while the fixture keeps ownership.
    controller = outline.makeCoordinator();
    QWidget* view = outline.makeNSView({controller.get()});
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    outline.updateNSView(view, {controller.get()});
    window.resize(260, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    // Keyboard focus works only in an active window, so the tests that send keys or check
    // hasFocus() depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  // The override is not part of the fixture and would otherwise carry over into later tests.
  void TearDown() override { platform::motion::setReduceMotionOverride(std::nullopt); }

  // Passes the present settings to the same list and controller. Changing a field of `outline` has
  // no tested effect until this runs.
  void update() { outline.updateNSView(&table(), {controller.get()}); }
  OutlineTableView& table() const { return *controller->tableView(); }
  OutlineCell& cell(int row) const { return *table().rowView(row)->cell(); }
  // The point is in viewport coordinates and assumes that the list is not scrolled. With a row
  // height h, row 1 has its centre at h + h / 2.
  QPoint rowCenter(int row) const {
    return QPoint(table().viewport()->width() / 2, row * OutlineTableView::rowHeight + OutlineTableView::rowHeight / 2);
  }
  // Goes from each visible row through its itemIndex to the item's id, so the result shows which
  // headings are hidden. With the first branch collapsed it is {0, 4}.
  std::vector<int> shownItemIDs() const {
    std::vector<int> ids;
    for (const auto& row : controller->visibleRows) ids.push_back(controller->items[row.itemIndex].id);
    return ids;
  }

  MarkdownOutlineView outline;
  // Members are destroyed in reverse order, so the window and its list go before the controller
  // they were built with. Moving this below `window` would turn that round.
  std::unique_ptr<MarkdownOutlineView::Controller> controller;
  QWidget window;  // owns the list
  std::vector<int> selected;
  std::vector<int> keyboardSelected;
};

TEST_F(MarkdownOutlineViewTest, ShowsIndentedRowsCollapsesClicksAndAnswersKeys) {
  ASSERT_EQ(table().numberOfRows(), 5);
  const int levels[] = {1, 2, 3, 2, 1};
  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(cell(row).indent(), levels[row] - 1) << row;
    // Comparing two booleans checks both directions: level 1 is DemiBold and the deeper levels are
    // not.
    EXPECT_EQ(cell(row).label().font().weight() == QFont::DemiBold, levels[row] == 1) << row;
    // x0 = 14 × indent + 14; the title starts 18 further.
    EXPECT_EQ(cell(row).label().geometry().x(), 14 * (levels[row] - 1) + 32) << row;
  }
  // The third level takes the secondary colour, while the second level still has the normal text
  // colour.
  EXPECT_EQ(cell(2).label().color(), outlineViewStyle().secondaryText);
  EXPECT_EQ(cell(1).label().color(), outlineViewStyle().text);
  EXPECT_EQ(table().selectedRow(), 2);
  EXPECT_EQ(table().accessibleName(), QStringLiteral("Outline"));

  // The chevron of the first item hides its branch; the current heading
  // inside it selects the collapsed row. Nothing is selected or activated.
  OutlineDisclosureButton* chevron = cell(0).disclosureButton();
  ASSERT_TRUE(chevron && chevron->isVisible());
  EXPECT_EQ(chevron->accessibleName(), QStringLiteral("Collapse Subheadings"));
  QTest::mouseClick(chevron, Qt::LeftButton, {}, chevron->rect().center());
  // The branch ends at the next heading of the same level: "Five" has level 1 like "One", so only
  // ids 1 to 3 disappear.
  EXPECT_EQ(shownItemIDs(), (std::vector<int>{0, 4}));
  EXPECT_EQ(table().selectedRow(), 0);
  EXPECT_EQ(cell(0).disclosureButton()->isCollapsed(), std::optional<bool>(true));
  EXPECT_EQ(cell(0).disclosureButton()->toolTip(), QStringLiteral("Expand Subheadings"));
  EXPECT_TRUE(selected.empty());
  EXPECT_TRUE(keyboardSelected.empty());

  // A click on a row flashes it and selects its heading.
  QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, rowCenter(1));
  // Row 1 now shows the item with id 4, so this also proves that the callback gets the id and not
  // the row.
  EXPECT_EQ(selected, (std::vector<int>{4}));
  OutlineRowView* flashed = table().rowView(1);
  ASSERT_TRUE(flashed && flashed->clickFeedback());
  EXPECT_EQ(table().flashedRow(), flashed);
  const QImage painted = flashed->grab().toImage();
  EXPECT_EQ(painted.pixelColor(10, 13), QColor(255, 0, 0)) << "the flash's fill, inside its 8 × 1 inset";
  EXPECT_NE(painted.pixelColor(4, 13), QColor(255, 0, 0)) << "outside the inset";

  // Keys with the list focused.
  ASSERT_TRUE(table().hasFocus());
  QTest::keyClick(&table(), Qt::Key_Up);
  // Arrow keys report through onKeyboardSelect, and `selected` stays as the click left it. Up goes
  // from row 1 to row 0, which is id 0.
  EXPECT_EQ(keyboardSelected, (std::vector<int>{0}));
  QTest::keyClick(&table(), Qt::Key_Down);
  EXPECT_EQ(keyboardSelected, (std::vector<int>{0, 4}));
  QTest::keyClick(&table(), Qt::Key_Return);
  // Return and the keypad's Enter count as activation: they call onSelect for the selected row
  // again, without moving it.
  EXPECT_EQ(selected, (std::vector<int>{4, 4}));
  QTest::keyClick(&table(), Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(selected, (std::vector<int>{4, 4, 4}));
  // The event is built here and sent directly because its accepted flag is read afterwards.
  // Shift+Return is consumed but calls neither callback, so both counts stay.
  QKeyEvent shiftReturn(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier);
  QApplication::sendEvent(&table(), &shiftReturn);
  EXPECT_TRUE(shiftReturn.isAccepted()) << "the list handles it";
  EXPECT_EQ(selected.size(), 3u);
  EXPECT_EQ(keyboardSelected.size(), 2u);
}

TEST_F(MarkdownOutlineViewTest, KeysMoveTheSelectionAsATableDoes) {
  outline.onKeyboardSelect = nullptr;  // moves then call onSelect
  update();
  table().setFocus();
  // Each step starts from the row the previous one left, and the first from row 2, the current
  // heading of SetUp. Up at row 0 and Down at row 4 stay where they are, so six keys give only
  // four calls.
  const struct {
    Qt::Key key;
    int row;
  } steps[] = {{Qt::Key_Home, 0}, {Qt::Key_Up, 0},     {Qt::Key_End, 4},
               {Qt::Key_Down, 4}, {Qt::Key_PageUp, 0}, {Qt::Key_Down, 1}};
  for (const auto& step : steps) {
    QTest::keyClick(&table(), step.key);
    EXPECT_EQ(table().selectedRow(), step.row) << step.key;
  }
  // Only moves that changed the row call back.
  EXPECT_EQ(selected, (std::vector<int>{0, 4, 0, 1}));
}

TEST_F(MarkdownOutlineViewTest, UpdatesReloadOnlyForNewItemsDocumentsOrStyles) {
  table().clearFocus();
  // The list must not have the focus here, since a focused list with a keyboard callback ignores a
  // new current heading.
  ASSERT_EQ(window.focusWidget(), nullptr);
  // The hovered row serves as a probe: a reload resets it to -1, while an update without one
  // leaves it at 3.
  table().setHoveredRow(3);
  update();  // nothing changed
  EXPECT_EQ(table().hoveredRow(), 3) << "no reload";

  outline.current = 4;
  update();
  EXPECT_EQ(table().selectedRow(), 4);
  EXPECT_EQ(table().hoveredRow(), 3) << "a new current heading only moves the selection";

  // While the reader moves through the focused list, the editor's heading does not pull it.
  table().setFocus();
  outline.current = 1;
  update();
  EXPECT_EQ(table().selectedRow(), 4);
  // Without a keyboard callback the focus no longer holds the selection, so the next current
  // heading moves it from row 4 to row 0.
  outline.onKeyboardSelect = nullptr;
  outline.current = 0;
  update();
  EXPECT_EQ(table().selectedRow(), 0);

  // One changed field is enough for the style to count as new, although the items and the document
  // are the same.
  outline.style->radius = 4;
  update();
  EXPECT_EQ(table().hoveredRow(), -1) << "another style reloads";

  controller->toggleBranch(0);
  ASSERT_EQ(shownItemIDs(), (std::vector<int>{0, 4}));
  outline.documentID = QStringLiteral("other");
  update();
  EXPECT_EQ(shownItemIDs(), (std::vector<int>{0, 1, 2, 3, 4})) << "another document expands everything";
}

// Collapsed branches are stored by id, and ids here are positions. An edit keeps the branch at id
// 0 collapsed if the heading now at that id has the same level and title and still has
// subheadings. A new "One" inserted above therefore takes over the collapsed state of the old one,
// while a "Zero" there does not.
TEST_F(MarkdownOutlineViewTest, CollapsedBranchesSurviveEditsThatKeepTheirHeading) {
  const struct {
    const char* what;
    QList<MarkdownOutlineItem> next;
    bool staysCollapsed;
  } cases[] = {
      {"text edited elsewhere", outlineViewItems({{1, "One"}, {2, "Two"}, {3, "Three"}, {2, "Four"}, {1, "Five!"}}),
       true},
      {"its title changed", outlineViewItems({{1, "One!"}, {2, "Two"}, {3, "Three"}, {2, "Four"}, {1, "Five"}}), false},
      {"a heading above with the same level and title",
       outlineViewItems({{1, "One"}, {2, "New"}, {1, "One"}, {2, "Two"}, {3, "Three"}, {2, "Four"}, {1, "Five"}}),
       true},
      {"a heading above of another title",
       outlineViewItems({{1, "Zero"}, {2, "New"}, {1, "One"}, {2, "Two"}, {3, "Three"}, {2, "Four"}, {1, "Five"}}),
       false},
      {"its subheadings gone", outlineViewItems({{1, "One"}, {1, "Five"}}), false},
  };
  for (const auto& c : cases) {
    outline.items = outlineViewItems({{1, "One"}, {2, "Two"}, {3, "Three"}, {2, "Four"}, {1, "Five"}});
    update();
    // A case that stays collapsed can leave id 0 in the set. Without this the toggle below would
    // expand the branch for the next case instead of collapsing it.
    controller->collapsedIDs.clear();
    controller->toggleBranch(0);
    ASSERT_TRUE(controller->collapsedIDs.contains(0)) << c.what;
    outline.items = c.next;
    update();
    EXPECT_EQ(controller->collapsedIDs.contains(0), c.staysCollapsed) << c.what;
    if (!c.staysCollapsed) {
      // With nothing collapsed, each item has its own row, so the two counts agree.
      EXPECT_EQ(controller->visibleRows.size(), std::size_t(c.next.size())) << c.what;
    }
  }
}

TEST_F(MarkdownOutlineViewTest, LevelsFromTwoAndBranchesOfLevelTwo) {
  outline.style = std::nullopt;
  // With no level 1 in the list, level 2 takes indent 0, yet its font stays Normal because only
  // level 1 is DemiBold. The empty title has the deeper "F" behind it, and "E" is followed by its
  // own level.
  outline.items = outlineViewItems({{2, "A"}, {3, "B"}, {4, "C"}, {3, "D"}, {2, "E"}, {2, ""}, {4, "F"}});
  outline.current = 2;
  update();
  EXPECT_EQ(cell(0).indent(), 0);
  EXPECT_EQ(cell(0).label().font().weight(), QFont::Normal);
  // Without a style the labels fall back to the system's label colours, again with the secondary
  // one for the deeper heading.
  EXPECT_EQ(cell(0).label().color(), platform::Color::system(platform::SystemColor::labelColor));
  EXPECT_EQ(cell(2).label().color(), platform::Color::system(platform::SystemColor::secondaryLabelColor));
  // "E" has no deeper follower: no chevron. An empty title shows "Untitled" with an empty tool tip.
  EXPECT_TRUE(!cell(4).disclosureButton() || cell(4).disclosureButton()->isHidden());
  EXPECT_EQ(cell(5).label().text(), QStringLiteral("Untitled"));
  EXPECT_TRUE(cell(5).toolTip().isEmpty());
  EXPECT_EQ(cell(1).toolTip(), QStringLiteral("B"));

  controller->toggleBranch(0);
  // Collapsing "A" hides "B", "C" and "D", and "E" ends the branch at level 2. The current heading
  // is "C", so the selection moves up to the row of "A".
  EXPECT_EQ(shownItemIDs(), (std::vector<int>{0, 4, 5, 6}));
  EXPECT_EQ(table().selectedRow(), 0) << "the current heading is hidden in the branch";
  // A stored collapsed id of a heading without subheadings drops out.
  controller->toggleBranch(4);
  EXPECT_FALSE(controller->collapsedIDs.contains(4));
  EXPECT_EQ(shownItemIDs(), (std::vector<int>{0, 4, 5, 6}));

  // Assistive technology sees the chevron as a button and can press it.
  QAccessibleInterface* chevron = QAccessible::queryAccessibleInterface(cell(0).disclosureButton());
  ASSERT_TRUE(chevron && chevron->actionInterface());
  EXPECT_EQ(chevron->role(), QAccessible::Button);
  EXPECT_EQ(chevron->text(QAccessible::Name), QStringLiteral("Expand Subheadings"));
  chevron->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  // The press may take effect after doAction() has returned, so the test waits until all seven
  // items are shown again.
  EXPECT_TRUE(testwait::until([&] { return shownItemIDs().size() == 7; })) << "the press clicks it";
}

TEST_F(MarkdownOutlineViewTest, TheFlashFadesOrGoesAtOnceWhenMotionIsReduced) {
  platform::Scheduler& scheduler = platform::Scheduler::instance();
  for (const bool reduce : {false, true}) {
    platform::motion::setReduceMotionOverride(reduce);
    QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, rowCenter(1));
    OutlineRowView* row = table().rowView(1);
    // The feedback object deletes itself from view during the test, and a QPointer turns null
    // then, where a plain pointer would dangle.
    QPointer<OutlineClickFeedback> feedback = row->clickFeedback();
    ASSERT_TRUE(feedback);
    // Without motion the flash holds for the whole time, 0.24. Otherwise it holds for 0.1 and then
    // fades for 140 ms, which adds up to the same in seconds.
    EXPECT_EQ(scheduler.pendingDelay(feedback, OutlineRowView::flashHoldKey()), reduce ? 0.24 : 0.1);
    ASSERT_TRUE(testwait::until([&] { return !scheduler.isPending(feedback, OutlineRowView::flashHoldKey()); }));
    if (reduce) {
      EXPECT_EQ(row->clickFeedback(), nullptr) << "removed without fading";
    } else {
      // When the hold ends, a fading flash is still attached to its row. Only the end of the fade
      // detaches it.
      ASSERT_EQ(row->clickFeedback(), feedback.data());
      ASSERT_TRUE(feedback->fade());
      EXPECT_EQ(feedback->fade()->duration(), 140);
      EXPECT_EQ(feedback->fade()->easingCurve().type(), QEasingCurve::BezierSpline);
      EXPECT_TRUE(testwait::until([&] { return !row->clickFeedback(); }));
    }
    // The row can let go of the feedback before the object itself is deleted, so its end is
    // awaited separately.
    EXPECT_TRUE(testwait::until([&] { return feedback.isNull(); }));
  }
}

TEST_F(MarkdownOutlineViewTest, HoverFollowsTheMouseAndAReloadDropsIt) {
  // Moves reach the list through the row's cell, which does not track the mouse itself.
  const auto moveOver = [this](int row) {
    OutlineCell& target = cell(row);
    const QPointF at(40, 10);
    // The event carries the global position that matches the cell's local point, and no button, so
    // that it counts as hovering and not as a drag.
    QMouseEvent move(QEvent::MouseMove, at, target.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &move);
  };
  moveOver(3);
  EXPECT_EQ(table().hoveredRow(), 3);
  EXPECT_TRUE(table().rowView(3)->isHovered());
  moveOver(1);
  EXPECT_EQ(table().hoveredRow(), 1);
  EXPECT_FALSE(table().rowView(3)->isHovered());
  // Both pixels are taken at the same place, and neither row is the selected one, row 2, so the
  // difference can come only from the hover.
  const QColor hovered = table().rowView(1)->grab().toImage().pixelColor(12, 13);
  const QColor plain = table().rowView(3)->grab().toImage().pixelColor(12, 13);
  EXPECT_NE(hovered, plain);
  EXPECT_EQ(table().rowView(1)->hoverColor(), outlineViewStyle().selection.withAlphaComponent(0.5));
  QEvent leave(QEvent::Leave);
  // Leaving is sent to the viewport, not to a cell, and clears the hover for the whole list.
  QApplication::sendEvent(table().viewport(), &leave);
  EXPECT_EQ(table().hoveredRow(), -1);

  moveOver(2);
  // The renamed item is in row 4 and the hover in row 2: a reload drops the hover even when its
  // own row did not change.
  outline.items[4].title = QStringLiteral("Renamed");
  update();
  EXPECT_EQ(table().hoveredRow(), -1) << "a reload drops the hover";
  EXPECT_FALSE(table().rowView(2)->isHovered());
}

}  // namespace
}  // namespace nv
