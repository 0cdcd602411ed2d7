// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/text/TextUtil.h"

#include <unicode/ubrk.h>

#include <QTextBoundaryFinder>
#include <algorithm>
#include <memory>

#include "Platform/text/CharacterSets.h"
#include "Platform/text/UnitSearch.h"

namespace nv::platform::textutil {

// Finds lines, paragraphs, user-perceived characters, words and line break opportunities in UTF-16
// text, with positions counted in code units. Line and paragraph queries share one scan that
// differs only in its set of terminators and keeps CR LF together. Character queries go through a
// break iterator shared by the thread, which is set onto the text anew for each query. Word
// selection starts from Qt's word segments and widens them, falling back on a single character
// where a segment holds no word character.
qsizetype lineBreakLength(QStringView text, qsizetype index) {
  if (index < 0 || index >= text.size() || !isLineTerminator(text[index].unicode())) return 0;
  if (text[index] == u'\r' && index + 1 < text.size() && text[index + 1] == u'\n') return 2;
  return 1;
}

namespace {

// The position after the last unit of `terminators` before `from`, or 0:
// eight units at a time, past those that are no terminator of any kind.
qsizetype lastTerminatorEnd(const char16_t* text, qsizetype from, const unitsearch::UnitSet& terminators) {
#if defined(__SSE2__)
  // The five units that stop the fast skip. A set passed as `terminators` has to lie within them,
  // since a unit outside would be skipped unseen.
  const __m128i lf = _mm_set1_epi16(short(u'\n')), cr = _mm_set1_epi16(short(u'\r'));
  const __m128i nel = _mm_set1_epi16(short(0x0085)), ls = _mm_set1_epi16(short(0x2028));
  const __m128i ps = _mm_set1_epi16(short(0x2029));
  while (from >= 8) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + from - 8));
    const __m128i hits =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(block, lf), _mm_cmpeq_epi16(block, cr)),
                     _mm_or_si128(_mm_cmpeq_epi16(block, nel),
                                  _mm_or_si128(_mm_cmpeq_epi16(block, ls), _mm_cmpeq_epi16(block, ps))));
    // A hit only says that some terminator is in the block. The loop below finds which unit it is
    // and whether `terminators` holds it, then goes on unit by unit: for paragraphs a U+2028 stops
    // the skip but not the search.
    if (_mm_movemask_epi8(hits)) break;
    from -= 8;
  }
#endif
  while (from > 0 && !terminators.contains(text[from - 1])) --from;
  return from;
}

// Widens `range` to whole lines. For "ab\r\ncd" and the range (0, 4), `last` is the LF at 3, which
// steps back to the CR, giving start 0, contentsEnd 2 and end 4.
LineBounds bounds(QStringView text, Range range, const unitsearch::UnitSet& terminators) {
  const qsizetype n = text.size();
  const qsizetype first = std::clamp<qsizetype>(range.location, 0, n);
  // The last unit inside the range, not its end, so a range that ends right after a terminator
  // does not take in the next line.
  const qsizetype last = std::clamp<qsizetype>(range.length > 0 ? range.end() - 1 : first, 0, n);

  // Back from `first` to the unit after the previous terminator. The LF of a
  // CR LF pair belongs to the line its CR ends.
  qsizetype start = first;
  // Without this step the backward search would stop at the CR just before and start a line
  // between the two units of the pair.
  if (start < n && start > 0 && text[start] == u'\n' && text[start - 1] == u'\r') --start;
  start = lastTerminatorEnd(reinterpret_cast<const char16_t*>(text.utf16()), start, terminators);

  // Forward from `last` to the end of its terminator.
  qsizetype contentsEnd = last;
  // Searching from the LF would find it at once and count the CR as contents.
  if (contentsEnd > 0 && contentsEnd < n && text[contentsEnd] == u'\n' && text[contentsEnd - 1] == u'\r') {
    --contentsEnd;
  }
  contentsEnd = terminators.find(reinterpret_cast<const char16_t*>(text.utf16()), contentsEnd, n);
  qsizetype end = contentsEnd;
  // When no terminator follows, the line runs to the end of the text and end equals contentsEnd.
  if (end < n) {
    end += (text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n') ? 2 : 1;
  }
  return {start, end, contentsEnd};
}

}  // namespace

LineBounds lineStartEndContentsEnd(QStringView text, Range range) {
  return bounds(text, range, unitsearch::lineTerminators);
}

LineBounds paragraphStartEndContentsEnd(QStringView text, Range range) {
  // U+0085 and U+2028 are left out, so they do not end a paragraph.
  static constexpr unitsearch::UnitSet paragraphTerminators{u'\n', u'\r', char16_t(0x2029)};
  return bounds(text, range, paragraphTerminators);
}

Range lineRange(QStringView text, Range range) {
  const LineBounds b = lineStartEndContentsEnd(text, range);
  return Range::fromBounds(b.start, b.end);
}

