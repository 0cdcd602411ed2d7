// SPDX-License-Identifier: GPL-3.0-or-later
// Spans keep their inner ranges in 32 bits from where they start; ranges
// too far apart or too long for that must read back whole, through copies
// and moves alike.
#include <gtest/gtest.h>

#include <utility>

#include "MarkdownEngine/syntax/inline/InlineSpan.h"

namespace nv::inlinescan {
namespace {

using platform::Range;

// 2^33 fits neither a signed nor an unsigned 32-bit number, so an offset or length of this size
// can't be kept in the narrow form.
constexpr qsizetype far = qsizetype(1) << 33;

struct Expected {
  Range range;
  Range first;
  Range second;
  std::vector<Range> markers;
};

// The marker count is asserted rather than expected because the loop below indexes e.markers by
// the span's own count. A fatal failure leaves only this helper, so the calling test carries on
// with its next check.
void expectReads(const Span& span, const Expected& e, const char* name) {
  EXPECT_EQ(span.range(), e.range) << name;
  EXPECT_EQ(span.first(), e.first) << name;
  EXPECT_EQ(span.second(), e.second) << name;
  ASSERT_EQ(size_t(span.markerCount()), e.markers.size()) << name;
  for (int k = 0; k < span.markerCount(); ++k) EXPECT_EQ(span.marker(k), e.markers[size_t(k)]) << name << k;
}

TEST(InlineSpan, RangesReadBackThroughCopiesAndMoves) {
  struct Case {
    const char* name;
    Expected e;
  };
  // What matters is the distance from the span's start, not the position alone. In the case longer
  // than 2^31 units the span starts at 5 and its last marker at far + 4, which is far - 1 units
  // in.
  const Case cases[] = {
      {"link", {Range(10, 20), Range(11, 5), Range(18, 11), {Range(10, 1), Range(16, 2), Range(29, 1)}}},
      {"unused ranges left empty", {Range(3, 4), Range(), Range(), {}}},
      {"empty range at the text's start", {Range(0, 0), Range(0, 0), Range(), {}}},
      {"past 2^31 units", {Range(far, 20), Range(far + 1, 5), Range(), {Range(far, 1), Range(far + 19, 1)}}},
      {"longer than 2^31 units", {Range(5, far), Range(6, far - 2), Range(), {Range(5, 1), Range(far + 4, 1)}}},
      {"marker far from the start", {Range(0, far + 2), Range(1, 1), Range(2, 3), {Range(0, 1), Range(far + 1, 1)}}},
      {"four markers",
       {Range(7, 9), Range(8, 2), Range(11, 2), {Range(7, 1), Range(10, 1), Range(13, 1), Range(15, 1)}}},
  };
  for (const Case& c : cases) {
    Span span(Span::Kind::link, c.e.range, c.e.first, c.e.second);
    for (Range marker : c.e.markers) span.addMarker(marker);
    expectReads(span, c.e, c.name);
    const Span copy = span;
    expectReads(copy, c.e, c.name);
    // The target starts as another kind with a short range, so anything the assignment failed to
    // overwrite would show up in the reads.
    Span assigned(Span::Kind::code, Range(1, 1));
    assigned = copy;
    expectReads(assigned, c.e, c.name);
    // The move comes last because span is not read again after it.
    const Span moved = std::move(span);
    expectReads(moved, c.e, c.name);
  }
}

TEST(InlineSpan, EmphasisWikiIdAndExtensionPayloads) {
  // The span's range is derived from its two markers: from 4 to the end of the second at 9 + 2 =
  // 11, so Range(4, 7).
  const Span near = Span::emphasis(EmphasisKind::bold, Range(4, 2), Range(9, 2));
  expectReads(near, {Range(4, 7), Range(), Range(), {Range(4, 2), Range(9, 2)}}, "emphasis");
  EXPECT_EQ(near.emphasisKind(), EmphasisKind::bold);
  // Only the start is large here. The second marker lies 9 units after it and the whole span is 10
  // long.
  const Span wide = Span::emphasis(EmphasisKind::italic, Range(far, 1), Range(far + 9, 1));
  expectReads(wide, {Range(far, 10), Range(), Range(), {Range(far, 1), Range(far + 9, 1)}}, "emphasis far out");

  Span wiki(Span::Kind::wikiLink, Range(0, 12), Range(2, 4));
  EXPECT_FALSE(wiki.hasId());
  // The id is read back through second(), and it lies 2^33 units from a span that starts at 0.
  wiki.setId(Range(far, 3));
  EXPECT_TRUE(wiki.hasId());
  expectReads(wiki, {Range(0, 12), Range(2, 4), Range(far, 3), {}}, "wiki link with a far id");

  Span ext(Span::Kind::ext, Range(2, 8), Range(4, 4), {}, {Range(2, 2), Range(8, 2)});
  EXPECT_TRUE(ext.extensionID().isEmpty());
  ext.setExtension(QStringLiteral("highlight"), true);
  const Span copy = ext;
  EXPECT_EQ(copy.extensionID(), QStringLiteral("highlight"));
  EXPECT_TRUE(copy.parsesContent());
  expectReads(copy, {Range(2, 8), Range(4, 4), Range(), {Range(2, 2), Range(8, 2)}}, "extension");

  // An id the registry keeps is shared, and copied once the span needs
  // its ranges at full width.
  const QString registryId = QStringLiteral("strike");
  Span shared(Span::Kind::ext, Range(3, 6), Range(5, 2), {}, {Range(3, 2)});
  shared.setSharedExtension(registryId, false);
  // Addresses are compared, not text: the span refers to the registry's own string, so that string
  // must outlive the spans sharing it.
  EXPECT_EQ(&shared.extensionID(), &registryId);
  Span sharedCopy = shared;
  EXPECT_EQ(&sharedCopy.extensionID(), &registryId);
  // This marker lies too far from the start at 3, which forces the full-width form. The id must
  // then keep its text but live at another address.
  sharedCopy.addMarker(Range(far, 2));
  EXPECT_EQ(sharedCopy.extensionID(), registryId);
  EXPECT_NE(&sharedCopy.extensionID(), &registryId);
  expectReads(sharedCopy, {Range(3, 6), Range(5, 2), Range(), {Range(3, 2), Range(far, 2)}}, "shared id, wide");
  Span moved = std::move(shared);
  EXPECT_EQ(&moved.extensionID(), &registryId);
  // The target holds a shared id and the source its own copy, so the assignment has to replace one
  // form with the other.
  moved = std::move(sharedCopy);
  EXPECT_EQ(moved.extensionID(), registryId);
  EXPECT_FALSE(moved.parsesContent());
}

}  // namespace
}  // namespace nv::inlinescan
