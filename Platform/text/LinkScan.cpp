// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/text/LinkScan.h"

#include <QRegularExpression>
#include <cstdint>
#include <cstring>

#include "Platform/text/CharacterSets.h"
#include "Platform/text/UnitSearch.h"

namespace nv::platform::linkscan {

namespace {

bool isAsciiWord(char16_t c) { return charset::isAsciiLetterOrDigit(c) || c == u'_'; }

// Whether the character (one unit or a surrogate pair) is a word character
// in the Unicode sense; only units past ASCII reach the expression.
bool isWordCharacter(QStringView character) {
  if (character.size() == 1 && character[0].unicode() < 0x80) return isAsciiWord(character[0].unicode());
  static const QRegularExpression word(QStringLiteral(R"(\A\w\z)"), QRegularExpression::UseUnicodePropertiesOption);
  return word.match(character).hasMatch();
}

// The character that ends right before `i`, as one unit or a pair.
QStringView characterBefore(QStringView text, qsizetype i) {
  if (i >= 2 && text[i - 1].isLowSurrogate() && text[i - 2].isHighSurrogate()) return text.sliced(i - 2, 2);
  return text.sliced(i - 1, 1);
}

// The character that starts at `i`, as one unit or a pair.
QStringView characterAt(QStringView text, qsizetype i) {
  if (i + 1 < text.size() && text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) return text.sliced(i, 2);
  return text.sliced(i, 1);
}

// \s with Unicode properties: separators, horizontal and vertical space.
bool isUnicodeSpace(char16_t c) {
  if (c < 0x80) return c == u' ' || (c >= 0x09 && c <= 0x0D);
  switch (c) {
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x180E:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// The end of the run of [^\s<>"] from `i`.
qsizetype addressRunEnd(QStringView text, qsizetype i) {
  while (i < text.size()) {
    const char16_t c = text[i].unicode();
    if (c == u'<' || c == u'>' || c == u'"' || isUnicodeSpace(c)) break;
    ++i;
  }
  return i;
}

bool isValidUtf16(QStringView text) {
  const qsizetype n = text.size();
  // Most texts hold no surrogate at all: four units at a time find none
  // (a lane of `x` is zero where a unit is a surrogate).
  const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
  qsizetype block = 0;
  for (; block + 4 <= n; block += 4) {
    std::uint64_t v;
    std::memcpy(&v, units + block, sizeof v);
    const std::uint64_t x = (v & 0xF800F800F800F800ull) ^ 0xD800D800D800D800ull;
    if ((x - 0x0001000100010001ull) & ~x & 0x8000800080008000ull) break;
  }
  if (block + 4 > n) {
    while (block < n && !QChar::isSurrogate(units[block])) ++block;
    if (block == n) return true;
  }
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (!c.isSurrogate()) continue;
    if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
      ++i;
      continue;
    }
    return false;
  }
  return true;
}

// The start of the run of `isUnit` units that ends at `end`.
template <typename IsUnit>
qsizetype runStart(QStringView text, qsizetype end, IsUnit isUnit) {
  while (end > 0 && isUnit(text[end - 1].unicode())) --end;
  return end;
}

// Whether the character before `i` is "@" or a word character; the look-
// behind sets of the scheme and e-mail forms hold these and the run's own
// units, which the run cannot end after.
bool followsWordOrAt(QStringView text, qsizetype i) {
  if (i == 0) return false;
  const QStringView before = characterBefore(text, i);
  return before[0] == u'@' || isWordCharacter(before);
}

bool isSchemeUnit(char16_t c) { return charset::isAsciiLetterOrDigit(c) || c == u'+' || c == u'.' || c == u'-'; }

// The first "://" at or after `from`, or -1.
qsizetype schemeSeparator(QStringView text, qsizetype from) {
  static constexpr unitsearch::UnitSet colon{u':'};
  const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
  const qsizetype n = text.size();
  for (qsizetype i = colon.find(units, from, n); i + 2 < n; i = colon.find(units, i + 1, n)) {
    if (units[i + 1] == u'/' && units[i + 2] == u'/') return i;
  }
  return -1;
}

}  // namespace

// For each "://": the run of scheme units before it must start with a
// letter after a character that is none of \w, "@", ".", "+", "-"; the
// address runs on from the "://" over [^\s<>"], at least one unit.

std::vector<Range> schemeAddresses(QStringView text) {
  std::vector<Range> found;
  if (!isValidUtf16(text)) return found;
  qsizetype position = 0;
  for (qsizetype q = schemeSeparator(text, 0); q >= 0; q = schemeSeparator(text, q + 1)) {
    const qsizetype r = runStart(text, q, isSchemeUnit);
    if (r < position || r == q || !charset::isAsciiLetter(text[r].unicode()) || followsWordOrAt(text, r)) continue;
    const qsizetype end = addressRunEnd(text, q + 3);
    if (end == q + 3) continue;
    found.push_back(Range::fromBounds(r, end));
    position = end;
  }
  return found;
}

namespace {

bool isWwwAt(QStringView text, qsizetype p) {
  return p + 4 <= text.size() && (text[p].unicode() | 0x20) == u'w' && (text[p + 1].unicode() | 0x20) == u'w' &&
         (text[p + 2].unicode() | 0x20) == u'w' && text[p + 3] == u'.';
}

}  // namespace

// "www." in any case after a character that is none of \w, "@", ".", "/",
// ":", "-", and then [^\s<>"] from the dot on, at least one unit after it.

std::vector<Range> wwwAddresses(QStringView text) {
  std::vector<Range> found;
  if (!isValidUtf16(text)) return found;
  const qsizetype n = text.size();
  for (qsizetype p = 0; p + 4 < n; ++p) {
    if (!isWwwAt(text, p)) continue;
    if (p > 0) {
      const QStringView before = characterBefore(text, p);
      const char16_t b = before[0].unicode();
      if (b == u'@' || b == u'.' || b == u'/' || b == u':' || b == u'-' || isWordCharacter(before)) continue;
    }
    const qsizetype end = addressRunEnd(text, p + 4);
    if (end == p + 4) continue;
    found.push_back(Range::fromBounds(p, end));
    p = end - 1;
  }
  return found;
}

namespace {

bool isLocalUnit(char16_t c) {
  return charset::isAsciiLetterOrDigit(c) || c == u'.' || c == u'_' || c == u'%' || c == u'+' || c == u'-';
}

bool isLabelUnit(char16_t c) { return charset::isAsciiLetterOrDigit(c) || c == u'-'; }

// The end of the domain after the "@" at `at`, as the expression's
// backtracking finds it, or -1. Its labels can only end at dots, so they
// are the dot-separated pieces; the repetition takes as many valid labels
// as there are, then gives them back one by one until the piece after the
// last one it kept begins with two or more letters that are followed by
// neither a word character nor "@".
qsizetype domainEnd(QStringView text, qsizetype at) {
  const qsizetype n = text.size();
  const auto validLabel = [&](qsizetype start, qsizetype end) {
    return end > start && charset::isAsciiLetterOrDigit(text[start].unicode()) &&
           charset::isAsciiLetterOrDigit(text[end - 1].unicode());
  };
  // Starts of the pieces after the first label, each after a dot.
  std::vector<qsizetype> pieces;
  qsizetype start = at + 1;
  qsizetype end = start;
  while (end < n && isLabelUnit(text[end].unicode())) ++end;
  if (!validLabel(start, end)) return -1;
  // Labels kept: every piece that is a valid label ending at a dot.
  while (end < n && text[end] == u'.') {
    pieces.push_back(end + 1);
    start = end + 1;
    end = start;
    while (end < n && isLabelUnit(text[end].unicode())) ++end;
    if (!validLabel(start, end)) break;
  }
  // pieces[j] begins the piece after the j-th extra label; the deepest
  // first. A piece is only tried as the ending when the labels before it
  // are all valid, which `pieces` holds by construction.
  for (qsizetype j = qsizetype(pieces.size()) - 1; j >= 0; --j) {
    qsizetype k = pieces[size_t(j)];
    while (k < n && charset::isAsciiLetter(text[k].unicode())) ++k;
    if (k - pieces[size_t(j)] < 2) continue;
    if (k < n) {
      const QStringView after = characterAt(text, k);
      if (after[0] == u'@' || isWordCharacter(after)) continue;
    }
    return k;
  }
  return -1;
}

}  // namespace

// For each "@": the run of local-part units before it, after a character
// that is none of \w, ".", "+", "-", "%", "@", and a domain after it.

std::vector<Range> emailAddresses(QStringView text) {
  std::vector<Range> found;
  if (!isValidUtf16(text)) return found;
  qsizetype position = 0;
  for (qsizetype a = text.indexOf(u'@'); a >= 0; a = text.indexOf(u'@', a + 1)) {
    const qsizetype r = runStart(text, a, isLocalUnit);
    if (r == a || r < position || followsWordOrAt(text, r)) continue;
    const qsizetype end = domainEnd(text, a);
    if (end < 0) continue;
    found.push_back(Range::fromBounds(r, end));
    position = end;
  }
  return found;
}

}  // namespace nv::platform::linkscan