Range paragraphRange(QStringView text, Range range) {
  const LineBounds b = paragraphStartEndContentsEnd(text, range);
  return Range::fromBounds(b.start, b.end);
}

namespace {

// One grapheme break iterator per thread, reset onto each text. ICU follows
// the current Unicode rules (flags, emoji sequences) where Qt's finder lags.
class GraphemeBreaks {
 public:
  // Objects on one thread share the iterator, so a second one built while the first is in use
  // would move both onto its own text.
  explicit GraphemeBreaks(QStringView text) {
    thread_local std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> iterator(nullptr, &ubrk_close);
    UErrorCode status = U_ZERO_ERROR;
    if (!iterator) iterator.reset(ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status));
    it_ = iterator.get();
    // ICU calls return without doing anything when handed a failed status, so it is cleared first.
    status = U_ZERO_ERROR;
    // The iterator refers to the units without copying them, so the text has to outlive this
    // object.
    ubrk_setText(it_, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), &status);
    size_ = text.size();
  }
  qsizetype following(qsizetype i) {
    const int32_t r = ubrk_following(it_, int32_t(i));
    return r == UBRK_DONE ? size_ : r;
  }
  qsizetype preceding(qsizetype i) {  // i must not split a surrogate pair
    const int32_t r = ubrk_preceding(it_, int32_t(i));
    return r == UBRK_DONE ? 0 : r;
  }
  bool isBoundary(qsizetype i) { return ubrk_isBoundary(it_, int32_t(i)); }

 private:
  UBreakIterator* it_ = nullptr;
  qsizetype size_ = 0;
};

}  // namespace

qsizetype nextGraphemeBoundary(QStringView text, qsizetype index) {
  if (index >= text.size()) return text.size();
  return GraphemeBreaks(text).following(std::max<qsizetype>(index, 0));
}

// In "e" + U+0301 + "x", index 2 looks at unit 1, whose character spans 0 to 2, and gives 0. An
// index inside a character gives that character's own start.
qsizetype previousGraphemeBoundary(QStringView text, qsizetype index) {
  if (index <= 0 || text.isEmpty()) return 0;
  // The start of the character that holds the unit before `index`.
  return composedCharacterRange(text, std::min(index, text.size()) - 1).location;
}

Range composedCharacterRange(QStringView text, qsizetype index) {
  if (text.isEmpty()) return Range(0, 0);
  // An index at or past the end selects the last character, not an empty range.
  index = std::clamp<qsizetype>(index, 0, text.size() - 1);
  // ICU moves an offset inside a surrogate pair back to the pair first.
  if (index > 0 && text[index].isLowSurrogate() && text[index - 1].isHighSurrogate()) --index;
  GraphemeBreaks breaks(text);
  // preceding() looks strictly before its offset, so on a boundary it would give the start of the
  // previous character.
  const qsizetype start = breaks.isBoundary(index) ? index : breaks.preceding(index);
  return Range::fromBounds(start, breaks.following(start));
}

qsizetype graphemeCount(QStringView text) {
  if (text.isEmpty()) return 0;
  GraphemeBreaks breaks(text);
  qsizetype count = 0;
  // Starting at 0 and stepping by following() keeps i on a boundary, so a character of several
  // units is counted once.
  for (qsizetype i = 0; i < text.size(); i = breaks.following(i)) ++count;
  return count;
}

std::vector<qsizetype> graphemeBoundaries(QStringView text) {
  std::vector<qsizetype> bounds{0};
  if (text.isEmpty()) return bounds;
  GraphemeBreaks breaks(text);
  // Ends with the text's length: "e" + U+0301 + "x" gives 0, 2, 3.
  for (qsizetype i = 0; i < text.size();) bounds.push_back(i = breaks.following(i));
  return bounds;
}

}  // namespace nv::platform::textutil

