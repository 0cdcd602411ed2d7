#pragma once
// Character classes as the text system defines them. Everything takes a code
// point; a lone surrogate unit belongs to none of the sets.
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

// Unicode Numeric_Type of a code point.
enum class NumericType { none, decimal, digit, numeric };
NumericType numericType(char32_t c);
// True when the code point has a numeric value of any type (Han numerals too).
bool hasNumericValue(char32_t c);

}  // namespace nv::platform::charset
