// SPDX-License-Identifier: GPL-3.0-or-later
// The table options button of an editor built through its wrapper: its
// place on the right border of the cell under the pointer, kept while the
// pointer is on it, the places where it never shows, its frame over a wide
// table's overlay, its hovered look, and the menu it opens for its cell.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <functional>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/tables/TableHitMap.h"
#include "MarkdownEngine/view/TableMenuButton.h"
#include "MarkdownEngine/view/WideTableOverlay.h"
#include "Platform/textview/TextViewFrame.h"
#include "Platform/view/HostedView.h"
#include "Platform/view/ReduceMotion.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

using platform::Range;

// Moves a pointer over drawn tables by calling updateTableMenuButton with window points and then
// checks which cell the options button belongs to and where it sits. The path runs from a cell's
// band in the hit map, through the picture's corner, to view and then window coordinates;
// MenuButtonEditor does these conversions. The button object is kept by the view and moved from
// cell to cell, so the tests look at its cell, its frame and whether it is hidden. The editor must
// be shown, drawn and focused first, since a view without focus hides the button.
QString menuButtonText() {
  return QStringLiteral(
      "Intro\n\n| a | bb | c |\n| --- | --- | --- |\n| hello world | two words | 3 |\n| x | y | z |\n\nend\n");
}

// Ten columns with long texts make a picture wider than the 600 point window, which is what gives
// the table a scrolling overlay. Shorter cells could let it fit, and the test that uses this text
// would lose its subject.
QString wideMenuButtonText() {
  QString text = QStringLiteral("Intro line.\n\n");
  text += QStringLiteral("| Alpha | Bravo | Charlie | Delta | Echo | Foxtrot | Golf | India | Juliet | Kilo |\n");
  text += QStringLiteral("| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |\n");
  text += QStringLiteral(
      "| a long first cell text | another long cell text | yet another long cell | a fourth long cell text | "
      "fifth long cell text | sixth long cell text | seventh long cell text | an eighth cell | a ninth cell | "
      "the last cell of the row |\n\nend\n");
  return text;
}

struct MenuButtonEditor {
  explicit MenuButtonEditor(const QString& text) : host(text) {
    host.make();
    // The window is made active as well as shown, because the view can only take the focus in an
    // active window.
    shown = host.showActive(QSize(600, 420));
    host.coordinator->restyleDocument({Range(0, view().string().size())}, std::nullopt);
    testwait::turn();
    // Focus comes last, after the tables are drawn, and gets its own turn of the event loop so
    // that its events have arrived before the first pointer update.
    view().setFocus();
    testwait::turn();
  }
  NativeTextView& view() const { return host.view(); }
  QPointF windowPoint(QPointF viewPoint) const {
    // Goes from view to widget to window coordinates. The point is rounded to whole units on the
    // way, so a test should not rely on a distance of less than one from an edge.
    return QPointF(view().mapTo(&host.window, view().widgetFromView(viewPoint).toPoint()));
  }
  // The picture's rectangle in view coordinates.
  QRectF image(const RenderedTable& table) const {
    return view().characterRect(table.anchor, table.map->imageSize())->translated(view().textContainerOrigin());
  }
  QRectF band(const RenderedTable& table, qsizetype row, qsizetype column) const {
    // Cells are stored row by row with the header as row 0. In a table of three columns, row 1 and
    // column 1 give index 4. The band is relative to the picture's corner.
    return table.map->cells().at(row * table.map->columnCount() + column).band;
  }
  // The button is made on demand, so it can be missing altogether as well as hidden, and both
  // count as not showing.
  bool buttonShows() const { return view().tableMenuButton && !view().tableMenuButton->isButtonHidden(); }

  test::WrapperHost host;
  bool shown = false;
};

