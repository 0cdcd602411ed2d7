// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/styling/RestyleScope.h"

#include <QSet>
#include <algorithm>

#include "Platform/text/TextStorage.h"

namespace nv {

using platform::Range;

namespace {

// Small helpers that narrow a restyle: ranges are filtered and deduplicated, tokens are found by
// bisection, and a spelling mark is reset only when needed. None of them keeps state between
// calls.
bool hasCharacters(Range range) { return !range.isNotFound() && range.length > 0; }

}  // namespace

std::vector<Range> uniqueRanges(const std::vector<Range>& ranges) {
  std::vector<Range> unique;
  QSet<std::pair<qsizetype, qsizetype>> seen;
  for (Range range : ranges) {
    if (!hasCharacters(range)) continue;
    // Only an identical location and length counts as a duplicate; ranges that merely overlap both
    // stay.
    const auto key = std::pair(range.location, range.length);
    if (seen.contains(key)) continue;
    seen.insert(key);
    unique.push_back(range);
  }
  return unique;
}

std::pair<qsizetype, qsizetype> tokenIndicesOverlapping(const std::vector<IndexedToken>& tokens, qsizetype lower,
                                                        qsizetype upper) {
  // For tokens [0,4), [6,9) and [12,15) with bounds 4 and 12 the result is {1, 2}: touching a
  // bound is not meeting it.
  const auto first = std::partition_point(tokens.begin(), tokens.end(),
                                          [&](const IndexedToken& t) { return t.second.range.end() <= lower; });
  const auto end =
      std::partition_point(first, tokens.end(), [&](const IndexedToken& t) { return t.second.range.location < upper; });
  return {first - tokens.begin(), end - tokens.begin()};
}

void resetSpellingState(const QVariant* value, Range range, platform::TextStorage& storage) {
  if (value) {
    const int type = value->metaType().id();
    // The type is checked first because toLongLong also gives 0 for values it cannot convert.
    if ((type == QMetaType::Int || type == QMetaType::LongLong) && value->toLongLong() == 0) return;
  }
  storage.addAttribute(platform::AttrKey::spellingState, 0, range);
}

}  // namespace nv
