// SPDX-License-Identifier: GPL-3.0-or-later
// Tables drawn as pictures in an editor built through its wrapper: the
// lookups by index and point, caret spots and cell ranges, the input
// method's rectangle, the keys that leave or extend a table, and the
// cancelled composition in a cell.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/TableCaretCommand.h"
#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/tables/TableHitMap.h"
#include "MarkdownEngine/tables/TableStyling.h"
#include "Platform/text/AttributedString.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

using platform::Command;
using platform::Range;
using platform::SelectionGranularity;

// Checks that an index in a table's source text and a point on its drawn picture lead to each
// other. An index must first fall in a table token of the current parse, and that table must carry
// a hit map on its first line; only then do the caret, cell range and point lookups have something
// to measure. TableCaretEditor takes the steps in the order this needs: build the editor, show it,
// restyle the text, let the event loop turn. In the shared text the first pipe is at index 7 and
// "hello" at 44.
QString tableCaretText() {
  return QStringLiteral(
      "Intro\n\n| a | bb | c |\n| --- | --- | --- |\n| hello world | 2 | 3 |\n| x | y | z |\n\nafter\n");
}

// A shown editor with every table drawn.
struct TableCaretEditor {
  // Showing comes before restyling so that the tables are drawn for a view that already has its
  // size. A failed show is only recorded here; the tests assert it before they use a table.
  explicit TableCaretEditor(const QString& text, QSize size = QSize(600, 400)) : host(text) {
    host.make();
    shown = host.show(size);
    restyle();
  }
  void restyle() {
    // Covers the whole text, so it also brings back a picture whose attributes a test has removed.
    host.coordinator->restyleDocument({Range(0, view().string().size())}, std::nullopt);
    // Work that the restyle leaves for the event loop gets its turn here, before a test looks at
    // the result.
    testwait::turn();
  }
  NativeTextView& view() const { return host.view(); }
  std::optional<RenderedTable> table(qsizetype at) const { return view().renderedTableAt(at); }
  // Calls the coordinator directly. False means it left the key to the view, and since the view's
  // own handling is not run here, the selection then stays as it was.
  bool command(Command command) { return host.coordinator->doCommand(&view(), command); }

  test::WrapperHost host;
  bool shown = false;
};

TEST(TableCaretTest, TableLookupsByIndex) {
  TableCaretEditor editor(tableCaretText());
  ASSERT_TRUE(editor.shown);
  NativeTextView& view = editor.view();
  const qsizetype start = tableCaretText().indexOf(u'|');
  // Offset 4 is the pipe between "a" and "bb", so an index on the markup finds the table as well
  // as one on a cell's text.
  const std::optional<MarkdownToken> token = view.cachedTableToken(start + 4);
  ASSERT_TRUE(token);
  EXPECT_EQ(token->range.location, start);
  // The end of the token belongs to the table; the line before it does not.
  EXPECT_TRUE(view.cachedTableToken(token->range.end()));
  // Index 6 is the newline of the empty line above the table. Counting it as part of the table
  // would make a caret on that empty line behave like one in a cell.
  EXPECT_FALSE(view.cachedTableToken(start - 1));

  const std::optional<RenderedTable> table = editor.table(start);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->origin, start);
  EXPECT_EQ(table->range, token->range);
  EXPECT_EQ(table->map->columnCount(), 3);
  // The anchor is the character that carries the picture. It has to lie on the table's first
  // source line, here from 7 up to but not including the newline at 21.
  EXPECT_GE(table->anchor, start);
  EXPECT_LT(table->anchor, tableCaretText().indexOf(u'\n', start));
  EXPECT_FALSE(table->isWide);

  // An overlay identifier without a registered overlay: wide, no overlay.
  view.textStorage().addAttribute(attr::scrollableBlockSourceID(), 7, Range(table->anchor, 1));
  const std::optional<RenderedTable> wide = editor.table(start);
  ASSERT_TRUE(wide);
  EXPECT_TRUE(wide->isWide);
  EXPECT_EQ(wide->overlay, nullptr);
  // The caret lookup still answers for such a table. It reports the table as wide but gives no
  // rectangle, so a caller has to check both the outer optional and the inner one.
  const std::optional<NativeTextView::TableCaretRect> caret = view.tableCaretRect(start + 2);
  ASSERT_TRUE(caret);
  EXPECT_TRUE(caret->isWide);
  EXPECT_FALSE(caret->rect);

  // Without a picture on its first line the table is not rendered.
  view.textStorage().removeAttribute(attr::tableHitMap(), token->range);
  // The token comes from the parse and not from the drawing, so it outlives the picture. Code that
  // needs geometry must ask for the rendered table and not just for the token.
  EXPECT_TRUE(view.cachedTableToken(start));
  EXPECT_FALSE(editor.table(start));

  // Between an edit and the next parse no index is in a table.
  editor.restyle();
  ASSERT_TRUE(editor.table(start));
  // Cached tokens count only for the generation they were parsed in. Raising the number by hand
  // stands for an edit that has not been parsed yet, when old ranges could point at the wrong
  // characters.
  ++editor.host.coordinator->parseGeneration;
  EXPECT_FALSE(view.cachedTableToken(start + 4));
  EXPECT_FALSE(view.tableCaretRect(start + 4));
}

