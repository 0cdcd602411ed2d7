// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/inline/EmphasisPairing.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

#include "MarkdownEngine/syntax/inline/InlineScratch.h"
#include "MarkdownEngine/syntax/scan/InlineCharacters.h"
#include "MarkdownEngine/syntax/scan/RangeCursor.h"
#include "Platform/text/CharacterSets.h"
#include "Platform/text/UnitSearch.h"

namespace nv::inlinescan {

using platform::Range;

namespace {

// The unit beside a run; none before the start or after the end of the
// text, which count as whitespace.
using Neighbour = std::optional<char16_t>;

bool isFlankWhitespace(Neighbour c) { return !c || platform::charset::isSpaceTabLineFeedOrCarriageReturn(*c); }

bool isFlankPunctuation(Neighbour c) { return c && isAsciiPunctuation(*c); }

DelimRun classify(char16_t unit, qsizetype start, qsizetype end, Neighbour before, Neighbour after, qsizetype lineIdx) {
  const bool beforeSpace = isFlankWhitespace(before);
  const bool afterSpace = isFlankWhitespace(after);
  const bool beforePunct = isFlankPunctuation(before);
  const bool afterPunct = isFlankPunctuation(after);
  const bool left = !afterSpace && (!afterPunct || beforeSpace || beforePunct);
  const bool right = !beforeSpace && (!beforePunct || afterSpace || afterPunct);
  DelimRun run{unit, left, right, end - start, start, end, lineIdx};
  if (unit == u'_') {
    run.canOpen = left && (!right || beforePunct);
    run.canClose = right && (!left || afterPunct);
  }
  return run;
}

void findRuns(const InlineText& text, std::vector<Range>& claimed, std::vector<DelimRun>& runs) {
  RangeCursor cursor(claimed);
  qsizetype lineIdx = 0;
  static constexpr platform::unitsearch::UnitSet wanted{u'*', u'_', u'\n'};
  for (qsizetype p = 0; p < text.count;) {
    p = wanted.find(text.chars, p, text.count);
    if (p == text.count) break;
    const char16_t c = text[p];
    if (c == u'\n') ++lineIdx;
    if (c == u'\n' || cursor.isOccupied(p)) {
      ++p;
      continue;
    }
    qsizetype end = p;
    while (end < text.count && text[end] == c) ++end;
    const Neighbour before = p > 0 ? Neighbour(text[p - 1]) : std::nullopt;
    const Neighbour after = end < text.count ? Neighbour(text[end]) : std::nullopt;
    append(runs, classify(c, p, end, before, after, lineIdx));
    p = end;
  }
}

EmphasisKind kindFor(qsizetype length) {
  return length == 1 ? EmphasisKind::italic : length == 2 ? EmphasisKind::bold : EmphasisKind::boldItalic;
}

constexpr size_t kRemoved = std::numeric_limits<size_t>::max();

// The rule of three: a run that can both open and close pairs with no run
// whose lengths add up to a multiple of three, unless both lengths are.
bool ruleOfThreeForbids(bool openerBoth, qsizetype openerLength, bool closerBoth, qsizetype closerLength) {
  if (!openerBoth && !closerBoth) return false;
  return (openerLength + closerLength) % 3 == 0 && !(openerLength % 3 == 0 && closerLength % 3 == 0);
}

// Pairs the closer with the openers of its unit and line, nearest first.
// Openers the rule of three passes over stay; exhausted ones leave. Each
// class of opener (length modulo 3, whether it can also close) is either
// passed over whole or open to the closer, so the closer looks only at the
// tops of the classes open to it and never walks past an opener it cannot take.
void close(std::vector<DelimRun>& runs, size_t closerIndex, OpenerClasses& classes, std::vector<Span>& spans) {
  DelimRun& closer = runs[closerIndex];
  const bool closerBoth = closer.canOpen && closer.canClose;
  std::array<size_t, kOpenerClassCount> cursor;
  for (size_t c = 0; c < kOpenerClassCount; ++c) cursor[c] = classes[c].size();
  while (closer.remaining() > 0) {
    size_t best = kOpenerClassCount;
    for (size_t c = 0; c < kOpenerClassCount; ++c) {
      if (cursor[c] == 0 || ruleOfThreeForbids(c % 2 == 1, qsizetype(c / 2), closerBoth, closer.originalLength)) {
        continue;
      }
      if (best == kOpenerClassCount || classes[c][cursor[c] - 1] > classes[best][cursor[best] - 1]) best = c;
    }
    if (best == kOpenerClassCount) break;
    const size_t pos = --cursor[best];
    DelimRun& opener = runs[classes[best][pos]];
    const qsizetype m = std::min({opener.remaining(), closer.remaining(), qsizetype(3)});
    const Range open(opener.rightEdge - m, m);
    const Range closing(closer.leftEdge, m);
    append(spans, Span::emphasis(kindFor(m), open, closing));
    opener.rightEdge -= m;
    closer.leftEdge += m;
    if (opener.remaining() == 0) classes[best][pos] = kRemoved;
  }
  // Drop the exhausted openers, all among those visited, keeping the order.
  for (size_t c = 0; c < kOpenerClassCount; ++c) {
    auto& openers = classes[c];
    openers.erase(std::remove(openers.begin() + std::ptrdiff_t(cursor[c]), openers.end(), kRemoved), openers.end());
  }
}

}  // namespace

void findEmphasis(const InlineText& text, std::vector<Range>& claimed, std::vector<Span>& into, EmphasisLists& lists) {
  std::vector<DelimRun>& runs = lists.runs;
  runs.clear();
  findRuns(text, claimed, runs);
  // Most texts hold no run; the opener lists are cleared before any is used.
  if (runs.empty()) return;
  // About one pair for each run closed; longer runs may pair more often.
  reserveMore(into, runs.size());
  const auto clearOpeners = [&] {
    for (auto& classes : lists.openers) {
      for (auto& openers : classes) openers.clear();
    }
  };
  clearOpeners();
  qsizetype line = -1;
  for (size_t r = 0; r < runs.size(); ++r) {
    const DelimRun& run = runs[r];
    if (run.lineIdx != line) {  // emphasis pairs within one line
      line = run.lineIdx;
      clearOpeners();
    }
    OpenerClasses& classes = lists.openers[run.unit == u'*' ? 0 : 1];
    if (run.canClose) close(runs, r, classes, into);
    if (run.canOpen && run.remaining() > 0) {
      classes[size_t(run.originalLength % 3) * 2 + (run.canClose ? 1 : 0)].push_back(r);
    }
  }
}

void settleScratch(EmphasisLists& lists) {
  settleScratch(lists.runs);
  for (auto& classes : lists.openers) {
    for (auto& openers : classes) settleScratch(openers);
  }
}

}  // namespace nv::inlinescan
