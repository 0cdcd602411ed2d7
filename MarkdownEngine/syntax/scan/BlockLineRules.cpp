// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/scan/BlockLineRules.h"

#include "Platform/text/CharacterSets.h"
#include "Platform/text/TextUtil.h"
#include "Platform/text/UnitSearch.h"

namespace nv::BlockLineRules {

namespace charset = platform::charset;
namespace textutil = platform::textutil;

// The scalar at `i` and its length in units; a lone surrogate reads as U+FFFD.
char32_t scalarAt(QStringView s, qsizetype i, qsizetype& length) {
  const QChar c = s[i];
  length = 1;
  if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
    length = 2;
    return QChar::surrogateToUcs4(c, s[i + 1]);
  }
  if (c.isSurrogate()) return 0xFFFD;
  return c.unicode();
}

namespace {

// Whether a user-perceived character boundary lies at `i` (0 < i < size).
bool isBoundary(QStringView s, qsizetype i) {
  const char16_t before = s[i - 1].unicode();
  const char16_t after = s[i].unicode();
  // Two ASCII units are always two characters, except CR LF.
  if (before < 0x80 && after < 0x80) return !(before == u'\r' && after == u'\n');
  return textutil::composedCharacterRange(s, i).location == i;
}

}  // namespace

// Whether `s` begins with `prefix` as whole characters: "```" followed by a
// combining mark does not begin with "```".
bool beginsWith(QStringView s, QStringView prefix) {
  return s.startsWith(prefix) && (s.size() == prefix.size() || isBoundary(s, prefix.size()));
}

namespace {

// Walks a text one user-perceived character at a time.
class Characters {
 public:
  explicit Characters(QStringView s) : s_(s) {}
  bool atEnd() const { return position_ >= s_.size(); }
  QStringView next() {
    qsizetype end = position_ + 1;
    if (end < s_.size()) {
      const char16_t a = s_[position_].unicode();
      const char16_t b = s_[end].unicode();
      if (a >= 0x80 || b >= 0x80 || (a == u'\r' && b == u'\n')) end = textutil::nextGraphemeBoundary(s_, position_);
    }
    const QStringView character = s_.sliced(position_, end - position_);
    position_ = end;
    return character;
  }

 private:
  QStringView s_;
  qsizetype position_ = 0;
};

bool is(QStringView character, char16_t c) { return character.size() == 1 && character[0] == c; }
// A character that is one space or one tab.
bool isSpaceOrTabCharacter(QStringView character) {
  return character.size() == 1 && charset::isSpaceOrTab(character[0].unicode());
}

// A character whose first scalar has a Unicode numeric type.
bool isNumeric(QStringView character) {
  qsizetype length = 0;
  return charset::hasNumericValue(scalarAt(character, 0, length));
}

}  // namespace

// At least three characters, all "-", all "*" or all "_".
bool isThematicBreakLine(QStringView line) {
  Characters characters(textutil::trimmedWhitespaceAndNewlines(line));
  if (characters.atEnd()) return false;
  const QStringView first = characters.next();
  if (!is(first, u'-') && !is(first, u'*') && !is(first, u'_')) return false;
  int count = 1;
  while (!characters.atEnd()) {
    if (characters.next() != first) return false;
    ++count;
  }
  return count >= 3;
}

// Spaces and tabs, one to six "#", then a space.
bool isHeadingLine(QStringView line) {
  Characters characters(line);
  QStringView c;
  do {
    if (characters.atEnd()) return false;
    c = characters.next();
  } while (isSpaceOrTabCharacter(c));
  int hashes = 0;
  while (is(c, u'#')) {
    ++hashes;
    if (characters.atEnd()) return false;
    c = characters.next();
  }
  return hashes >= 1 && hashes <= 6 && is(c, u' ');
}

// At most three spaces or tabs, then ">".
bool isQuoteLine(QStringView line) {
  Characters characters(line);
  for (int skipped = 0; !characters.atEnd(); ++skipped) {
    const QStringView c = characters.next();
    if (skipped < 3 && isSpaceOrTabCharacter(c)) continue;
    return is(c, u'>');
  }
  return false;
}

// Spaces and tabs, a marker ("-", "*", "+", or one to nine numeric
// characters and "." or ")"), then a space or a tab.
bool isListItemLine(QStringView line) {
  Characters characters(line);
  QStringView c;
  do {
    if (characters.atEnd()) return false;
    c = characters.next();
  } while (isSpaceOrTabCharacter(c));
  if (!is(c, u'-') && !is(c, u'*') && !is(c, u'+')) {
    int digits = 0;
    while (isNumeric(c)) {
      ++digits;
      if (characters.atEnd()) return false;
      c = characters.next();
    }
    if (digits < 1 || digits > 9 || !(is(c, u'.') || is(c, u')'))) return false;
  }
  return !characters.atEnd() && isSpaceOrTabCharacter(characters.next());
}

// A row: at least three characters between an opening and a closing "|". A
// delimiter row holds only "-", ":", "|", spaces and tabs between them.
TableLine tableLine(QStringView line) {
  Characters characters(textutil::trimmedWhitespaceAndNewlines(line));
  if (characters.atEnd() || !is(characters.next(), u'|')) return TableLine::none;
  int count = 1;
  bool delimiterSoFar = true;
  QStringView last;
  while (!characters.atEnd()) {
    // The previous character is now known to lie between the ends.
    if (count > 1 && delimiterSoFar) {
      delimiterSoFar = is(last, u'-') || is(last, u':') || is(last, u'|') || isSpaceOrTabCharacter(last);
    }
    last = characters.next();
    ++count;
  }
  if (count < 3 || !is(last, u'|')) return TableLine::none;
  return delimiterSoFar ? TableLine::delimiter : TableLine::row;
}

MathOpener mathOpener(QStringView line) {
  Characters characters(textutil::trimmedWhitespaceAndNewlines(line));
  for (int i = 0; i < 2; ++i) {
    if (characters.atEnd() || !is(characters.next(), u'$')) return MathOpener::none;
  }
  bool previousIsDollar = false;
  while (!characters.atEnd()) {
    const bool dollar = is(characters.next(), u'$');
    if (dollar && previousIsDollar) return MathOpener::openAndClosed;
    previousIsDollar = dollar;
  }
  return MathOpener::open;
}

qsizetype lineContentsEnd(QStringView text, qsizetype from) {
  if (from >= text.size()) return from;
  return platform::unitsearch::lineTerminators.find(reinterpret_cast<const char16_t*>(text.utf16()), from, text.size());
}

qsizetype nextLineStart(QStringView text, qsizetype from) {
  const qsizetype end = lineContentsEnd(text, from);
  return end + textutil::lineBreakLength(text, end);
}

}  // namespace nv::BlockLineRules
