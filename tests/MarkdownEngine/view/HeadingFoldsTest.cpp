// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "MarkdownEngine/view/HeadingFolds.h"

namespace nv {
namespace {

using platform::Range;

// Tests the bookkeeping of folded headings, where each fold pairs a heading's offset with the
// half-open range of its hidden body. setSections() stores all folds and derives
// visibleBoundaries, the ones not nested in another; static lookups work on any such list, and
// adjustForEdit() moves or drops folds as the text changes.
HeadingFold fold(qsizetype heading, qsizetype lower, qsizetype upper) {
  return HeadingFold{heading, Range::fromBounds(lower, upper)};
}

TEST(HeadingFolds, NestedFoldsHideNothingOfTheirOwnUntilTheOuterOneOpens) {
  HeadingFolds folds;
  // The fold at 10 lies within the body [5, 40), so it is stored but not among the visible ones.
  folds.setSections({fold(0, 5, 40), fold(10, 15, 30), fold(40, 45, 60)});
  EXPECT_EQ(folds.visibleBoundaries, (HeadingFoldList{fold(0, 5, 40), fold(40, 45, 60)}));
  // An empty range at 8 meets [5, 40) but not [15, 30): only the outer fold goes, and the inner
  // one becomes visible.
  folds.setSections(HeadingFolds::foldsOutside(8, 0, folds.sections));
  EXPECT_EQ(folds.sections, (HeadingFoldList{fold(10, 15, 30), fold(40, 45, 60)}));
  EXPECT_EQ(folds.visibleBoundaries, folds.sections);
}

TEST(HeadingFolds, LooksUpTheBodyHoldingOrFollowingAnOffset) {
  const HeadingFoldList list{fold(0, 5, 10), fold(20, 25, 30)};
  const struct {
    qsizetype offset;
    std::optional<qsizetype> containing;
    // The first fold whose body ends after the offset, including one that holds it: 5 gives
    // heading 0, but 10, the excluded end of that body, gives 20.
    std::optional<qsizetype> next;
  } cases[] = {
      {4, std::nullopt, 0},   {5, 0, 0},    {9, 0, 0},
      {10, std::nullopt, 20}, {25, 20, 20}, {30, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto containing = HeadingFolds::foldContaining(c.offset, list);
    const auto next = HeadingFolds::nextFold(c.offset, list);
    EXPECT_EQ(containing ? std::optional(containing->heading) : std::nullopt, c.containing) << c.offset;
    EXPECT_EQ(next ? std::optional(next->heading) : std::nullopt, c.next) << c.offset;
  }
  EXPECT_EQ(HeadingFolds::foldContaining(3, {}), std::nullopt);
}

TEST(HeadingFolds, FoldsOutsideARangeAreThoseItDoesNotMeet) {
  const HeadingFoldList list{fold(0, 5, 10), fold(20, 25, 30)};
  EXPECT_EQ(HeadingFolds::foldsOutside(10, 0, list), list);
  EXPECT_EQ(HeadingFolds::foldsOutside(9, 0, list), (HeadingFoldList{fold(20, 25, 30)}));
  // The arguments are a location and a length. 10 with 15 ends at 25, just short of the second
  // body, though it covers the heading at 20; one more unit meets it.
  EXPECT_EQ(HeadingFolds::foldsOutside(10, 15, list), list);
  EXPECT_EQ(HeadingFolds::foldsOutside(10, 16, list), (HeadingFoldList{fold(0, 5, 10)}));
  EXPECT_EQ(HeadingFolds::foldsOutside(0, 100, list), HeadingFoldList{});
}

TEST(HeadingFolds, EditsShiftFoldsAfterThemAndDropFoldsTheyTouch) {
  // One fold: heading at 10, body [15, 30).
  const struct {
    const char* name;
    // Length is that of the edited range after the edit and delta the net change: deleting two
    // units is 0 and -2, which moves the body from 15 to 13.
    qsizetype location, length, delta;
    std::optional<HeadingFold> result;
  } cases[] = {
      {"typing before the heading", 3, 2, 2, fold(12, 17, 32)},
      {"deleting before the heading", 3, 0, -2, fold(8, 13, 28)},
      {"inserting at the heading", 10, 1, 1, std::nullopt},
      {"typing inside the body", 20, 1, 1, std::nullopt},
      {"typing at the body's end", 30, 1, 1, std::nullopt},
      {"typing after the body", 31, 1, 1, fold(10, 15, 30)},
  };
  for (const auto& c : cases) {
    HeadingFolds folds;
    folds.setSections({fold(10, 15, 30)});
    const bool dropped = folds.adjustForEdit(c.location, c.length, c.delta);
    EXPECT_EQ(dropped, !c.result) << c.name;
    EXPECT_EQ(folds.sections, c.result ? HeadingFoldList{*c.result} : HeadingFoldList{}) << c.name;
    EXPECT_EQ(folds.visibleBoundaries, folds.sections) << c.name;
  }
}

}  // namespace
}  // namespace nv
