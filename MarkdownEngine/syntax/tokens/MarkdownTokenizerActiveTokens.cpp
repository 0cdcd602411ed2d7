// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <vector>

#include "MarkdownEngine/syntax/scan/BlockLineRules.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "MarkdownEngine/syntax/tokens/TokenQueries.h"
#include "Platform/text/TextUtil.h"

namespace nv::MarkdownTokenizer {

namespace {

using platform::Range;
using Tag = MarkdownTokenKind::Tag;
namespace textutil = platform::textutil;

// Whether the unit before `location` ends a line (or cannot be read).
bool followsLineEnd(QStringView text, qsizetype location) {
  // The bounds are tested first, so `text[location - 1]` is read only for locations from 1 to
  // `text.size()`; the end of the text is a valid location and looks at the last unit.
  return location <= 0 || location > text.size() || textutil::isLineTerminator(text[location - 1].unicode());
}

}  // namespace

namespace {

// Takes either block container, as `blocks` is only handed on to `tokenWindow`. Works in two
// passes over that window: one for tokens other than tables, one for the tokens inside tables. The
// indices returned count from the start of `tokens`, not of the window.
template <typename BlockSequence>
std::set<qsizetype> activeTokenIndicesIn(Range selection, const MarkdownTokens& tokens, const BlockSequence& blocks,
                                         QStringView text, bool suppressed) {
  std::set<qsizetype> active;
  if (suppressed) return active;
  const qsizetype a = selection.location;
  const bool caret = selection.length == 0;
  const auto span = tokenWindow(selection, tokens, blocks);
  const qsizetype from = span.first;
  const qsizetype to = span.second;

  // In the token, or right after it on the same line.
  const auto caretRule = [&](Range r) {
    // For a token at [4, 10), locations 4 to 9 are inside; 10 counts too unless unit 9 ends a
    // line, which would put the caret on the next line. An empty token matches neither test.
    return (r.location <= a && a < r.end()) || (a == r.end() && r.length > 0 && !followsLineEnd(text, a));
  };

  // The window's kinds and ranges, read once.
  std::vector<std::pair<Tag, Range>> window;
  window.reserve(std::size_t(to - from));
  for (auto it = tokens.begin() + from; it.index() < to; ++it) {
    const MarkdownToken token = *it;
    window.emplace_back(token.kind.tag(), token.range);
  }
  // Both lookups take indices into `tokens` and subtract `from`, so they hold only for `from` <= i
  // < `to`.
  const auto tagAt = [&](qsizetype i) { return window[std::size_t(i - from)].first; };
  const auto rangeAt = [&](qsizetype i) { return window[std::size_t(i - from)].second; };

  for (qsizetype i = from; i < to; ++i) {
    const Tag tag = tagAt(i);
    if (tag == Tag::table) continue;
    const bool math = tag == Tag::blockLatex || tag == Tag::inlineLatex;
    // A selection of [2, 8) activates math at [5, 9), which it overlaps, but not bold text at the
    // same place, because other tokens go by the selection's start alone.
    if ((!caret && math && selection.intersects(rangeAt(i))) || caretRule(rangeAt(i))) active.insert(i);
  }

  // Inside a table only the inline tokens the selection meets.
  for (qsizetype i = from; i < to; ++i) {
    const Range table = rangeAt(i);
    if (tagAt(i) != Tag::table) continue;
    if (caret ? !table.contains(a) : !selection.intersects(table)) continue;
    for (qsizetype j = from; j < to; ++j) {
      const Range r = rangeAt(j);
      // The token must lie wholly in the table. Some were already inserted by the first pass,
      // which the set absorbs; what this pass adds is tokens other than math that a selection
      // overlaps beyond its start.
      if (tagAt(j) == Tag::table || !table.contains(r)) continue;
      if ((!caret && selection.intersects(r)) || r.contains(a) ||
          (a == r.end() && a > r.location && !followsLineEnd(text, a))) {
        active.insert(j);
      }
    }
  }
  return active;
}

}  // namespace

std::set<qsizetype> activeTokenIndices(Range selection, const MarkdownTokens& tokens, const Blocks& blocks,
                                       QStringView text, bool suppressed) {
  return activeTokenIndicesIn(selection, tokens, blocks, text, suppressed);
}

std::set<qsizetype> activeTokenIndices(Range selection, const MarkdownTokens& tokens, const BlockList& blocks,
                                       QStringView text, bool suppressed) {
  return activeTokenIndicesIn(selection, tokens, blocks, text, suppressed);
}

}  // namespace nv::MarkdownTokenizer
