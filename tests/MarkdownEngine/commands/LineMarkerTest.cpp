// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "MarkdownEngine/commands/LineMarker.h"
#include "Platform/text/TextUtil.h"

namespace nv {
using platform::Range;

namespace {

using Kind = LineMarker::Kind;

// The marker of the whole first line of `text`.
LineMarker firstLineMarker(const QString& text) {
  // The empty range at 0 is widened to the line that holds it, so a case passes only its text, and
  // the offsets of the marker count from the start of that text.
  return lineMarker(text, platform::textutil::lineRange(text, Range(0, 0)));
}

}  // namespace

// The three ends are offsets that never decrease: indentation, then quote sign, then marker. A
// line without a marker has markerEnd equal to quoteEnd. In "  > - a" the two spaces end at 2, ">
// " ends at 4 and "- " ends at 6.
TEST(LineMarker, Kinds) {
  struct Case {
    const char* line;
    Kind kind;
    qsizetype indentEnd, quoteEnd, markerEnd;
  };
  const Case cases[] = {
      {"# Title", Kind::heading(1), 0, 0, 2},
      {"#Title", Kind::none(), 0, 0, 0},
      {"#######", Kind::none(), 0, 0, 0},
      {"###### six", Kind::heading(6), 0, 0, 7},
      {"###", Kind::heading(3), 0, 0, 3},
      {"1.x", Kind::none(), 0, 0, 0},
      {"123456789. nine", Kind::ordered(), 0, 0, 11},
      {"1234567890. ten", Kind::none(), 0, 0, 0},
      {"123456789", Kind::none(), 0, 0, 0},
      {"3) item", Kind::ordered(), 0, 0, 3},
      {"- [ ]", Kind::todo(false), 0, 0, 5},
      {"- [x] done", Kind::todo(true), 0, 0, 6},
      {"* [X] done", Kind::todo(true), 0, 0, 6},
      {"- [ ]x", Kind::bullet(), 0, 0, 2},
      {"+ item", Kind::bullet(), 0, 0, 2},
      {"-item", Kind::none(), 0, 0, 0},
      {">  - a", Kind::none(), 0, 2, 2},
      {"  > - a", Kind::bullet(), 2, 4, 6},
      {"\t> ## a", Kind::heading(2), 1, 3, 6},
      {">> a", Kind::none(), 0, 1, 1},
  };
  for (const Case& c : cases) {
    const QString line = QString::fromUtf8(c.line);
    const LineMarker marker = firstLineMarker(line);
    EXPECT_EQ(marker.kind, c.kind) << c.line;
    EXPECT_EQ(marker.indentEnd, c.indentEnd) << c.line;
    EXPECT_EQ(marker.quoteEnd, c.quoteEnd) << c.line;
    EXPECT_EQ(marker.markerEnd, c.markerEnd) << c.line;
    // The content covers the whole line, indentation and markers included, not just the text
    // behind the marker.
    EXPECT_EQ(marker.content, Range(0, line.size())) << c.line;
  }
}

TEST(LineMarker, ContentStopsBeforeTheLineBreak) {
  const QString text = QStringLiteral("x\r\n- a\r\n");
  // Offsets are places in the whole text, not in the line: "- a" starts at 3, so its marker ends
  // at 5. The range of 5 includes "\r\n", which the content of 3 leaves out.
  const LineMarker second = lineMarker(text, Range(3, 5));
  EXPECT_EQ(second.content, Range(3, 3));
  EXPECT_EQ(second.kind, Kind::bullet());
  EXPECT_EQ(second.markerEnd, 5);
  // U+2028 stays in the content; U+2029 does not.
  EXPECT_EQ(lineMarker(u"a\u2028", Range(0, 2)).content, Range(0, 2));
  EXPECT_EQ(lineMarker(u"a\u2029", Range(0, 2)).content, Range(0, 1));
  // This range holds only "\r\n", so the content is empty and all three ends collapse to the
  // range's start, 1, rather than to 0.
  const LineMarker breakOnly = lineMarker(text, Range(1, 2));
  EXPECT_EQ(breakOnly, (LineMarker{Range(1, 0), 1, 1, 1, Kind::none()}));
}

TEST(LineMarker, BlankAndTargetLines) {
  // A quote sign alone leaves a line blank, while a list or heading marker without text does not.
  for (const char* blank : {"", "  \t", ">", "> ", "  >"}) EXPECT_TRUE(firstLineMarker(blank).isBlank()) << blank;
  for (const char* full : {"- ", "# ", "a", "> a"}) EXPECT_FALSE(firstLineMarker(full).isBlank()) << full;

  const QString text = QStringLiteral("# h\n\n- a\n  \n");
  // The final "\n" adds no fifth line here. The empty last line appears only for an empty range at
  // the end, as checked below.
  const std::vector<LineMarker> all = lineMarkers(text, Range(0, text.size()));
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[2].content, Range(5, 3));
  // Blank lines drop out when others remain: of the four lines, the empty one and the one of two
  // spaces go.
  const std::vector<LineMarker> targets = targetLines(text, Range(0, text.size()));
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[0].kind, Kind::heading(1));
  EXPECT_EQ(targets[1].kind, Kind::bullet());
  // All blank: the first line alone.
  const std::vector<LineMarker> blanks = targetLines(text, Range(4, 1));
  ASSERT_EQ(blanks.size(), 1u);
  EXPECT_EQ(blanks[0].content, Range(4, 0));
  // An empty range at the end gives the empty last line.
  const std::vector<LineMarker> last = lineMarkers(text, Range(text.size(), 0));
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0].content, Range(text.size(), 0));
}

}  // namespace nv