TEST(TableMenuButtonTest, TheButtonSitsOnTheCellsRightBorderAndStaysWhileThePointerIsOnIt) {
  MenuButtonEditor editor(menuButtonText());
  ASSERT_TRUE(editor.shown);
  NativeTextView& view = editor.view();
  const qsizetype start = menuButtonText().indexOf(u'|');
  const std::optional<RenderedTable> table = view.renderedTableAt(start);
  ASSERT_TRUE(table);
  const QRectF image = editor.image(*table);
  const QRectF band = editor.band(*table, 1, 1);

  view.updateTableMenuButton(editor.windowPoint(image.topLeft() + band.center()));
  ASSERT_TRUE(editor.buttonShows());
  TableMenuButton& button = *view.tableMenuButton;
  EXPECT_EQ(button.cell, (TableMenuCell{start, 1, 1}));
  EXPECT_EQ(button.hostedView->superview(), view.frameView());
  // The button is as tall as its cell up to a limit of 22, and centred on the cell's height.
  const qreal height = std::min<qreal>(band.height(), 22);
  EXPECT_LE(height, 22);
  // The button is 10 wide and starts 5.5 left of the border. With a border at 200 it covers 194.5
  // to 204.5, so almost half of it lies over the next cell.
  const QRectF expected(image.left() + band.right() - 5.5, image.top() + band.center().y() - height / 2, 10, height);
  EXPECT_EQ(button.hostedView->frame(), expected);
  EXPECT_TRUE(view.accessibilityChildren().contains(&button));
  EXPECT_EQ(button.accessibleName(), QStringLiteral("Table Options"));

  // The part of the button over the next cell keeps it on its cell.
  const QPointF onButtonOverNextCell(expected.right() - 3, expected.center().y());
  ASSERT_GT(onButtonOverNextCell.x(), image.left() + band.right());
  view.updateTableMenuButton(editor.windowPoint(onButtonOverNextCell));
  EXPECT_EQ(button.cell, (TableMenuCell{start, 1, 1}));
  EXPECT_EQ(button.hostedView->frame(), expected);
  // Further into that cell it moves there.
  view.updateTableMenuButton(editor.windowPoint(image.topLeft() + editor.band(*table, 1, 2).center()));
  // The same button object now carries the new cell; the reference taken above stays good.
  EXPECT_EQ(button.cell, (TableMenuCell{start, 1, 2}));

  // Losing the focus hides it at once, with its hovered look.
  button.setHovered(true, false);
  // No event loop turn follows, so hiding must happen while the focus is being cleared. The button
  // also has to leave the accessibility children, or a screen reader could still reach it.
  view.clearFocus();
  EXPECT_TRUE(button.isButtonHidden());
  EXPECT_FALSE(button.isHovered());
  EXPECT_FALSE(view.accessibilityChildren().contains(&button));
}

TEST(TableMenuButtonTest, NoButtonWhereTheTableCannotBeEdited) {
  MenuButtonEditor editor(menuButtonText());
  ASSERT_TRUE(editor.shown);
  NativeTextView& view = editor.view();
  const std::optional<RenderedTable> table = view.renderedTableAt(menuButtonText().indexOf(u'|'));
  ASSERT_TRUE(table);
  const QPointF cell = editor.windowPoint(editor.image(*table).topLeft() + editor.band(*table, 1, 0).center());
  auto& coordinator = *editor.host.coordinator;
  // Two copies of the configuration, one with raw source mode on, so the case can switch over and
  // back without changing anything else.
  MarkdownEditorConfiguration raw = view.configuration();
  raw.rawSourceMode = true;
  const MarkdownEditorConfiguration plain = view.configuration();
  // Each case makes one condition true, and its undo takes it back. If an undo left something
  // behind, the next case would fail at its first step, where the button must show.
  struct Case {
    const char* name;
    std::function<void()> apply;
    std::function<void()> undo;
    std::optional<QPointF> point;
  };
  // The cases with the good cell point show that the condition alone hides the button. The first
  // and the last keep the view as it is and change only the point.
  const std::vector<Case> cases = {
      {"no point", [] {}, [] {}, std::nullopt},
      {"read-only", [&] { view.setEditable(false); }, [&] { view.setEditable(true); }, cell},
      {"raw source", [&] { view.setConfiguration(raw); }, [&] { view.setConfiguration(plain); }, cell},
      {"excluded by the host", [&] { view.isCursorExcluded = [](QPointF) { return true; }; },
       [&] { view.isCursorExcluded = nullptr; }, cell},
      {"owned by an overlay", [&] { view.isCursorOwnedByOverlay = [](QPointF) { return true; }; },
       [&] { view.isCursorOwnedByOverlay = nullptr; }, cell},
      {"stale parse", [&] { ++coordinator.parseGeneration; }, [&] { --coordinator.parseGeneration; }, cell},
      {"outside the table", [] {}, [] {}, editor.windowPoint(view.textContainerOrigin() + QPointF(4, 6))},
  };
  for (const Case& c : cases) {
    // Shows the button first, so that the second update has to hide one that is already there and
    // not merely avoid making it.
    view.updateTableMenuButton(cell);
    ASSERT_TRUE(editor.buttonShows()) << c.name;
    c.apply();
    view.updateTableMenuButton(c.point);
    EXPECT_FALSE(editor.buttonShows()) << c.name;
    c.undo();
  }

  MenuButtonEditor plainText(QStringLiteral("No tables here.\n\nJust text.\n"));
  ASSERT_TRUE(plainText.shown);
  plainText.view().updateTableMenuButton(plainText.windowPoint(plainText.view().textContainerOrigin() + QPointF(4, 6)));
  // Checks for no button at all, not for a hidden one: a text without tables never makes it.
  EXPECT_FALSE(plainText.view().tableMenuButton);
}

