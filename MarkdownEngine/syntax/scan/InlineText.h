// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text an inline parse reads: a read-only buffer of UTF-16 units, the
// string they were copied from, and where the buffer starts in that string.
// Scanners index the buffer and cut substrings from the string only where
// they need a string value.
#include <QStringView>

#include "Platform/text/Range.h"

namespace nv {

struct InlineText {
  const char16_t* chars = nullptr;
  qsizetype count = 0;
  // The string the units were copied from; it must outlive the parse.
  QStringView string;
  // Offset in `string` of chars[0].
  qsizetype base = 0;

  char16_t operator[](qsizetype i) const { return chars[i]; }
  // The substring of `string` under a buffer range.
  QStringView cut(platform::Range range) const { return string.mid(base + range.location, range.length); }
  // A text over a piece of this one (a buffer range), reading the same string.
  InlineText piece(platform::Range range) const {
    return InlineText{chars + range.location, range.length, string, base + range.location};
  }
};

}  // namespace nv
