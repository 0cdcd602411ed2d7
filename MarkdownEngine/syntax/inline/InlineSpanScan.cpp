// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/inline/InlineSpanScan.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <utility>

#include "MarkdownEngine/syntax/inline/DirectiveScanner.h"
#include "MarkdownEngine/syntax/inline/InlineMathContent.h"
#include "MarkdownEngine/syntax/inline/InlineScratch.h"
#include "MarkdownEngine/syntax/scan/InlineCharacters.h"
#include "MarkdownEngine/syntax/scan/RangeCursor.h"
#include "Platform/text/UnitSearch.h"

namespace nv::inlinescan {

using platform::Range;

namespace {

Span makeSpan(Span::Kind kind, Range range, Range first, Range second, std::initializer_list<Range> markers) {
  return Span(kind, range, first, second, markers);
}

qsizetype runEnd(const InlineText& text, qsizetype start, char16_t unit) {
  qsizetype end = start;
  while (end < text.count && text[end] == unit) ++end;
  return end;
}

// Finds the first given unit from a position up to the end of its line. The
// span scan asks from ever later positions, so each answer is kept and
// reused while later starts lie before it: a long line of "[" without "]"
// is walked once, not once per "[". Matching parentheses are found in one
// pass over the text, the first time one is asked for.
class LineSearch {
 public:
  explicit LineSearch(const InlineText& text) : text(text) {}

  // The position of `unit`, or nothing when a line feed or the end of the
  // text comes first.
  std::optional<qsizetype> first(qsizetype start, char16_t unit) {
    Memo* memo = nullptr;
    for (Memo& m : memos_) {
      if (m.unit == unit) memo = &m;
    }
    if (!memo) memo = &memos_.emplace_back(Memo{unit, 1, 0, false});
    if (start < memo->from || start > memo->stop) {
      qsizetype i = start;
      while (i < text.count && text[i] != unit && text[i] != u'\n') ++i;
      *memo = Memo{unit, start, i, i < text.count && text[i] == unit};
    }
    return memo->found ? std::optional(memo->stop) : std::nullopt;
  }

  // The ")" on the same line that closes the "(" at `open` (nesting counts),
  // or nothing.
  std::optional<qsizetype> closingParenthesis(qsizetype open) {
    if (!parenthesesPaired_) pairParentheses();
    const auto found = std::lower_bound(parentheses_.begin(), parentheses_.end(), open,
                                        [](const Pair& pair, qsizetype p) { return pair.open < p; });
    if (found == parentheses_.end() || found->open != open || found->close < 0) return std::nullopt;
    return found->close;
  }

  const InlineText& text;

 private:
  // No `unit` and no line feed lies in [from, stop); `found` tells whether
  // `unit` stands at stop.
  struct Memo {
    char16_t unit;
    qsizetype from;
    qsizetype stop;
    bool found;
  };
  // A "(" and its ")", -1 when the line ends first.
  struct Pair {
    qsizetype open;
    qsizetype close;
  };

  void pairParentheses() {
    parenthesesPaired_ = true;
    std::vector<size_t> unclosed;
    for (qsizetype i = 0; i < text.count; ++i) {
      const char16_t c = text[i];
      if (c == u'(') {
        unclosed.push_back(parentheses_.size());
        parentheses_.push_back({i, -1});
      } else if (c == u')' && !unclosed.empty()) {
        parentheses_[unclosed.back()].close = i;
        unclosed.pop_back();
      } else if (c == u'\n') {
        unclosed.clear();
      }
    }
  }

