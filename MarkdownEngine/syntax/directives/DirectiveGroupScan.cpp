// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/directives/DirectiveGroupScan.h"

#include <algorithm>

#include "Platform/text/CharacterSets.h"

namespace nv {

std::optional<qsizetype> closingGroupUnit(const char16_t* units, qsizetype start, qsizetype end, char16_t open,
                                          char16_t close) {
  qsizetype depth = 1;
  bool quoted = false;
  // The unit before `start` is the opening one, so every backslash run that
  // matters lies inside the scan and is counted on the way.
  qsizetype backslashes = 0;
  for (qsizetype i = start; i < end; ++i) {
    const char16_t c = units[i];
    if (platform::charset::isLineFeedOrCarriageReturn(c)) return std::nullopt;
    const bool escaped = backslashes % 2 == 1;
    backslashes = c == u'\\' ? backslashes + 1 : 0;
    if (escaped) continue;
    if (c == u'"') {
      quoted = !quoted;
    } else if (quoted) {
      continue;
    } else if (c == open) {
      ++depth;
    } else if (c == close && --depth == 0) {
      return i;
    }
  }
  return std::nullopt;
}

std::optional<qsizetype> ClosingGroupUnits::closing(qsizetype openAt) {
  // Only the walks of this line can hold the opening unit; they are the last.
  for (auto walk = walks_.rbegin(); walk != walks_.rend() && walk->to >= openAt; ++walk) {
    if (walk->from > openAt) continue;
    const auto found = std::lower_bound(walk->pairs.begin(), walk->pairs.end(), openAt,
                                        [](const Pair& pair, qsizetype p) { return pair.open < p; });
    if (found != walk->pairs.end() && found->open == openAt) {
      if (found->close < 0) return std::nullopt;
      return found->close;
    }
  }
  // A new walk, in the same states as closingGroupUnit's: where it meets an
  // opening unit unquoted and unescaped, a walk from that unit would be in
  // the very state it is in, so the pairs it finds are that walk's answers.
  Walk walk{openAt, end_, {{openAt, -1}}};
  std::vector<size_t> unclosed{0};
  bool quoted = false;
  qsizetype backslashes = 0;
  for (qsizetype i = openAt + 1; i < end_; ++i) {
    const char16_t c = units_[i];
    if (platform::charset::isLineFeedOrCarriageReturn(c)) {
      walk.to = i;
      break;
    }
    const bool escaped = backslashes % 2 == 1;
    backslashes = c == u'\\' ? backslashes + 1 : 0;
    if (escaped) continue;
    if (c == u'"') {
      quoted = !quoted;
    } else if (quoted) {
      continue;
    } else if (c == open_) {
      unclosed.push_back(walk.pairs.size());
      walk.pairs.push_back({i, -1});
    } else if (c == close_ && !unclosed.empty()) {
      walk.pairs[unclosed.back()].close = i;
      unclosed.pop_back();
    }
  }
  const qsizetype close = walk.pairs.front().close;
  walks_.push_back(std::move(walk));
  if (close < 0) return std::nullopt;
  return close;
}

}  // namespace nv
