// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/view/HeadingFolds.h"

#include <algorithm>

namespace nv {

namespace {

// The first fold whose body ends after `offset`.
HeadingFoldList::const_iterator firstEndingAfter(qsizetype offset, const HeadingFoldList& list) {
  // A binary search, so body ends must not decrease along the list, as holds for folds in text
  // order that do not overlap. A fold ending exactly at `offset` is passed over.
  return std::upper_bound(list.begin(), list.end(), offset,
                          [](qsizetype value, const HeadingFold& fold) { return value < fold.body.end(); });
}

}  // namespace

// Keeps only outermost folds as visible boundaries, which relies on the list being in text order.
// After a body 10 to 100, a heading at 50 is skipped and one at 100 is kept.
void HeadingFolds::setSections(HeadingFoldList list) {
  sections = std::move(list);
  visibleBoundaries.clear();
  for (const HeadingFold& fold : sections) {
    if (visibleBoundaries.empty() || fold.heading >= visibleBoundaries.back().body.end())
      visibleBoundaries.push_back(fold);
  }
}

std::optional<HeadingFold> HeadingFolds::foldContaining(qsizetype offset, const HeadingFoldList& list) {
  const auto it = firstEndingAfter(offset, list);
  if (it == list.end() || it->body.location > offset) return std::nullopt;
  return *it;
}

// An offset inside a fold's body returns that same fold, not the one after it.
std::optional<HeadingFold> HeadingFolds::nextFold(qsizetype offset, const HeadingFoldList& list) {
  const auto it = firstEndingAfter(offset, list);
  if (it == list.end()) return std::nullopt;
  return *it;
}

HeadingFoldList HeadingFolds::foldsOutside(qsizetype location, qsizetype length, const HeadingFoldList& list) {
  HeadingFoldList kept;
  for (const HeadingFold& fold : list) {
    // An empty range is tested as a single position. Otherwise ranges that only touch count as
    // outside: a body 10 to 20 is kept for a range starting at 20.
    const bool outside = length == 0 ? !fold.body.contains(location)
                                     : location >= fold.body.end() || fold.body.location >= location + length;
    if (outside) kept.push_back(fold);
  }
  return kept;
}

bool HeadingFolds::adjustForEdit(qsizetype location, qsizetype length, qsizetype delta) {
  // `location` and `length` describe the text after the edit, so this is where the replaced text
  // ended before it. Inserting 3 characters at 5 gives 5 + 3 - 3 = 5: a heading at 10 moves to 13,
  // while a heading at 5 is touched and its fold dropped.
  const qsizetype oldEnd = location + length - delta;
  HeadingFoldList adjusted;
  adjusted.reserve(sections.size());
  for (const HeadingFold& fold : sections) {
    if (oldEnd < fold.heading)
      adjusted.push_back(HeadingFold{fold.heading + delta, fold.body.shifted(delta)});
    else if (fold.body.end() < location)
      adjusted.push_back(fold);
  }
  // Compared before setSections replaces the list it is measured against.
  const bool dropped = adjusted.size() < sections.size();
  if (adjusted != sections) setSections(std::move(adjusted));
  return dropped;
}

}  // namespace nv