  std::vector<Memo> memos_;
  std::vector<Pair> parentheses_;  // by position of the "("
  bool parenthesesPaired_ = false;
};

// "![[target]]".
std::optional<Span> imageEmbedAt(LineSearch& lines, qsizetype p) {
  const InlineText& text = lines.text;
  const auto q = lines.first(p + 3, u']');
  if (!q || *q + 1 >= text.count || text[*q + 1] != u']') return std::nullopt;
  return makeSpan(Span::Kind::imageEmbed, Range::fromBounds(p, *q + 2), Range::fromBounds(p + 3, *q), {},
                  {Range(p, 3), Range(*q, 2)});
}

// "[[name]]" or "[[name|id]]".
std::optional<Span> wikiLinkAt(LineSearch& lines, qsizetype p) {
  const InlineText& text = lines.text;
  if (p + 2 >= text.count) return std::nullopt;
  const auto q = lines.first(p + 2, u']');
  if (!q || *q + 1 >= text.count || text[*q + 1] != u']') return std::nullopt;
  std::optional<qsizetype> bar = lines.first(p + 2, u'|');
  if (bar && *bar > *q) bar.reset();
  Span span = makeSpan(Span::Kind::wikiLink, Range::fromBounds(p, *q + 2), Range::fromBounds(p + 2, bar.value_or(*q)),
                       {}, {Range(p, 2), Range(*q, 2)});
  if (bar) span.setId(Range::fromBounds(*bar + 1, *q));
  return span;
}

// "](destination)" from the "]" at `r`: the ")" position, or nothing. A
// destination in angle brackets, "](<my (draft.md>)", ends at the first ">"
// when a ")" follows it, whatever parentheses stand inside.
std::optional<qsizetype> destinationEnd(LineSearch& lines, qsizetype r) {
  const InlineText& text = lines.text;
  if (r + 1 >= text.count || text[r + 1] != u'(') return std::nullopt;
  if (r + 2 < text.count && text[r + 2] == u'<') {
    const auto close = lines.first(r + 3, u'>');
    const auto open = lines.first(r + 3, u'<');
    if (close && (!open || *open > *close) && *close + 1 < text.count && text[*close + 1] == u')') return *close + 1;
  }
  const auto s = lines.closingParenthesis(r + 1);
  if (!s || *s == r + 2) return std::nullopt;
  return s;
}

// "![alt](destination)".
std::optional<Span> imageAt(LineSearch& lines, qsizetype p) {
  const InlineText& text = lines.text;
  if (p + 2 >= text.count) return std::nullopt;
  const auto r = lines.first(p + 2, u']');
  if (!r) return std::nullopt;
  const auto s = destinationEnd(lines, *r);
  if (!s) return std::nullopt;
  return makeSpan(Span::Kind::image, Range::fromBounds(p, *s + 1), Range::fromBounds(p + 2, *r),
                  Range::fromBounds(*r + 2, *s), {Range(p, 2), Range(*r, 1), Range(*r + 1, 1), Range(*s, 1)});
}

// "[text](destination)"; the first "]" ends the text.
std::optional<Span> linkAt(LineSearch& lines, qsizetype p) {
  const InlineText& text = lines.text;
  if (p + 1 >= text.count) return std::nullopt;
  const auto r = lines.first(p + 1, u']');
  if (!r || *r == p + 1) return std::nullopt;
  const auto s = destinationEnd(lines, *r);
  if (!s) return std::nullopt;
  return makeSpan(Span::Kind::link, Range::fromBounds(p, *s + 1), Range::fromBounds(p + 1, *r),
                  Range::fromBounds(*r + 2, *s), {Range(p, 1), Range(*r, 1), Range(*r + 1, 1), Range(*s, 1)});
}

// "$content$" on one line, when the content reads as math. Neither "$" of
// "$$" opens.
std::optional<Span> inlineMathAt(LineSearch& lines, qsizetype p) {
  const InlineText& text = lines.text;
  if (p > 0 && text[p - 1] == u'$') return std::nullopt;
  const auto q = lines.first(p + 1, u'$');
  if (!q) return std::nullopt;
  if (*q + 1 < text.count && text[*q + 1] == u'$') return std::nullopt;
  const Range content = Range::fromBounds(p + 1, *q);
  if (!isInlineMathContent(text.cut(content))) return std::nullopt;
  return makeSpan(Span::Kind::inlineLatex, Range::fromBounds(p, *q + 1), content, {}, {Range(p, 1), Range(*q, 1)});
}

// At most one built-in construct is tried at a position, chosen by its first units.
std::optional<Span> builtInAt(LineSearch& lines, qsizetype p) {
  const InlineText& text = lines.text;
  const char16_t c = text[p];
  const bool hasNext = p + 1 < text.count;
  const char16_t c1 = hasNext ? text[p + 1] : 0;
  if (c == u'!' && c1 == u'[' && p + 2 < text.count && text[p + 2] == u'[') return imageEmbedAt(lines, p);
  if (c == u'[' && c1 == u'[') return wikiLinkAt(lines, p);
  if (c == u'!' && c1 == u'[') return imageAt(lines, p);
  if (c == u'[') return linkAt(lines, p);
  if (c == u'$' && hasNext && c1 != u'$') return inlineMathAt(lines, p);
  return std::nullopt;
}

std::optional<Span> directiveAt(const InlineText& text, qsizetype i, const DirectiveRegistry& registry,
                                DirectiveGroups& groups) {
  auto match = matchDirective(text, i, registry, groups);
  if (!match) return std::nullopt;
  Span span{Span::Kind::ext, match->range, match->contentRange};
  for (Range marker : match->markers) span.addMarker(marker);
  span.setExtension(std::move(match->nodeID), match->parsesContent);
  return span;
}

// An extension span: the opener at `i`, and the closer at the first unit on
// the line that equals the closer's first unit; no later candidate is sought.
std::optional<Span> extensionAt(LineSearch& lines, qsizetype i, const ExtensionRegistry::Entry& entry) {
  const InlineText& text = lines.text;
  const auto& open = entry.open;
  const auto& close = entry.close;
  const qsizetype lo = qsizetype(open.size());
  const qsizetype lc = qsizetype(close.size());
  const qsizetype n = text.count;
  if (lo == 0 || lc == 0 || i + lo > n) return std::nullopt;
  for (qsizetype k = 0; k < lo; ++k) {
    if (text[i + k] != open[k]) return std::nullopt;
  }
  if (entry.syntax.rejectsOpenerRun && i > 0 && text[i - 1] == open[0]) return std::nullopt;
  const qsizetype s = i + lo;
  if (s >= n) return std::nullopt;
  const auto closer = lines.first(s, close[0]);
  if (!closer) return std::nullopt;
  const qsizetype j = *closer;
  if (j + lc > n) return std::nullopt;
  for (qsizetype k = 0; k < lc; ++k) {
    if (text[j + k] != close[k]) return std::nullopt;
  }
  if (entry.syntax.requiresNonEmptyContent && j == s) return std::nullopt;
  if (entry.syntax.rejectsCloserRun && j + lc < n && text[j + lc] == close[lc - 1]) return std::nullopt;
  Span span = makeSpan(Span::Kind::ext, Range::fromBounds(i, j + lc), Range::fromBounds(s, j), {},
                       {Range(i, lo), Range(j, lc)});
  span.setSharedExtension(entry.id, entry.syntax.parsesContent);
  return span;
}

// Earlier passes win: a code span or an escape may stand inside a link's
// text, but nowhere else in a scanned span.
bool fitsClaimed(const Span& span, RangeCursor& cursor) {
  cursor.advance(span.range().location);
  const auto next = cursor.remaining();
  if (span.kind() == Span::Kind::link) {
    // The claimed ranges are disjoint, so their ends are sorted too: those
    // in the link's text are passed over at once, whatever their number.
    if (next != cursor.end() && next->location < span.first().location) return false;
    const auto after = std::partition_point(next, cursor.end(),
                                            [&](platform::Range range) { return range.end() <= span.first().end(); });
    return after == cursor.end() || after->location >= span.range().end();
  }
  return next == cursor.end() || next->location >= span.range().end();
}

}  // namespace

void findCodeSpans(const InlineText& text, std::vector<Span>& spans, std::vector<BacktickRun>& runs) {
  const qsizetype n = text.count;
  static constexpr platform::unitsearch::UnitSet backtick{u'`'};
  // The runs of backticks, a run's first backtick split off when it is
  // escaped, then for each run the next one of the same length: an opening
  // run finds its closer without walking the text after it again.
  runs.clear();
  for (qsizetype b = backtick.find(text.chars, 0, n); b < n; b = backtick.find(text.chars, b, n)) {
    if (isEscapedByBackslashes(text, b)) {
      ++b;
      continue;
    }
    const qsizetype e = runEnd(text, b, u'`');
    runs.push_back({b, e - b, 0});
    b = e;
  }
  if (runs.size() < 2) return;
  // At most one span for every two runs: the list grows once.
  reserveMore(spans, runs.size() / 2);
  // The run after each of its length, found walking back: short runs by a
  // table on the stack, the rare long ones by a hash.
  std::array<size_t, 16> laterOfShortLength;
  laterOfShortLength.fill(runs.size());
  QHash<qsizetype, size_t> laterOfLongLength;
  for (size_t k = runs.size(); k-- > 0;) {
    const qsizetype length = runs[k].length;
    if (length < qsizetype(laterOfShortLength.size())) {
      runs[k].next = std::exchange(laterOfShortLength[size_t(length)], k);
    } else {
      runs[k].next = laterOfLongLength.value(length, runs.size());
      laterOfLongLength.insert(length, k);
    }
  }
  for (size_t k = 0; k < runs.size();) {
    const BacktickRun& open = runs[k];
    if (open.next == runs.size()) {
      ++k;  // the opening run stays text
      continue;
    }
    const qsizetype length = open.length;
    const qsizetype e = open.start + length;
    const qsizetype closer = runs[open.next].start;
    Range content = Range::fromBounds(e, closer);
    if (content.length >= 2 && text[content.location] == u' ' && text[content.end() - 1] == u' ') {
      bool onlySpaces = true;
      for (qsizetype c = content.location; c < content.end() && onlySpaces; ++c) onlySpaces = text[c] == u' ';
      if (!onlySpaces) content = Range(content.location + 1, content.length - 2);
    }
    spans.push_back(makeSpan(Span::Kind::code, Range::fromBounds(open.start, closer + length), content, {}, {}));
    k = open.next + 1;
  }
}

void findEscapes(const InlineText& text, std::vector<Range>& codeRanges, std::vector<Span>& spans) {
  RangeCursor cursor(codeRanges);
  static constexpr platform::unitsearch::UnitSet backslash{u'\\'};
  for (qsizetype i = 0; i + 1 < text.count;) {
    i = backslash.find(text.chars, i, text.count - 1);
    if (i + 1 >= text.count) break;
    if (!cursor.isOccupied(i) && isAsciiPunctuation(text[i + 1])) {
      append(spans, makeSpan(Span::Kind::escape, Range(i, 2), Range(i + 1, 1), Range(i, 1), {}));
      i += 2;
    } else {
      ++i;
    }
  }
}

void scanSpans(const InlineText& text, const ExtensionRegistry& registry, std::vector<Range>& claimed,
               std::vector<Span>& spans) {
  RangeCursor cursor(claimed);
  LineSearch lines(text);
  DirectiveGroups groups(text);
  // Directives are tried only at their markers' units, extension spans
  // only at the first units of their openers; the rest are passed over at
  // once, and the cursor catches up at its next query.
  const InlineSpanStarts& starts = registry.spanStarts();
  for (qsizetype i = 0; i < text.count;) {
    i = starts.find(text.chars, i, text.count);
    if (i == text.count) break;
    if (cursor.isOccupied(i)) {
      ++i;
      continue;
    }
    std::optional<Span> span = builtInAt(lines, i);
    if (!span && starts.hasMarkers() && starts.isMarker(text[i]))
      span = directiveAt(text, i, registry.directives(), groups);
    if (!span && starts.isOpener(text[i])) {
      for (const auto& entry : registry.entries()) {
        if (entry.open.empty() || entry.open[0] != text[i]) continue;
        span = extensionAt(lines, i, entry);
        if (span) break;
      }
    }
    if (!span || !fitsClaimed(*span, cursor)) {
      ++i;
      continue;
    }
    i = span->range().end();
    append(spans, std::move(*span));
  }
}

}  // namespace nv::inlinescan
