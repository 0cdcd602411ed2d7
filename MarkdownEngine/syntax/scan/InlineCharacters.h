#pragma once
// Unit classes and the backslash test shared by the inline scanners.
#include "MarkdownEngine/syntax/scan/InlineText.h"

namespace nv::inlinescan {

// U+0021–U+002F, U+003A–U+0040, U+005B–U+0060, U+007B–U+007E.
constexpr bool isAsciiPunctuation(char16_t c) {
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
         (c >= 0x7B && c <= 0x7E);
}

constexpr bool isAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
constexpr bool isAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// True when an odd number of backslashes stands right before `p`, escaping it.
inline bool isEscapedByBackslashes(const InlineText& text, qsizetype p) {
  qsizetype count = 0;
  while (p - count - 1 >= 0 && text[p - count - 1] == u'\\') ++count;
  return count % 2 == 1;
}

}  // namespace nv::inlinescan
