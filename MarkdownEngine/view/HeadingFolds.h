// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The folded heading sections of one text view. A fold hides its body: the
// text after the heading's line up to the end of the section. `sections`
// holds every fold by ascending heading; `visibleBoundaries` only those that
// hide text themselves (a fold whose heading lies in an already hidden body
// is left out until the outer fold opens), so their bodies are ordered and
// disjoint and can be searched by their ends.
#include <optional>
#include <vector>

#include "Platform/text/Range.h"

namespace nv {

struct HeadingFold {
  qsizetype heading = 0;  // offset of the heading's line
  platform::Range body;   // the hidden text, after the heading
  friend bool operator==(const HeadingFold&, const HeadingFold&) = default;
};

using HeadingFoldList = std::vector<HeadingFold>;

struct HeadingFolds {
  HeadingFoldList sections;
  HeadingFoldList visibleBoundaries;

  // Stores `list` (ordered by heading) and recomputes the folds that hide text.
  void setSections(HeadingFoldList list);
  // The fold whose body holds `offset`; `list` ordered as visibleBoundaries is.
  static std::optional<HeadingFold> foldContaining(qsizetype offset, const HeadingFoldList& list);
  // The first fold whose body ends after `offset` (holding it or after it).
  static std::optional<HeadingFold> nextFold(qsizetype offset, const HeadingFoldList& list);
  // The folds a range leaves alone: for an empty range those whose body does
  // not hold its location, else those whose body it does not meet.
  static HeadingFoldList foldsOutside(qsizetype location, qsizetype length, const HeadingFoldList& list);
  // Follows a character edit (location and length in the new text, change in
  // length): folds after it shift, folds before it stay, folds it touches go.
  // True when a fold was dropped.
  bool adjustForEdit(qsizetype location, qsizetype length, qsizetype delta);
};

}  // namespace nv
