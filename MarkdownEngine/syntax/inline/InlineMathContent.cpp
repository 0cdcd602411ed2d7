// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/inline/InlineMathContent.h"

#include <QChar>

#include "MarkdownEngine/syntax/scan/InlineCharacters.h"
#include "Platform/text/CharacterSets.h"
#include "Platform/text/TextUtil.h"

namespace nv::inlinescan {

namespace {

using platform::charset::isWhitespaceOrNewline;

// The code point starting at `i` and its length in units.
std::pair<char32_t, qsizetype> pointAt(QStringView s, qsizetype i) {
  // A surrogate without its partner falls through as a point of length 1, so a caller stepping by
  // the length always advances.
  if (QChar::isHighSurrogate(s[i].unicode()) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode())) {
    return {QChar::surrogateToUcs4(s[i], s[i + 1]), 2};
  }
  return {s[i].unicode(), 1};
}

// Optional sign, digits, groups of "," and exactly three digits, and an
// optional "." with digits: "5", "-12", "1,234", "3.50".
bool isPlainNumber(QStringView s) {
  qsizetype i = 0;
  const qsizetype n = s.size();
  if (i < n && (s[i] == u'+' || s[i] == u'-')) ++i;
  const qsizetype digitsStart = i;
  while (i < n && isAsciiDigit(s[i].unicode())) ++i;
  if (i == digitsStart) return false;
  while (i < n && s[i] == u',') {
    // Three units must follow the comma: in "1,23" the comma is at 1 and n is 4, so 1 + 3 >= 4
    // rejects it before the digits are read.
    if (i + 3 >= n) return false;
    for (qsizetype k = 1; k <= 3; ++k) {
      if (!isAsciiDigit(s[i + k].unicode())) return false;
    }
    i += 4;
  }
  if (i < n && s[i] == u'.') {
    const qsizetype fractionStart = ++i;
    while (i < n && isAsciiDigit(s[i].unicode())) ++i;
    if (i == fractionStart) return false;
  }
  return i == n;
}

constexpr bool isOperator(char16_t c) {
  switch (c) {
    case u'\\':
    case u'^':
    case u'_':
    case u'{':
    case u'}':
    case u'=':
    case u'+':
    case u'-':
    case u'*':
    case u'/':
    case u'<':
    case u'>':
      return true;
    default:
      return false;
  }
}

qsizetype wordCount(QStringView s) {
  qsizetype words = 0;
  bool inWord = false;
  for (qsizetype i = 0; i < s.size();) {
    const auto [c, length] = pointAt(s, i);
    const bool space = isWhitespaceOrNewline(c);
    if (!space && !inWord) ++words;
    inWord = !space;
    i += length;
  }
  return words;
}

}  // namespace

// Rejects blank text and plain numbers first, then allows more words the more operators the text
// has. Trimming comes first so that surrounding spaces cannot hide a number such as " 5 ".
bool isInlineMathContent(QStringView content) {
  const QStringView text = platform::textutil::trimmedWhitespaceAndNewlines(content);
  if (text.isEmpty() || isPlainNumber(text)) return false;

  qsizetype operators = 0;
  // Every occurrence counts, not each distinct operator: "x_{1}" has three.
  for (QChar c : text) operators += isOperator(c.unicode()) ? 1 : 0;
  if (operators == 0) {
    // Without an operator only one to three ASCII letters pass: "x" and "abc" do, "x1" and "a b"
    // do not.
    if (text.size() > 3) return false;
    for (QChar c : text) {
      if (!isAsciiLetter(c.unicode())) return false;
    }
    return true;
  }
  const qsizetype words = wordCount(text);
  // The limits are 120, 40 and 6 words for three or more, two and one operators. "a + b" has one
  // operator and three words, so it passes; a seven-word sentence with a single hyphen does not.
  if (operators >= 3) return words < 121;
  if (operators == 2) return words < 41;
  return words < 7;
}

}  // namespace nv::inlinescan
