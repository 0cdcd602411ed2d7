// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/spelling/SpellingWords.h"

#include <unicode/ubrk.h>

#include <memory>

#include "Platform/text/TextUtil.h"

namespace nv::platform::spellwords {

namespace {

// How far around a word the URL test looks for the token's ends.
constexpr qsizetype tokenReach = 512;

bool skippedForItsCharacters(QStringView word) {
  bool lower = false;
  int letters = 0;
  for (qsizetype i = 0; i < word.size(); ++i) {
    const QChar c = word[i];
    if (c.isDigit() || c == u'_' || c == u'.' || c == u'@') return true;
    if (c.isLetter()) ++letters;
    if (c.isLower()) lower = true;
  }
  // "NASA" gives 4 letters with no lowercase and is skipped; "Nasa" is kept for its lowercase
  // letters, and "I" because one capital is not enough to count as an acronym.
  return letters > 1 && !lower;
}

// The whitespace-delimited token around `word` looks like a URL or an address.
bool insideLink(QStringView text, Range word) {
  qsizetype start = word.location;
  // Clamping to 0 keeps text[start - 1] inside the text, and the reach bounds the scan per word
  // when a long text has no whitespace.
  const qsizetype lowest = std::max<qsizetype>(0, word.location - tokenReach);
  while (start > lowest && !textutil::isWhitespaceOrNewline(text[start - 1].unicode())) --start;
  qsizetype end = word.end();
  const qsizetype highest = std::min(text.size(), word.end() + tokenReach);
  while (end < highest && !textutil::isWhitespaceOrNewline(text[end].unicode())) ++end;
  const QStringView token = text.sliced(start, end - start);
  return token.contains(u"://") || token.contains(u'@') || token.startsWith(u"www.", Qt::CaseInsensitive) ||
         token.startsWith(u"<www.", Qt::CaseInsensitive);
}

}  // namespace

QList<Range> wordsToCheck(QStringView text) {
  QList<Range> words;
  if (text.isEmpty()) return words;
  UErrorCode status = U_ZERO_ERROR;
  // The iterator reads the text's UTF-16 units in place, so its boundaries are indices into
  // `text`; the deleter closes it on every return.
  std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> iterator(
      ubrk_open(UBRK_WORD, "", reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), &status),
      &ubrk_close);
  if (U_FAILURE(status) || !iterator) return words;
  int32_t start = ubrk_first(iterator.get());
  // `start` trails `end` by one boundary. Both advance in the loop header, so a `continue` still
  // moves on.
  for (int32_t end = ubrk_next(iterator.get()); end != UBRK_DONE; start = end, end = ubrk_next(iterator.get())) {
    const int32_t rule = ubrk_getRuleStatus(iterator.get());
    // The status describes the segment that ends at the boundary just returned; spaces and
    // punctuation fall below the letter range.
    if (rule < UBRK_WORD_LETTER || rule >= UBRK_WORD_LETTER_LIMIT) continue;
    const Range word = Range::fromBounds(start, end);
    if (skippedForItsCharacters(text.sliced(word.location, word.length))) continue;
    if (insideLink(text, word)) continue;
    words.append(word);
  }
  return words;
}

}  // namespace nv::platform::spellwords