TEST(TableCaretTest, CaretSpotsCellRangesAndTheInputMethodRectangle) {
  TableCaretEditor editor(tableCaretText());
  ASSERT_TRUE(editor.shown);
  NativeTextView& view = editor.view();
  const QString text = tableCaretText();
  const qsizetype start = text.indexOf(u'|');
  const std::optional<RenderedTable> table = editor.table(start);
  ASSERT_TRUE(table);
  // This rectangle is in text container coordinates. The comparisons with caret rectangles below
  // add the container's origin to reach view coordinates.
  const std::optional<QRectF> image = view.characterRect(table->anchor, table->map->imageSize());
  ASSERT_TRUE(image);
  EXPECT_GE(image->width(), table->map->imageSize().width());

  // A map without spots puts the caret at the picture's corner.
  RenderedTable bare = *table;
  // Only the copy gets the empty map. The real table keeps its own, which the checks further down
  // still need.
  bare.map =
      std::make_shared<TableHitMap>(QList<TableHitMap::Spot>{}, QList<TableHitMap::Cell>{}, 3, table->map->imageSize());
  const QPointF origin = view.textContainerOrigin();
  EXPECT_EQ(view.tableSpotRect(bare, start + 2), QRectF(image->topLeft() + origin, QSizeF(1, 16)));

  const qsizetype hello = text.indexOf(QStringLiteral("hello"));
  // The cell's text runs from 44 to 55, so this is the index just after its last letter, still a
  // valid caret place in the cell.
  const qsizetype cellEnd = hello + QStringLiteral("hello world").size();
  const std::optional<QRectF> spot = view.tableSpotRect(*table, hello);
  ASSERT_TRUE(spot);
  EXPECT_EQ(spot->width(), 1);
  // Only the top left corner is checked against the picture, because the exact place depends on
  // the font's measurements.
  EXPECT_TRUE(image->translated(origin).contains(spot->topLeft()));

  struct Case {
    const char* name;
    qsizetype index;
    SelectionGranularity granularity;
    Range expected;
  };
  // With "hello" at 44, a word lookup at 46 gives 44 to 49, and one at the cell's end, 55, gives
  // "world" at 50 to 55 by looking back. A paragraph means the whole cell, all 11 characters.
  // Outside a table the answer is an empty range at the index, whatever the granularity.
  const Case cases[] = {
      {"character", hello + 2, SelectionGranularity::character, Range(hello + 2, 0)},
      {"word", hello + 2, SelectionGranularity::word, Range(hello, 5)},
      {"word at the cell's end", cellEnd, SelectionGranularity::word, Range(hello + 6, 5)},
      {"cell", hello + 2, SelectionGranularity::paragraph, Range(hello, 11)},
      {"outside tables", 2, SelectionGranularity::word, Range(2, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(view.tableCellRange(c.index, c.granularity), c.expected) << c.name;

  // The input method's rectangle of a caret in a cell is the caret spot's.
  view.setSelectedRange(Range(hello, 0));
  const QRectF cursor = view.inputMethodQuery(Qt::ImCursorRectangle).toRectF();
  // The spot is in view coordinates while the input method asks in widget coordinates, so the
  // expected value has to be converted first.
  EXPECT_EQ(cursor, view.widgetFromView(*spot));
  // A range running past the table's end is cut there.
  const qsizetype lastCell = text.indexOf(u'z');
  Range actual;
  // "z" is at 76, so the requested range would end at 116, beyond the table and even beyond the
  // text. The call reports in `actual` the part it measured, which must hold at least one
  // character.
  ASSERT_TRUE(view.tableFirstRect(Range(lastCell, 40), &actual));
  EXPECT_EQ(actual.location, lastCell);
  EXPECT_GE(actual.length, 1);
  EXPECT_LE(actual.end(), table->range.end());
  // A range that starts in "Intro" is refused outright, which leaves it to the ordinary text
  // layout to answer.
  EXPECT_FALSE(view.tableFirstRect(Range(2, 3), &actual));
}

TEST(TableCaretTest, PointLookupsAllowEightPointsOutsideThePicture) {
  TableCaretEditor editor(tableCaretText());
  ASSERT_TRUE(editor.shown);
  NativeTextView& view = editor.view();
  const std::optional<RenderedTable> table = editor.table(tableCaretText().indexOf(u'|'));
  ASSERT_TRUE(table);
  const QRectF image =
      view.characterRect(table->anchor, table->map->imageSize())->translated(view.textContainerOrigin());
  const QPointF inside = image.topLeft() + QPointF(10, 10);
  const std::optional<TablePointHit> hit = view.renderedTableAtPoint(inside, false);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->anchor, table->anchor);
  // The hit's point counts from the picture's corner, the same system the hit map uses for its
  // cells, so the container origin must be gone from it.
  EXPECT_EQ(hit->point, QPointF(10, 10));
  const QPointF above = image.topLeft() + QPointF(10, -6);
  EXPECT_TRUE(view.renderedTableAtPoint(above, false));
  // With the second argument true the margin is dropped and the point must lie on the picture
  // itself. Six points above passes only the loose lookup, nine points above passes neither.
  EXPECT_FALSE(view.renderedTableAtPoint(above, true));
  EXPECT_FALSE(view.renderedTableAtPoint(image.topLeft() + QPointF(10, -9), false));
}

TEST(TableCaretTest, OnlyACaretPlacingClickInAnEditableViewFillsMissingCells) {
  const QString text = QStringLiteral("| p | q |\n| --- | --- |\n| r |\n\nafter");
  TableCaretEditor editor(text);
  ASSERT_TRUE(editor.shown);
  NativeTextView& view = editor.view();
  const std::optional<RenderedTable> table = editor.table(0);
  ASSERT_TRUE(table);
  // The last row has one cell where the header has two. The map still holds a cell for the gap,
  // with an area but no caret spots, and that is how it is recognised.
  const auto missing = std::find_if(table->map->cells().cbegin(), table->map->cells().cend(),
                                    [](const TableHitMap::Cell& cell) { return cell.spots.isEmpty(); });
  ASSERT_NE(missing, table->map->cells().cend());
  const QRectF image = *view.characterRect(table->anchor, table->map->imageSize());
  // The band is relative to the picture, so both the picture's corner and the container's origin
  // are added. The point can be reused below because the text is back to its first form before the
  // last click.
  const QPointF point = missing->band.center() + image.topLeft() + view.textContainerOrigin();

  // Not placing the caret (a Shift click), read-only, or composing: the nearest spot, text unchanged.
  EXPECT_TRUE(view.tableCaretIndex(point, false));
  // The caller asks to place the caret here, so it is the read-only state alone that must prevent
  // the edit.
  view.setEditable(false);
  EXPECT_TRUE(view.tableCaretIndex(point, true));
  view.setEditable(true);
  view.setSelectedRange(Range(text.indexOf(u'r'), 0));
  view.setMarkedText(platform::AttributedString(QStringLiteral("k")), Range(1, 0), Range::notFound());
  // The string already contains the composed "k". Comparing with this copy shows that the click
  // added no cells while the input method still owned part of the text.
  const QString composing = view.string();
  EXPECT_TRUE(view.tableCaretIndex(point, true));
  EXPECT_EQ(view.string(), composing);
  // Empty marked text cancels the composition and takes the "k" out again, which the assertion
  // below confirms before the real click.
  view.setMarkedText(platform::AttributedString(), Range(0, 0), Range::notFound());
  ASSERT_EQ(view.string(), text);
  editor.restyle();

  const std::optional<qsizetype> caret = view.tableCaretIndex(point, true);
  EXPECT_EQ(view.string(), QStringLiteral("| p | q |\n| --- | --- |\n| r |  |\n\nafter"));
  // In "| r |  |" offsets 5 and 6 are the two spaces of the new cell, so the caret at 6 stands
  // between them and typed text keeps a space on either side.
  EXPECT_EQ(caret, view.string().indexOf(QStringLiteral("| r |  |")) + 6);
}

TEST(TableCaretTest, ACaretRevealInATableWaitsForTheComposition) {
  TableCaretEditor editor(tableCaretText());
  ASSERT_TRUE(editor.shown);
  NativeTextView& view = editor.view();
  const qsizetype cell = tableCaretText().indexOf(QStringLiteral("hello"));
  // Sets by hand the flag that marks a composition update in progress. The reveal must then be
  // stored and not carried out, and the stored range must survive the flag being cleared.
  view.isUpdatingComposition = true;
  view.revealRange(Range(cell, 0), false);
  view.isUpdatingComposition = false;
  EXPECT_EQ(view.deferredCompositionReveal, Range(cell, 0));
}

TEST(TableCaretTest, TabInTheLastCellOfACrLfTableAddsACrLfRow) {
  const QString text = QStringLiteral("| a | b |\r\n| --- | --- |\r\n| 1 | 2 |\r\n\r\nafter");
  TableCaretEditor editor(text);
  ASSERT_TRUE(editor.shown);
  NativeTextView& view = editor.view();
  view.setSelectedRange(Range(text.indexOf(u'2') + 1, 0));
  // The command must report itself as handled, otherwise the view would also insert a tab
  // character.
  ASSERT_TRUE(editor.command(Command::insertTab));
  const QString row = QStringLiteral("\r\n|  |  |");
  const qsizetype end = text.indexOf(QStringLiteral("\r\n\r\n"));
  EXPECT_EQ(view.string(), QString(text).insert(end, row));
  // The row goes in at 35, before the table's own line break. Its CR, LF and pipe take 35 to 37,
  // so 39 is between the two spaces of the first new cell.
  EXPECT_EQ(view.selectedRange(), Range(end + 4, 0));

  // Left in the first cell of a table that starts the text is the view's.
  view.setSelectedRange(Range(2, 0));
  EXPECT_FALSE(editor.command(Command::moveLeft));
  EXPECT_EQ(view.selectedRange(), Range(2, 0));
  // Shift-Tab in the first cell stays.
  EXPECT_TRUE(editor.command(Command::insertBacktab));
  EXPECT_EQ(view.selectedRange(), Range(2, 0));
}

TEST(TableCaretTest, CaretBeforeAndAfterATable) {
  struct Case {
    const char* name;
    QString text;
    qsizetype origin;
    qsizetype length;
    std::optional<qsizetype> before;
    std::optional<qsizetype> after;
  };
  // The place before a table is the end of the previous line, in front of its whole line break:
  // with "x", CR, LF the table starts at 3 and the answer is 1, never 2, which would split the
  // pair. The place after is the range's end, 13 there. It may equal the text's length if a line
  // break ends the table, as with 11 in the last case, but without that break there is no line to
  // go to.
  const Case cases[] = {
      {"starts and ends the text", QStringLiteral("|a|\n|-|"), 0, 7, std::nullopt, std::nullopt},
      {"after one character", QStringLiteral("\n|a|\n|-|\nz"), 1, 8, 0, 9},
      {"after CR LF", QStringLiteral("x\r\n|a|\r\n|-|\r\nz"), 3, 10, 1, 13},
      {"after LF", QStringLiteral("xy\n|a|\n|-|\n"), 3, 8, 2, 11},
  };
  for (const Case& c : cases) {
    // Both functions work from the origin, the range and the text alone, so a table without a map
    // or picture is enough.
    RenderedTable table;
    table.origin = c.origin;
    table.range = Range(c.origin, c.length);
    EXPECT_EQ(NativeTextViewCoordinator::caretBeforeTable(table, c.text), c.before) << c.name;
    EXPECT_EQ(NativeTextViewCoordinator::caretAfterTable(table, c.text), c.after) << c.name;
  }
}

TEST(TableCaretTest, CancelledCompositionInACellRedrawsTheTable) {
  TableCaretEditor editor(tableCaretText());
  ASSERT_TRUE(editor.shown);
  NativeTextView& view = editor.view();
  const qsizetype cell = tableCaretText().indexOf(QStringLiteral("hello"));
  // Looks the table up afresh on each call, because a redraw puts a new map in place. No table
  // gives an empty list, which fails the checks below instead of crashing.
  const auto cellTexts = [&] {
    QStringList texts;
    if (const std::optional<RenderedTable> table = editor.table(cell))
      for (const TableHitMap::Cell& drawn : table->map->cells()) texts << drawn.text;
    return texts;
  };
  view.setSelectedRange(Range(cell, 0));
  view.setMarkedText(platform::AttributedString(QStringLiteral("ka")), Range(2, 0), Range::notFound());
  ASSERT_TRUE(view.hasMarkedText());
  // The drawn cell must include the composed "ka" in front of "hello". No event loop turn runs in
  // between, so the redraw has to be finished when setMarkedText returns.
  ASSERT_TRUE(cellTexts().contains(QStringLiteral("kahello world")));
  view.setMarkedText(platform::AttributedString(), Range(0, 0), Range::notFound());
  EXPECT_FALSE(view.hasMarkedText());
  EXPECT_EQ(view.string(), tableCaretText());
  // Restoring the string is not enough, since the picture was drawn with "ka" in it. The table has
  // to be drawn once more for the restored text.
  EXPECT_TRUE(cellTexts().contains(QStringLiteral("hello world")));
}

}  // namespace
}  // namespace nv