TEST(TableMenuButtonTest, OverAWideTableTheButtonStaysInsideTheVisiblePart) {
  MenuButtonEditor editor(wideMenuButtonText());
  ASSERT_TRUE(editor.shown);
  NativeTextView& view = editor.view();
  // The overlay is not there as soon as the editor is shown, so the test waits for it. The lookup
  // below would otherwise find the table without one.
  ASSERT_TRUE(testwait::until([&] { return view.wideTableOverlays.size() == 1; }));
  const std::optional<RenderedTable> table = view.renderedTableAt(wideMenuButtonText().indexOf(u'|'));
  ASSERT_TRUE(table && table->overlay);
  WideTableOverlay& overlay = *table->overlay;
  // The part of the table that can be seen, in view coordinates. The bands, by contrast, count
  // from the corner of the full picture.
  const QRectF visible = overlay.overlayFrame();
  const qsizetype last = table->map->columnCount() - 1;
  // The pulling in below is only tested if the last border, of column 9, really lies beyond the
  // visible width.
  ASSERT_GT(editor.band(*table, 1, last).right(), visible.width()) << "the last column lies outside";

  // A border outside the visible part: pulled to its right edge.
  const auto pulled = view.tableMenuButtonFrame(editor.band(*table, 1, last), *table);
  ASSERT_TRUE(pulled);
  EXPECT_EQ(pulled->first, overlay.host->superview());
  EXPECT_NEAR(pulled->second.right(), visible.right(), 0.5);
  // A border inside it: on the border.
  const QRectF firstBand = editor.band(*table, 1, 0);
  const auto onBorder = view.tableMenuButtonFrame(firstBand, *table);
  ASSERT_TRUE(onBorder);
  // Nothing is scrolled yet, so the border is simply the visible part's left edge plus the band's
  // right edge, with the usual 5.5 offset.
  EXPECT_NEAR(onBorder->second.left(), visible.left() + firstBand.right() - 5.5, 0.5);

  // The pointer over the overlay places the button there, for the overlay's table.
  view.updateTableMenuButton(editor.windowPoint(visible.topLeft() + firstBand.center()));
  ASSERT_TRUE(editor.buttonShows());
  EXPECT_EQ(view.tableMenuButton->cell, (TableMenuCell{table->origin, 1, 0}));
  EXPECT_EQ(view.tableMenuButton->hostedView->frame(), onBorder->second);

  // Scrolled to its far end, the first column's border no longer fits.
  overlay.scrollToPoint(QPointF(table->map->imageSize().width(), 0));
  overlay.reflectScrolledClipView();
  testwait::turn();
  // A border that has gone out on the left gives no frame, unlike one beyond the right edge, which
  // is pulled in. Callers have to handle the empty result.
  EXPECT_FALSE(view.tableMenuButtonFrame(firstBand, *table));
}

