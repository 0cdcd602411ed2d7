// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/scan/InlineSpanStarts.h"

#include <algorithm>

namespace nv {

// Gathers the units that may start a span into an ASCII table and a list for the rest, then into
// one search set if they all fit.
InlineSpanStarts::InlineSpanStarts() : InlineSpanStarts({}, {}) {}

InlineSpanStarts::InlineSpanStarts(std::vector<char16_t> markers, std::vector<char16_t> openers)
    : markers_(std::move(markers)), openers_(std::move(openers)) {
  std::sort(openers_.begin(), openers_.end());
  openers_.erase(std::unique(openers_.begin(), openers_.end()), openers_.end());
  // Built-in openers enter this table only, so `isOpener` is false for them unless an extension
  // lists them too.
  for (const char16_t c : {u'!', u'[', u'$'}) ascii_[c] = true;
  for (const auto* list : {&markers_, &openers_}) {
    for (const char16_t c : *list) {
      if (c < 128) {
        ascii_[c] = true;
      } else if (!contains(other_, c)) {
        other_.push_back(c);
      }
    }
  }
  platform::unitsearch::UnitSet all;
  bool fits = true;
  for (char16_t c = 0; c < 128 && fits; ++c) {
    if (ascii_[c]) fits = all.add(c);
  }
  for (const char16_t c : other_) fits = fits && all.add(c);
  // A partly filled set would make `find` skip real starts; without one it tests unit by unit with
  // `mayStart`.
  if (fits) all_ = all;
}

bool InlineSpanStarts::contains(const std::vector<char16_t>& units, char16_t c) {
  return std::find(units.begin(), units.end(), c) != units.end();
}

}  // namespace nv
