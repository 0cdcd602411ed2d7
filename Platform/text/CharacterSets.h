// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Character classes as the text system defines them: one name for each set,
// used by every reader of text. Everything takes a code point (a UTF-16 unit
// converts without loss); a lone surrogate unit belongs to none of the sets.
// The small sets are inline: the scanners ask them of nearly every unit.
// Line and paragraph terminators are in TextUtil.h.
#include <QChar>

namespace nv::platform::charset {

// Zs, Zl, Zp, U+0009 to U+000D and U+0085.
bool isWhitespaceOrNewline(char32_t c);
// U+000A to U+000D, U+0085, U+2028 and U+2029.
bool isNewline(char32_t c);
// Every letter (L*), mark (M*) and number (N*) category.
bool isAlphanumeric(char32_t c);
// Any letter category (L*).
bool isLetter(char32_t c);

// U+0020 and U+0009.
constexpr bool isSpaceOrTab(char32_t c) { return c == U' ' || c == U'\t'; }
// U+0020, U+0009, U+00A0 (no-break space) and U+3000 (ideographic space).
constexpr bool isSpaceTabNoBreakOrIdeographicSpace(char32_t c) {
  return c == U' ' || c == U'\t' || c == 0x00A0 || c == 0x3000;
}
// U+0009 and the space separators (Zs: U+0020, U+00A0, U+1680, U+2000 to
// U+200A, U+202F, U+205F, U+3000); no line breaks.
inline bool isTabOrSpaceSeparator(char32_t c) { return c == U'\t' || QChar::category(c) == QChar::Separator_Space; }
// U+000A and U+000D.
constexpr bool isLineFeedOrCarriageReturn(char32_t c) { return c == U'\n' || c == U'\r'; }
// U+0020, U+0009, U+000A and U+000D.
constexpr bool isSpaceTabLineFeedOrCarriageReturn(char32_t c) {
  return isSpaceOrTab(c) || isLineFeedOrCarriageReturn(c);
}
// HTML's spaces (U+0009, U+000A, U+000C, U+000D, U+0020) and the separators
// (Zs, Zl, Zp); U+000B and U+0085 are not among them.
bool isHTMLSpaceOrSeparator(char32_t c);

// "0" to "9".
constexpr bool isAsciiDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
// "a" to "z" and "A" to "Z".
constexpr bool isAsciiLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
constexpr bool isAsciiLetterOrDigit(char32_t c) { return isAsciiLetter(c) || isAsciiDigit(c); }
// "0" to "9", "a" to "f" and "A" to "F".
constexpr bool isAsciiHexDigit(char32_t c) {
  return isAsciiDigit(c) || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F');
}
// U+0021 to U+002F, U+003A to U+0040, U+005B to U+0060, U+007B to U+007E.
constexpr bool isAsciiPunctuation(char32_t c) {
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
}

// Unicode Numeric_Type of a code point.
enum class NumericType { none, decimal, digit, numeric };
NumericType numericType(char32_t c);
// True when the code point has a numeric value of any type (Han numerals too).
bool hasNumericValue(char32_t c);

}  // namespace nv::platform::charset
