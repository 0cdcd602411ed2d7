// SPDX-License-Identifier: GPL-3.0-or-later
// Selecting inside table pictures in an editor built through its wrapper:
// a press handed to the table tracking selects by character, word or cell
// and its drags extend the selection over cells and out into the text;
// Shift extends with no tracking; the release ends the selecting once; and
// the tints over the pictures follow the selection.
#include <gtest/gtest.h>

#include <QApplication>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/styling/LayoutBridge.h"
#include "MarkdownEngine/tables/TableHitMap.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

using platform::Range;

QString tableSelectionText() {
  return QStringLiteral(
      "Intro\n\n| a | bb | c |\n| --- | --- | --- |\n| hello world | two words | 3 |\n| x | y | z |\n\n"
      "after\n\n| p | q |\n| --- | --- |\n| r | s |\n\nend\n");
}

qsizetype selectionAt(const QString& needle) { return tableSelectionText().indexOf(needle); }

// A shown, focused editor with every table drawn; every selection change is recorded.
struct TableSelectionEditor {
  TableSelectionEditor() : host(tableSelectionText()) {
    host.make();
    shown = host.showActive(QSize(600, 500));
    host.coordinator->restyleDocument({Range(0, view().string().size())}, std::nullopt);
    testwait::turn();
    view().setFocus();
    testwait::turn();
    QObject::connect(&view(), &platform::TextView::selectionDidChange, &view(), [this] {
      changes.append({view().selectedRange(), view().isStillSelecting()});
    });
  }
  NativeTextView& view() const { return host.view(); }
  // The view point over the caret spot of source offset `location`.
  QPointF spotPoint(qsizetype location) const {
    const std::optional<RenderedTable> table = view().renderedTableAt(location);
    if (!table) return {};
    return view().tableSpotRect(*table, location)->center();
  }
  static platform::MouseEventInfo event(platform::EventInfo::Type type, QPointF at, int clicks,
                                        Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    platform::MouseEventInfo info;
    info.type = type;
    info.location = at;
    info.clickCount = clicks;
    info.modifiers = modifiers;
    return info;
  }
  int stillSelectingEnds() const {
    int ends = 0;
    for (qsizetype i = 1; i < changes.size(); ++i)
      if (changes[i - 1].second && !changes[i].second) ++ends;
    return ends;
  }

  test::WrapperHost host;
  bool shown = false;
  QList<std::pair<Range, bool>> changes;
};

TEST(TableSelectionTest, ClickCountsChooseTheUnitAndDragsExtendItOverCells) {
  const qsizetype hello = selectionAt(QStringLiteral("hello"));
  const qsizetype world = selectionAt(QStringLiteral("world"));
  const qsizetype two = selectionAt(QStringLiteral("two"));
  const qsizetype wordsEnd = two + QStringLiteral("two words").size();
  struct Case {
    const char* name;
    int clicks;
    Range anchor;
    Range dragged;
  };
  const Case cases[] = {
      {"character", 1, Range(world + 2, 0), Range(world + 2, two + 1 - (world + 2))},
      {"word", 2, Range(world, 5), Range(world, two + 3 - world)},
      {"cell", 3, Range(hello, 11), Range(hello, wordsEnd - hello)},
  };
  for (const Case& c : cases) {
    TableSelectionEditor editor;
    ASSERT_TRUE(editor.shown);
    NativeTextView& view = editor.view();
    ASSERT_TRUE(view.renderedTableAt(hello));
    view.setSelectedRange(Range(0, 0));
    editor.changes.clear();

    using Type = platform::EventInfo::Type;
    view.trackTableSelection(TableSelectionEditor::event(Type::mouseDown, editor.spotPoint(world + 2), c.clicks),
                             world + 2);
    EXPECT_TRUE(view.isTrackingMouse()) << c.name;
    EXPECT_EQ(view.selectedRange(), c.anchor) << c.name;
    EXPECT_TRUE(view.isStillSelecting()) << c.name;
    view.mouseDragged(TableSelectionEditor::event(Type::dragging, editor.spotPoint(two + 1), c.clicks));
    EXPECT_EQ(view.selectedRange(), c.dragged) << c.name;
    EXPECT_TRUE(view.isStillSelecting()) << c.name;
    view.mouseUp(TableSelectionEditor::event(Type::mouseUp, editor.spotPoint(two + 1), c.clicks));
    EXPECT_FALSE(view.isTrackingMouse()) << c.name;
    EXPECT_EQ(view.selectedRange(), c.dragged) << c.name;
    EXPECT_FALSE(view.isStillSelecting()) << c.name;
    EXPECT_EQ(editor.stillSelectingEnds(), 1) << c.name;
    EXPECT_FALSE(editor.changes.last().second) << c.name;
  }
}

TEST(TableSelectionTest, DraggingOutOfTheTableExtendsThroughTheText) {
  TableSelectionEditor editor;
  ASSERT_TRUE(editor.shown);
  NativeTextView& view = editor.view();
  const qsizetype hello = selectionAt(QStringLiteral("hello"));
  const qsizetype after = selectionAt(QStringLiteral("after"));
  using Type = platform::EventInfo::Type;
  view.trackTableSelection(TableSelectionEditor::event(Type::mouseDown, editor.spotPoint(hello), 2), hello);
  ASSERT_EQ(view.selectedRange(), Range(hello, 5));
  // Right of the end of "after": the insertion index is that line's end.
  const QRectF last =
      view.layoutBridge.lock()->boundingRect(Range(after + 4, 1)).translated(view.textContainerOrigin());
  const QPointF past(last.right() + 40, last.center().y());
  view.mouseDragged(TableSelectionEditor::event(Type::dragging, past, 2));
  EXPECT_EQ(view.selectedRange(), Range(hello, after + 5 - hello));
  // Back into the table, the selection shrinks to the word under the pointer.
  view.mouseDragged(
      TableSelectionEditor::event(Type::dragging, editor.spotPoint(selectionAt(QStringLiteral("two")) + 1), 2));
  EXPECT_EQ(view.selectedRange(), Range(hello, selectionAt(QStringLiteral("two")) + 3 - hello));
  view.mouseUp(TableSelectionEditor::event(Type::mouseUp, past, 2));
  EXPECT_EQ(editor.stillSelectingEnds(), 1);
}

