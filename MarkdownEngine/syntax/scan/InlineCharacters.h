// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The character classes and the backslash test the inline scanners share.
#include "MarkdownEngine/syntax/scan/InlineText.h"
#include "Platform/text/CharacterSets.h"

namespace nv::inlinescan {

using platform::charset::isAsciiDigit;
using platform::charset::isAsciiLetter;
using platform::charset::isAsciiPunctuation;

// True when an odd number of backslashes stands right before `p`, escaping it.
inline bool isEscapedByBackslashes(const InlineText& text, qsizetype p) {
  qsizetype count = 0;
  while (p - count - 1 >= 0 && text[p - count - 1] == u'\\') ++count;
  return count % 2 == 1;
}

}  // namespace nv::inlinescan