namespace nv::platform::textutil {

namespace {

// Takes the index of either half of a surrogate pair and gives the whole code point, so callers
// can step by units in both directions. A lone surrogate comes back as its own value.
char32_t codePointAt(QStringView text, qsizetype index) {
  const char16_t u = text[index].unicode();
  if (QChar::isHighSurrogate(u) && index + 1 < text.size() && QChar::isLowSurrogate(text[index + 1].unicode())) {
    return QChar::surrogateToUcs4(u, text[index + 1].unicode());
  }
  if (QChar::isLowSurrogate(u) && index > 0 && QChar::isHighSurrogate(text[index - 1].unicode())) {
    return QChar::surrogateToUcs4(text[index - 1].unicode(), u);
  }
  return u;
}

bool isWordCharacter(char32_t c) { return c == U'_' || charset::isAlphanumeric(c); }

bool containsWordCharacter(QStringView text, Range range) {
  for (qsizetype i = range.location; i < range.end(); ++i) {
    if (isWordCharacter(codePointAt(text, i))) return true;
  }
  return false;
}

}  // namespace

// A run of spaces is selected whole, a word with the word segments joined to it, and other text
// one character at a time. An index outside the text gives an empty range at the nearer end.
Range doubleClickWordRange(QStringView text, qsizetype index) {
  if (index < 0 || index >= text.size()) return Range(std::clamp<qsizetype>(index, 0, text.size()), 0);
  if (charset::isSpaceTabNoBreakOrIdeographicSpace(text[index].unicode())) {
    qsizetype start = index;
    qsizetype end = index + 1;
    while (start > 0 && charset::isSpaceTabNoBreakOrIdeographicSpace(text[start - 1].unicode())) --start;
    while (end < text.size() && charset::isSpaceTabNoBreakOrIdeographicSpace(text[end].unicode())) ++end;
    return Range::fromBounds(start, end);
  }
  // Word segments of the text, joined wherever both sides of a boundary are
  // word characters ("foo_bar", "x2", letters followed by ideographs).
  QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text.data(), text.size());
  finder.setPosition(index);
  // On a boundary the segment starts at index itself; stepping back from there would reach the
  // segment before.
  qsizetype start = finder.isAtBoundary() ? index : finder.toPreviousBoundary();
  finder.setPosition(index);
  qsizetype end = finder.toNextBoundary();
  if (start < 0) start = 0;
  if (end < 0) end = text.size();
  // Segments without a letter, digit or underscore, such as punctuation, are not joined to their
  // neighbours.
  if (!containsWordCharacter(text, Range::fromBounds(start, end))) return composedCharacterRange(text, index);
  // Each turn takes in the segment that ends at start, so start falls by at least one unit and the
  // loop ends.
  while (start > 0 && isWordCharacter(codePointAt(text, start - 1)) && isWordCharacter(codePointAt(text, start))) {
    finder.setPosition(start - 1);
    const qsizetype previous = finder.isAtBoundary() ? start - 1 : finder.toPreviousBoundary();
    start = previous < 0 ? 0 : previous;
  }
  // The same to the right: end is the first unit of the next segment, so the next boundary after
  // it closes that segment.
  while (end < text.size() && isWordCharacter(codePointAt(text, end)) && isWordCharacter(codePointAt(text, end - 1))) {
    finder.setPosition(end);
    const qsizetype next = finder.toNextBoundary();
    end = next < 0 ? text.size() : next;
  }
  return Range::fromBounds(start, end);
}

// Half of a surrogate pair says nothing about the character it belongs to, so it never counts as
// whitespace.
bool isWhitespaceOrNewline(char16_t c) { return !QChar::isSurrogate(c) && charset::isWhitespaceOrNewline(c); }

QStringView trimmedWhitespaceAndNewlines(QStringView text) { return trimmed(text, isWhitespaceOrNewline); }
QStringView trimmedSpacesAndTabs(QStringView text) { return trimmed(text, charset::isSpaceOrTab); }
QStringView trimmedTabsAndSpaceSeparators(QStringView text) { return trimmed(text, charset::isTabOrSpaceSeparator); }
QStringView trimmedNewlines(QStringView text) { return trimmed(text, charset::isNewline); }

// True for an empty text.
bool consistsOfWhitespaceAndNewlines(QStringView text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return isWhitespaceOrNewline(c.unicode()); });
}

QList<qsizetype> lineBreakOpportunities(QStringView text) {
  QList<qsizetype> breaks;
  if (text.isEmpty()) return breaks;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text.data(), text.size());
  while (true) {
    // The finder starts at 0 and moves forward, so 0 is never listed; a negative result means
    // there are no more boundaries.
    const qsizetype next = finder.toNextBoundary();
    if (next <= 0) break;
    breaks.append(next);
  }
  // The text's end is always the last entry, so a text that is not empty has at least one.
  if (breaks.isEmpty() || breaks.last() != text.size()) breaks.append(text.size());
  return breaks;
}

void forEachParagraph(QStringView text, Range range,
                      const std::function<bool(Range paragraph, Range contents)>& visit) {
  const qsizetype n = text.size();
  const qsizetype first = std::clamp<qsizetype>(range.location, 0, n);
  const qsizetype last = std::clamp<qsizetype>(range.end(), first, n);
  if (n == 0) return;
  // Moves back to the start of the paragraph, so one the range only partly covers is visited
  // whole.
  qsizetype start = paragraphStartEndContentsEnd(text, Range(first, 0)).start;
  // The test comes after the visit, so an empty range still gets the paragraph it lies in. For
  // "ab\ncd" the range (1, 1) visits only the first paragraph, while (1, 3) has `last` at 4, past
  // the second one's start at 3, and visits both.
  do {
    const LineBounds b = paragraphStartEndContentsEnd(text, Range(start, 0));
    if (b.start == b.end) return;  // the end of a text ending with a terminator
    if (!visit(Range::fromBounds(b.start, b.end), Range::fromBounds(b.start, b.contentsEnd))) return;
    start = b.end;
  } while (start < last && start < n);
}

}  // namespace nv::platform::textutil
