// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// For every paragraph of a text, its UTF-16 length (terminator included) and
// its height, measured from real layout or estimated; prefix sums in two
// Fenwick trees answer offset → paragraph, y → paragraph and paragraph →
// start and top in O(log n). Paragraphs end after LF, a CR not followed by
// LF, CR LF and U+2029, as the layout's do; a text ending in a terminator has
// no empty paragraph after it (its empty last line is `trailingHeight`), and
// the empty text has none.
//
// A plain value: heights for paragraphs without a measurement come from the
// caller's estimate (paragraph start, width in ems).
#include <QStringView>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "MarkdownEngine/view/FenwickTree.h"
#include "MarkdownEngine/view/HeadingFolds.h"

namespace nv {

class ParagraphHeightIndex {
 public:
  // The height of a paragraph starting at `start` whose text is `ems` wide.
  using Estimate = std::function<qreal(qsizetype start, qreal ems)>;

  std::vector<qsizetype> lengths;
  std::vector<qreal> heights;
  std::vector<bool> isMeasured;
  FenwickTree<qsizetype> lengthSums;
  FenwickTree<qreal> heightSums;
  // The empty line after a final terminator; not part of heightSums.
  qreal trailingHeight = 0;

  static ParagraphHeightIndex build(QStringView text, const Estimate& estimate);
  // Gives every paragraph of each fold's body height 0, measured.
  void applyFolds(const HeadingFoldList& folds);

  qsizetype count() const { return qsizetype(lengths.size()); }
  bool isEmpty() const { return lengths.empty(); }
  std::optional<qsizetype> paragraphContaining(qsizetype offset) const;
  // The paragraph whose top is the largest not above `y` (zero heights passed
  // over); below the end, the last paragraph with a height.
  std::optional<qsizetype> paragraphAt(qreal y) const;
  // Clamped to 0 … count: start and top of count are the totals.
  qsizetype start(qsizetype paragraph) const { return lengthSums.prefixSum(paragraph); }
  qreal top(qsizetype paragraph) const { return heightSums.prefixSum(paragraph); }
  qsizetype totalLength() const { return lengthSums.prefixSum(count()); }
  qreal totalHeight() const { return heightSums.prefixSum(count()); }
  void setHeight(qsizetype paragraph, qreal height, bool measured);

  // Follows an edit of the text (`location` and `length` in the new text,
  // `delta` the change in length). Attribute edits mark the paragraphs they
  // touch unmeasured; character edits re-cut them, keeping the measured
  // height of a paragraph that only moved. Answers the range [first, end) of
  // paragraphs that are new or re-marked.
  std::pair<qsizetype, qsizetype> applyEdit(qsizetype location, qsizetype length, qsizetype delta,
                                            bool charactersEdited, QStringView newText, const Estimate& estimate);

  // Cuts [from, to) of `text` into paragraphs, reading it in chunks; `visit`
  // gets each paragraph's start, length and width in ems.
  static void cut(QStringView text, qsizetype from, qsizetype to,
                  const std::function<void(qsizetype start, qsizetype length, qreal ems)>& visit);

 private:
  void rebuildTrees();
};

}  // namespace nv