TEST(TableMenuButtonTest, TheHoveredLookAnimatesUnlessMotionIsReduced) {
  MenuButtonEditor editor(menuButtonText());
  ASSERT_TRUE(editor.shown);
  NativeTextView& view = editor.view();
  const std::optional<RenderedTable> table = view.renderedTableAt(menuButtonText().indexOf(u'|'));
  ASSERT_TRUE(table);
  view.updateTableMenuButton(editor.windowPoint(editor.image(*table).topLeft() + editor.band(*table, 1, 0).center()));
  ASSERT_TRUE(editor.buttonShows());
  TableMenuButton& button = *view.tableMenuButton;
  EXPECT_EQ(button.dotOpacity(), TableMenuButton::normalOpacity);

  // Fixes the setting so that the result does not depend on the machine the test runs on.
  platform::motion::setReduceMotionOverride(false);
  button.setHovered(true, true);
  EXPECT_TRUE(button.isHovered());
  // Opacity reports its final value straight away while the animation is still running. Scale is
  // therefore checked only after the animation has ended.
  EXPECT_EQ(button.dotOpacity(), TableMenuButton::hoveredOpacity);
  EXPECT_TRUE(button.isAnimating());
  EXPECT_TRUE(testwait::until([&] { return !button.isAnimating(); }));
  EXPECT_EQ(button.dotScale(), TableMenuButton::hoveredScale);

  platform::motion::setReduceMotionOverride(true);
  button.setHovered(false, true);
  // With reduced motion the request to animate is ignored, and both values are at their end when
  // the call returns.
  EXPECT_FALSE(button.isAnimating());
  EXPECT_EQ(button.dotScale(), 1.0);
  EXPECT_EQ(button.dotOpacity(), TableMenuButton::normalOpacity);
  // The override is shared by the whole process, so it is taken back for the tests that follow.
  // The checks since it was first set are all EXPECTs, so a failed one does not skip this line.
  platform::motion::setReduceMotionOverride(std::nullopt);
}

TEST(TableMenuButtonTest, ItsMenuActsOnItsCell) {
  MenuButtonEditor editor(menuButtonText());
  ASSERT_TRUE(editor.shown);
  NativeTextView& view = editor.view();
  const qsizetype start = menuButtonText().indexOf(u'|');
  const std::optional<RenderedTable> table = view.renderedTableAt(start);
  ASSERT_TRUE(table);
  // The caret is put outside the table on purpose. The row can then only end up in the right place
  // if the menu uses the button's cell and not the selection.
  view.setSelectedRange(Range(menuButtonText().indexOf(QStringLiteral("end")), 0));
  view.updateTableMenuButton(editor.windowPoint(editor.image(*table).topLeft() + editor.band(*table, 2, 1).center()));
  ASSERT_TRUE(editor.buttonShows());
  TableMenuButton& button = *view.tableMenuButton;
  // Returns while the menu is still open; a call that waited for the menu to close would block the
  // test here.
  ASSERT_TRUE(button.showMenu());
  ASSERT_TRUE(button.openMenu);
  // The hovered look stays while the menu is open, although no pointer is on the button.
  EXPECT_TRUE(button.isHovered());
  QAction* insert = nullptr;
  for (QAction* item : button.openMenu->actions())
    if (item->text() == QStringLiteral("Insert Row Below")) insert = item;
  ASSERT_TRUE(insert);
  insert->trigger();
  button.openMenu->close();
  // The edit need not have happened when trigger returns, so the test waits for the text to
  // change. The text compared next has the empty row after "| x | y | z |", the row of the
  // button's cell.
  ASSERT_TRUE(testwait::until([&] { return view.string() != menuButtonText(); }));
  EXPECT_EQ(
      view.string(),
      QStringLiteral("Intro\n\n| a | bb | c |\n| --- | --- | --- |\n| hello world | two words | 3 |\n| x | y | z |\n"
                     "|  |  |  |\n\nend\n"));

  // Assistive technology reads a menu button whose press opens the menu.
  editor.host.coordinator->restyleDocument({Range(0, view.string().size())}, std::nullopt);
  testwait::turn();
  view.updateTableMenuButton(editor.windowPoint(editor.image(*view.renderedTableAt(start)).topLeft() +
                                                editor.band(*view.renderedTableAt(start), 1, 0).center()));
  ASSERT_TRUE(editor.buttonShows());
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
  ASSERT_TRUE(accessible && accessible->actionInterface());
  EXPECT_EQ(accessible->role(), QAccessible::ButtonMenu);
  EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Table Options"));
  // Goes through the accessibility interface and not through showMenu, so this checks that the
  // press action is connected to the menu.
  accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  ASSERT_TRUE(button.openMenu);
  button.openMenu->close();

  // Hidden, the button opens nothing.
  button.setButtonHidden(true);
  // Being called directly is not enough: the method itself checks that the button is visible and
  // reports false.
  EXPECT_FALSE(button.showMenu());
}

}  // namespace
}  // namespace nv
