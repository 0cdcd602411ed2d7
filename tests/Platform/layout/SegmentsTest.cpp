// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/LayoutTestSupport.h"

using namespace nv::platform;
using namespace nv::platform::test;

namespace {

struct Segment {
  Range range;
  QRectF frame;
};

std::vector<Segment> segments(LayoutManager& manager, Range range,
                              LayoutManager::SegmentType type = LayoutManager::SegmentType::standard,
                              LayoutManager::SegmentOptions options = {}) {
  std::vector<Segment> out;
  manager.enumerateSegments(range, type, options, [&](Range r, QRectF frame, qreal) {
    out.push_back({r, frame});
    return true;
  });
  return out;
}

// "aaaa bbbb" wrapped after the space: two lines, the second starting at 5.
struct Wrapped : Stack {
  Wrapped() : Stack(QStringLiteral("aaaa bbbb\nccc"), 0) {
    const qreal width = QFontMetricsF(sans()).horizontalAdvance(QStringLiteral("aaaa bb"));
    manager.textContainer().setLineFragmentPadding(0);  // lines start at x = 0 and wrap at the width
    manager.textContainer().setSize(QSizeF(width, TextContainer::unlimited));
    manager.ensureLayout(manager.documentRange());
  }
  const LineFragment& line(int i) { return manager.fragmentForLocation(0)->textLineFragments()[size_t(i)]; }
};

}  // namespace

TEST(Segments, RangeOverTwoLinesGivesTwoFrames) {
  Wrapped s;
  ASSERT_EQ(s.line(1).characterRange().location, 5);
  const auto standard = segments(s.manager, Range(2, 5));
  ASSERT_EQ(standard.size(), 2u);
  EXPECT_EQ(standard[0].range, Range(2, 3));
  EXPECT_EQ(standard[1].range, Range(5, 2));
  EXPECT_DOUBLE_EQ(standard[0].frame.top(), 0);
  EXPECT_DOUBLE_EQ(standard[1].frame.top(), s.line(0).typographicBounds().bottom());
  EXPECT_DOUBLE_EQ(standard[1].frame.left(), 0);
  EXPECT_GT(standard[1].frame.width(), 0);
  // The same range as a selection runs to the container's edge on the continued line.
  const auto selection = segments(s.manager, Range(2, 5), LayoutManager::SegmentType::selection);
  ASSERT_EQ(selection.size(), 2u);
  EXPECT_DOUBLE_EQ(selection[0].frame.right(), s.manager.textContainer().width());
  EXPECT_EQ(selection[1].frame, standard[1].frame);
}

TEST(Segments, CaretSegments) {
  Wrapped s;
  const QRectF line0 = s.line(0).typographicBounds();
  const QRectF line1 = s.line(1).typographicBounds();
  struct Case {
    const char* name;
    qsizetype at;
    bool upstream;
    qreal top;
  };
  const Case cases[] = {
      {"downstream at a soft wrap", 5, false, line1.top()},
      {"upstream at a soft wrap", 5, true, line0.top()},
      {"inside a line", 2, true, line0.top()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto caret =
        segments(s.manager, Range(c.at, 0), LayoutManager::SegmentType::standard,
                 c.upstream ? LayoutManager::SegmentOption::upstreamAffinity : LayoutManager::SegmentOptions());
    ASSERT_EQ(caret.size(), 1u);
    EXPECT_EQ(caret[0].frame.width(), 0);
    EXPECT_DOUBLE_EQ(caret[0].frame.top(), c.top);
  }
  const auto upstream = segments(s.manager, Range(5, 0), LayoutManager::SegmentType::standard,
                                 LayoutManager::SegmentOption::upstreamAffinity);
  EXPECT_NEAR(upstream[0].frame.left(), QFontMetricsF(sans()).horizontalAdvance(QStringLiteral("aaaa ")), 0.01);
  // The end of a text without a final terminator: the end of its last line.
  const auto end = segments(s.manager, Range(13, 0));
  ASSERT_EQ(end.size(), 1u);
  EXPECT_NEAR(end[0].frame.left(), QFontMetricsF(sans()).horizontalAdvance(QStringLiteral("ccc")), 0.01);
}

TEST(Segments, FinalTerminatorAndBlankLines) {
  Stack s(QStringLiteral("ab\n\ncd\n"));
  s.manager.ensureLayout(s.manager.documentRange());
  // The caret after the final terminator sits on the extra line.
  const auto caret = segments(s.manager, Range(7, 0));
  ASSERT_EQ(caret.size(), 1u);
  const LayoutFragment* last = s.manager.fragmentForLocation(6);
  EXPECT_DOUBLE_EQ(caret[0].frame.top(),
                   last->layoutFragmentFrame().top() + last->textLineFragments().back().typographicBounds().top());
  EXPECT_DOUBLE_EQ(caret[0].frame.left(), s.manager.textContainer().lineFragmentPadding());
  // A selection over a blank line gives it the width of a space at least.
  const auto selection = segments(s.manager, Range(3, 1), LayoutManager::SegmentType::selection);
  ASSERT_EQ(selection.size(), 1u);
  EXPECT_GE(selection[0].frame.width(), QFontMetricsF(sans()).horizontalAdvance(u' ') - 1e-9);
  // Unlaid paragraphs give no segment.
  s.manager.invalidateLayout(Range(4, 0));
  EXPECT_EQ(segments(s.manager, Range(0, 7)).size(), 2u);
}
