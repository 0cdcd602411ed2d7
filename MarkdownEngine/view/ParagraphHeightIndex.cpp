// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/view/ParagraphHeightIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Platform/text/Range.h"

namespace nv {

namespace {

// Cuts a text into paragraphs and keeps parallel vectors of their lengths, heights and measured
// flags, with two Fenwick trees summing the lengths and the heights. A build fills the vectors and
// then makes the trees. Later changes must reach vector and tree together, as a difference added
// at one index or by a rebuild, because lookups go through the trees. An edit re-cuts just the
// paragraphs around it and reuses old heights where a paragraph merely moved.
constexpr qsizetype chunkSize = 16384;

// Units at or above U+2E80 (CJK and beyond, surrogates included) are a full em wide.
int weightOf(char16_t unit) { return unit >= 0x2E80 ? 2 : 1; }

// Cuts [from, to) of `text` into paragraphs for `visit` (start, length, width in ems).
template <typename Visit>
void cutInto(QStringView text, qsizetype from, qsizetype to, Visit&& visit) {
  to = std::min(to, text.size());
  // Start and weight live outside the chunk loop, so a paragraph may span chunks. For "a\r\nb" the
  // visits are (0, 3, 1.0) and (3, 1, 0.5): the CR adds half an em, the LF nothing.
  qsizetype start = from;
  qsizetype weight = 0;
  for (qsizetype chunk = from; chunk < to; chunk += chunkSize) {
    const QStringView part = text.mid(chunk, std::min(chunkSize, to - chunk));
    for (qsizetype i = 0; i < part.size(); ++i) {
      const char16_t unit = part[i].unicode();
      qsizetype end = -1;
      if (unit == u'\n' || unit == 0x2029) {
        end = chunk + i + 1;
      } else {
        weight += weightOf(unit);
        // A CR ends its paragraph unless an LF follows, which may lie in the next chunk.
        if (unit == u'\r') {
          const qsizetype next = chunk + i + 1;
          if (next >= to || text[next] != u'\n') end = next;
        }
      }
      if (end >= 0) {
        visit(start, end - start, 0.5 * qreal(weight));
        start = end;
        weight = 0;
      }
    }
  }
  if (start < to) visit(start, to - start, 0.5 * qreal(weight));
}

}  // namespace

void ParagraphHeightIndex::cut(QStringView text, qsizetype from, qsizetype to,
                               const std::function<void(qsizetype, qsizetype, qreal)>& visit) {
  cutInto(text, from, to, visit);
}

ParagraphHeightIndex ParagraphHeightIndex::build(QStringView text, const Estimate& estimate) {
  ParagraphHeightIndex index;
  // Room for every paragraph at once: a long text has a hundred thousand.
  const size_t expected = size_t(text.count(u'\n')) + 1;
  index.lengths.reserve(expected);
  index.heights.reserve(expected);
  index.isMeasured.reserve(expected);
  cutInto(text, 0, text.size(), [&](qsizetype start, qsizetype length, qreal ems) {
    index.lengths.push_back(length);
    index.heights.push_back(estimate(start, ems));
    index.isMeasured.push_back(false);
  });
  index.rebuildTrees();
  return index;
}

void ParagraphHeightIndex::rebuildTrees() {
  lengthSums.assign(lengths);
  heightSums.assign(heights);
}

void ParagraphHeightIndex::applyFolds(const HeadingFoldList& folds) {
  if (isEmpty() || folds.empty()) return;
  const qsizetype total = totalLength();
  for (const HeadingFold& fold : folds) {
    const auto first = paragraphContaining(fold.body.location);
    if (!first) continue;
    // The lookup clamps to the last paragraph, so a body reaching the text's end needs count()
    // here, or its final paragraph would stay unfolded.
    const qsizetype end = fold.body.end() == total ? count() : *paragraphContaining(fold.body.end());
    for (qsizetype k = *first; k < end; ++k) {
      heights[size_t(k)] = 0;
      isMeasured[size_t(k)] = true;
    }
  }
  heightSums.assign(heights);
}

std::optional<qsizetype> ParagraphHeightIndex::paragraphContaining(qsizetype offset) const {
  if (isEmpty()) return std::nullopt;
  // An offset equal to the total length belongs to the last paragraph, which lets an append at the
  // end find the paragraph to re-cut.
  return std::min(count() - 1, lengthSums.search(std::max<qsizetype>(0, offset)));
}

std::optional<qsizetype> ParagraphHeightIndex::paragraphAt(qreal y) const {
  if (isEmpty()) return std::nullopt;
  const qsizetype n = count();
  const qsizetype k = heightSums.search(std::max<qreal>(y, 0));
  if (k < n) return k;
  if (heights[size_t(n - 1)] > 0) return n - 1;
  // The last paragraph has no height, so the search is repeated just under the total. With heights
  // 20, 30 and 0, y = 60 leads to a search just below 50 and answers paragraph 1.
  const qreal below = std::nextafter(totalHeight(), -std::numeric_limits<qreal>::infinity());
  return std::min(n - 1, heightSums.search(std::max<qreal>(0, below)));
}

void ParagraphHeightIndex::setHeight(qsizetype paragraph, qreal height, bool measured) {
  Q_ASSERT(paragraph >= 0 && paragraph < count());
  qreal& stored = heights[size_t(paragraph)];
  if (stored != height) {
    // The tree takes the difference, so it must be added before the old height is overwritten.
    heightSums.add(paragraph, height - stored);
    stored = height;
  }
  isMeasured[size_t(paragraph)] = measured;
}

std::pair<qsizetype, qsizetype> ParagraphHeightIndex::applyEdit(qsizetype location, qsizetype length, qsizetype delta,
                                                                bool charactersEdited, QStringView newText,
                                                                const Estimate& estimate) {
  if (location == platform::NotFound) return {0, 0};
  if (isEmpty()) {
    // Assigning a new value resets the trailing height, which build does not set.
    const qreal trailing = trailingHeight;
    *this = build(newText, estimate);
    trailingHeight = trailing;
    return {0, count()};
  }
  const qsizetype oldTotal = totalLength();
  qsizetype first = *paragraphContaining(std::min(oldTotal, location));
  // A paragraph ending in CR joins an LF that the edit brings right after it.
  if (charactersEdited && first > 0 && location == start(first) && location < newText.size() &&
      newText[location - 1] == u'\r' && newText[location] == u'\n')
    --first;
  // Maps the edit's end back to the old text: 5 units at 10 replacing 3 have delta 2, so 10 + 5 -
  // 2 = 13. The max keeps the end from falling before the edit's start.
  const qsizetype oldEnd = std::max(location + length - delta, std::min(oldTotal, location));
  if (!charactersEdited) {
    const qsizetype e = std::min(oldTotal, oldEnd);
    // The end is exclusive, so e - 1 leaves a paragraph that merely starts there unmarked. Heights
    // stay as they are, and the trees need no change.
    const qsizetype last = location < e ? *paragraphContaining(e - 1) : first;
    for (qsizetype k = first; k <= last; ++k) isMeasured[size_t(k)] = false;
    return {first, last + 1};
  }
  // An edit ending exactly at a paragraph's start re-cuts that paragraph too (a deleted terminator joins them).
  const qsizetype last = oldEnd < oldTotal ? *paragraphContaining(oldEnd) : count() - 1;
  const qsizetype b = start(first);
  // Where the last touched paragraph ends in the new text. Deleting the first LF of "a\nb\n" gives
  // first 0, last 1 and 4 - 1 = 3, so "ab\n" is cut as one.
  qsizetype newEnd = start(last) + lengths[size_t(last)] + delta;
  if (newEnd - b < 1) newEnd = b;
  const qsizetype limit = std::min(newText.size(), newEnd);

  // New entries are gathered apart because the visitor still reads the old lengths and heights.
  std::vector<qsizetype> newLengths;
  std::vector<qreal> newHeights;
  std::vector<bool> newMeasured;
  cut(newText, b, limit, [&](qsizetype s, qsizetype len, qreal ems) {
    // A paragraph after the edited text that only moved keeps its height.
    if (s >= location + length) {
      // Looks for the old paragraph that began at s - delta; it counts as the same one if its
      // length matches too, otherwise the height is estimated.
      qsizetype running = b;
      for (qsizetype j = first; j <= last && running <= s - delta; ++j) {
        if (running == s - delta) {
          if (lengths[size_t(j)] == len) {
            newLengths.push_back(len);
            newHeights.push_back(heights[size_t(j)]);
            newMeasured.push_back(isMeasured[size_t(j)]);
            return;
          }
          break;
        }
        running += lengths[size_t(j)];
      }
    }
    newLengths.push_back(len);
    newHeights.push_back(estimate(s, ems));
    newMeasured.push_back(false);
  });

  const qsizetype k = qsizetype(newLengths.size());
  const qsizetype m = last - first + 1;
  // With the count unchanged, as when typing inside a line, each changed entry costs O(log n).
  // Otherwise later indices shift and both trees are rebuilt.
  if (k == m) {
    for (qsizetype i = 0; i < k; ++i) {
      const size_t at = size_t(first + i);
      if (lengths[at] != newLengths[size_t(i)]) {
        lengthSums.add(first + i, newLengths[size_t(i)] - lengths[at]);
        lengths[at] = newLengths[size_t(i)];
      }
      if (heights[at] != newHeights[size_t(i)]) {
        heightSums.add(first + i, newHeights[size_t(i)] - heights[at]);
        heights[at] = newHeights[size_t(i)];
      }
      isMeasured[at] = newMeasured[size_t(i)];
    }
  } else {
    const auto splice = [&](auto& values, auto& replacement) {
      values.erase(values.begin() + first, values.begin() + last + 1);
      values.insert(values.begin() + first, replacement.begin(), replacement.end());
    };
    splice(lengths, newLengths);
    splice(heights, newHeights);
    splice(isMeasured, newMeasured);
    rebuildTrees();
  }
  return {first, first + k};
}

}  // namespace nv
