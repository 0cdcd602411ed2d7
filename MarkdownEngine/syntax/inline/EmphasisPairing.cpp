#include "MarkdownEngine/syntax/inline/EmphasisPairing.h"

#include <algorithm>
#include <limits>
#include <optional>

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
  DelimRun run{unit, end - start, start, end, left, right, lineIdx};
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
    runs.push_back(classify(c, p, end, before, after, lineIdx));
    p = end;
  }
}

EmphasisKind kindFor(qsizetype length) {
  return length == 1 ? EmphasisKind::italic : length == 2 ? EmphasisKind::bold : EmphasisKind::boldItalic;
}

constexpr size_t kRemoved = std::numeric_limits<size_t>::max();

// Pairs the closer with the openers on the stack, top down. Openers passed
// over stay; exhausted ones and those of other lines leave the stack.
void close(std::vector<DelimRun>& runs, size_t closerIndex, std::vector<size_t>& openers, std::vector<Span>& spans) {
  DelimRun& closer = runs[closerIndex];
  size_t lowest = openers.size();
  for (size_t pos = openers.size(); pos-- > 0 && closer.remaining() > 0;) {
    lowest = pos;
    DelimRun& opener = runs[openers[pos]];
    if (opener.unit != closer.unit) continue;
    if (opener.lineIdx != closer.lineIdx || opener.remaining() == 0) {
      openers[pos] = kRemoved;
      continue;
    }
    if ((opener.canOpen && opener.canClose) || (closer.canOpen && closer.canClose)) {
      const qsizetype j = opener.originalLength;
      const qsizetype i = closer.originalLength;
      if ((j + i) % 3 == 0 && !(j % 3 == 0 && i % 3 == 0)) continue;
    }
    const qsizetype m = std::min({opener.remaining(), closer.remaining(), qsizetype(3)});
    const Range open(opener.rightEdge - m, m);
    const Range closing(closer.leftEdge, m);
    Span span{Span::Kind::emphasis, Range::fromBounds(open.location, closing.end())};
    span.markers[0] = open;
    span.markers[1] = closing;
    span.markerCount = 2;
    span.emphasisKind = kindFor(m);
    spans.push_back(span);
    opener.rightEdge -= m;
    closer.leftEdge += m;
    if (opener.remaining() == 0) openers[pos] = kRemoved;
  }
  // Drop the removed entries among those visited, keeping the order.
  const auto visited = openers.begin() + std::ptrdiff_t(lowest);
  openers.erase(std::remove(visited, openers.end(), kRemoved), openers.end());
}

}  // namespace

void findEmphasis(const InlineText& text, std::vector<Range>& claimed, std::vector<Span>& into, EmphasisLists& lists) {
  std::vector<DelimRun>& runs = lists.runs;
  std::vector<size_t>& openers = lists.openers;
  runs.clear();
  openers.clear();
  findRuns(text, claimed, runs);
  for (size_t r = 0; r < runs.size(); ++r) {
    if (runs[r].canClose) close(runs, r, openers, into);
    if (runs[r].canOpen && runs[r].remaining() > 0) openers.push_back(r);
  }
  constexpr size_t keptCapacity = 4096;
  if (runs.capacity() > keptCapacity) std::vector<DelimRun>().swap(runs);
  if (openers.capacity() > keptCapacity) std::vector<size_t>().swap(openers);
}

}  // namespace nv::inlinescan