TEST(TableSelectionTest, ShiftExtendsTheSelectionWithoutTracking) {
  TableSelectionEditor editor;
  ASSERT_TRUE(editor.shown);
  NativeTextView& view = editor.view();
  const qsizetype two = selectionAt(QStringLiteral("two"));
  const qsizetype world = selectionAt(QStringLiteral("world"));
  const qsizetype x = selectionAt(QStringLiteral("x |"));
  using Type = platform::EventInfo::Type;
  struct Case {
    const char* name;
    qsizetype offset;
    Range expected;
  };
  const Case cases[] = {
      {"before the selection", world + 2, Range(world + 2, two + 3 - (world + 2))},
      {"after the selection", x, Range(two, x - two)},
  };
  for (const Case& c : cases) {
    view.setSelectedRange(Range(two, 3));
    editor.changes.clear();
    view.trackTableSelection(
        TableSelectionEditor::event(Type::mouseDown, editor.spotPoint(c.offset), 1, Qt::ShiftModifier), c.offset);
    EXPECT_EQ(view.selectedRange(), c.expected) << c.name;
    EXPECT_FALSE(view.isTrackingMouse()) << c.name;
    EXPECT_FALSE(view.isStillSelecting()) << c.name;
    EXPECT_EQ(editor.changes.size(), 1) << c.name;
  }
}

TEST(TableSelectionTest, TintsFollowTheSelectionOverEachPicture) {
  TableSelectionEditor editor;
  ASSERT_TRUE(editor.shown);
  NativeTextView& view = editor.view();
  const qsizetype first = selectionAt(QStringLiteral("| a"));
  const qsizetype second = selectionAt(QStringLiteral("| p"));
  const std::optional<RenderedTable> table = view.renderedTableAt(first);
  const std::optional<RenderedTable> other = view.renderedTableAt(second);
  ASSERT_TRUE(table && other);
  const QRectF image =
      view.characterRect(table->anchor, table->map->imageSize())->translated(view.textContainerOrigin());

  // Half a cell: one tint over the first picture with the hit map's rectangles.
  const qsizetype hello = selectionAt(QStringLiteral("hello"));
  view.setSelectedRange(Range(hello, 5));
  ASSERT_GE(view.tableSelectionViews.size(), 1u);
  const TableSelectionView& tint = view.tableSelectionViews[0];
  EXPECT_FALSE(tint.hidden);
  EXPECT_EQ(tint.frame, image);
  EXPECT_EQ(tint.rects, table->map->selectionRects(hello - table->origin, 5));
  EXPECT_EQ(tint.color, view.tableSelectionColor());
  EXPECT_FALSE(tint.color == platform::Color::system(platform::SystemColor::unemphasizedSelectedTextBackgroundColor));

  // From inside the first table to inside the second: two tints, the first
  // covering its whole picture in one rectangle.
  view.setSelectedRange(Range(first, second + 3 - first));
  ASSERT_EQ(view.tableSelectionViews.size(), 2u);
  EXPECT_EQ(view.tableSelectionViews[0].rects, QList<QRectF>{QRectF(QPointF(), table->map->imageSize())});
  EXPECT_FALSE(view.tableSelectionViews[1].hidden);

  // Back to one table: the second view stays, hidden.
  view.setSelectedRange(Range(hello, 5));
  ASSERT_EQ(view.tableSelectionViews.size(), 2u);
  EXPECT_FALSE(view.tableSelectionViews[0].hidden);
  EXPECT_TRUE(view.tableSelectionViews[1].hidden);

  // Without the focus the tint takes the inactive selection colour.
  view.clearFocus();
  testwait::turn();
  view.updateTableSelectionViews();
  EXPECT_EQ(view.tableSelectionViews[0].color,
            platform::Color::system(platform::SystemColor::unemphasizedSelectedTextBackgroundColor));
  view.setFocus();
  testwait::turn();
  EXPECT_EQ(view.tableSelectionViews[0].color, view.tableSelectionColor());

  // Raw source mode shows no tints and hides the earlier ones.
  MarkdownEditorConfiguration raw = view.configuration();
  raw.rawSourceMode = true;
  view.setConfiguration(raw);
  view.updateTableSelectionViews();
  EXPECT_TRUE(view.tableSelectionViews[0].hidden);
  EXPECT_TRUE(view.tableSelectionViews[1].hidden);

  // An empty selection hides them too.
  raw.rawSourceMode = false;
  view.setConfiguration(raw);
  view.setSelectedRange(Range(hello, 5));
  EXPECT_FALSE(view.tableSelectionViews[0].hidden);
  view.setSelectedRange(Range(hello, 0));
  EXPECT_TRUE(view.tableSelectionViews[0].hidden);
  EXPECT_EQ(view.lastTableSelection, Range(hello, 0));
}

}  // namespace
}  // namespace nv
