// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/text/CharacterSets.h"

#include <unicode/uchar.h>

#include <array>

namespace nv::platform::charset {

static bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Zs, Zl and Zp.
static bool isSeparator(char32_t c) {
  switch (QChar::category(c)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
      return true;
    default:
      return false;
  }
}

static bool isWhitespaceOrNewlineByCategory(char32_t c) {
  if (isSurrogate(c) || c > 0x10FFFF) return false;
  // These are control characters by category, so the separator test below would miss them.
  if ((c >= 0x09 && c <= 0x0D) || c == 0x85) return true;
  return isSeparator(c);
}

// The ASCII range from a table, built once per process: the block scanner
// asks this of nearly every character.
static const std::array<bool, 128>& asciiWhitespaceOrNewline() {
  // A function-local static is initialised once, even when several threads make the first call
  // together.
  static const std::array<bool, 128> table = [] {
    std::array<bool, 128> flags{};
    for (char32_t c = 0; c < 128; ++c) flags[c] = isWhitespaceOrNewlineByCategory(c);
    return flags;
  }();
  return table;
}

bool isWhitespaceOrNewline(char32_t c) {
  // char32_t is unsigned, so this one comparison keeps the index inside the table's 128 entries.
  return c < 128 ? asciiWhitespaceOrNewline()[c] : isWhitespaceOrNewlineByCategory(c);
}

bool isHTMLSpaceOrSeparator(char32_t c) {
  // The plain space comes in through isSeparator, and surrogates need no test of their own because
  // their category is not a separator.
  return c == U'\t' || c == U'\n' || c == U'\f' || c == U'\r' || isSeparator(c);
}

bool isNewline(char32_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

bool isAlphanumeric(char32_t c) {
  if (isSurrogate(c) || c > 0x10FFFF) return false;
  switch (QChar::category(c)) {
    // Marks are included so that a letter written with combining marks stays alphanumeric
    // throughout: "e" followed by U+0301 passes for both code points.
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
      return true;
    default:
      return false;
  }
}

bool isLetter(char32_t c) {
  if (isSurrogate(c) || c > 0x10FFFF) return false;
  return QChar::isLetter(c);
}

NumericType numericType(char32_t c) {
  if (isSurrogate(c) || c > 0x10FFFF) return NumericType::none;
  // ICU separates the kinds: "5" is decimal, the superscript U+00B2 is a digit, and the fraction
  // U+00BD is numeric.
  switch (u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE)) {
    case U_NT_DECIMAL:
      return NumericType::decimal;
    case U_NT_DIGIT:
      return NumericType::digit;
    case U_NT_NUMERIC:
      return NumericType::numeric;
    default:
      return NumericType::none;
  }
}

// This is wider than a digit test: U+00BD and the Han numeral U+4E00 pass, while "a" does not.
bool hasNumericValue(char32_t c) { return numericType(c) != NumericType::none; }

}  // namespace nv::platform::charset
