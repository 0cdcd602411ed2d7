// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/coordinator/FindText.h"

#include <algorithm>

#include "MarkdownEngine/syntax/model/MarkdownTokens.h"

namespace nv {

using platform::Range;

// Works out which Markdown markup the reader does not see, cuts it out of the source and maps
// positions between both texts. hiddenMarkupRanges gathers what appendHiddenMarkup adds for each
// token, then sorts and merges it; make needs that form and records one run per visible stretch.
// sourcePosition and segmentsIntersecting bisect those runs, which relies on their ascending
// order. With [2, 4) and [5, 7) hidden, "a **b** c" becomes "a b c", with runs at source 0, 4 and
// 7 and visible 0, 2 and 3.
NativeTextViewCoordinator::FindText NativeTextViewCoordinator::FindText::make(QStringView source,
                                                                              const QList<Range>& hidden) {
  FindText result;
  const qsizetype end = source.size();
  // Grown piece by piece, a large text would be moved to new pages again and again.
  result.text.reserve(end);
  const auto appendRun = [&](qsizetype from, qsizetype to) {
    result.visibleStarts.push_back(result.text.size());
    result.sourceStarts.push_back(from);
    result.lengths.push_back(to - from);
    result.text += source.sliced(from, to - from);
  };
  qsizetype cursor = 0;
  for (const Range& range : hidden) {
    // A range reaching past the source is left out whole, so what it covers stays visible and no
    // slice runs over the end.
    if (range.end() > end) continue;
    if (cursor < range.location) appendRun(cursor, range.location);
    cursor = std::max(cursor, range.end());
  }
  if (cursor < end) appendRun(cursor, end);
  // sourcePosition falls back to run 0 and reads it unchecked, so at least one run has to exist.
  if (result.lengths.empty()) {
    result.visibleStarts.push_back(0);
    result.sourceStarts.push_back(0);
    result.lengths.push_back(0);
  }
  return result;
}

QList<Range> NativeTextViewCoordinator::FindText::segmentsIntersecting(Range range,
                                                                       const std::vector<qsizetype>& sourceStarts,
                                                                       const std::vector<qsizetype>& lengths) {
  QList<Range> pieces;
  const size_t count = std::min(sourceStarts.size(), lengths.size());
  // The first run whose end lies after the range's start.
  size_t low = 0;
  size_t high = count;
  while (low < high) {
    const size_t mid = (low + high) / 2;
    // Ends are exclusive: the run [4, 5) lies wholly before a range that starts at 5.
    if (sourceStarts[mid] + lengths[mid] <= range.location)
      low = mid + 1;
    else
      high = mid;
  }
  for (size_t i = low; i < count && sourceStarts[i] < range.end(); ++i) {
    const qsizetype start = std::max(range.location, sourceStarts[i]);
    const qsizetype stop = std::min(range.end(), sourceStarts[i] + lengths[i]);
    // An empty range gives no piece, as its start and stop coincide.
    if (stop > start) pieces.append(Range::fromBounds(start, stop));
  }
  return pieces;
}

qsizetype NativeTextViewCoordinator::FindText::sourcePosition(qsizetype visible) const {
  // The last run starting at or before `visible`.
  const auto after = std::upper_bound(visibleStarts.begin(), visibleStarts.end(), visible);
  // On a boundary the later run wins: with visible starts 0, 2, 3 and source starts 0, 4, 7,
  // visible 2 gives 2 + 4 - 2 = 4, behind the hidden markup. Positions before the first run use
  // that run.
  const size_t i = after == visibleStarts.begin() ? 0 : size_t(after - visibleStarts.begin()) - 1;
  return visible + sourceStarts[i] - visibleStarts[i];
}

void appendHiddenMarkup(const MarkdownToken& token, qsizetype shift, QList<Range>& ranges) {
  using Tag = MarkdownTokenKind::Tag;
  const auto add = [&](const Range& range) { ranges.append(range.shifted(shift)); };
  switch (token.kind.tag()) {
    case Tag::extensionBlock:
    case Tag::heading:
    case Tag::blockquote:
    case Tag::codeBlock:
    case Tag::blockLatex:
    case Tag::table:
      for (const Range& marker : token.markerRanges) add(marker);
      break;
    case Tag::imageEmbed:
      break;
    default:
      // Everything outside the content is hidden, whatever the marker list holds: a token [2, 7)
      // with content [4, 5) adds [2, 4) and [5, 7). Either piece is empty when the content touches
      // that edge.
      if (token.range.contains(token.contentRange)) {
        add(Range::fromBounds(token.range.location, token.contentRange.location));
        add(Range::fromBounds(token.contentRange.end(), token.range.end()));
      } else {
        for (const Range& marker : token.markerRanges) add(marker);
      }
      break;
  }
}

QList<Range> hiddenMarkupRanges(const MarkdownTokens& tokens) {
  QList<Range> ranges;
  // Most tokens hide two pieces; read where they are stored, not copied out.
  ranges.reserve(2 * tokens.size());
  for (auto it = tokens.begin(), end = tokens.end(); it != end; ++it)
    appendHiddenMarkup(it.stored(), it.blockStart(), ranges);
  ranges.removeIf([](const Range& range) { return range.length <= 0; });
  std::stable_sort(ranges.begin(), ranges.end(),
                   [](const Range& a, const Range& b) { return a.location < b.location; });
  QList<Range> merged;
  // Needs the sort above, as only the last merged range is looked at. [2, 4) and [4, 6) become [2,
  // 6), while [3, 5) after [2, 9) leaves the end at 9.
  for (const Range& range : ranges) {
    if (!merged.isEmpty() && range.location <= merged.last().end())
      merged.last() = Range::fromBounds(merged.last().location, std::max(merged.last().end(), range.end()));
    else
      merged.append(range);
  }
  return merged;
}

}  // namespace nv
