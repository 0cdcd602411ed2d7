// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The units at which the inline span scan tries a span: the built-in
// openers "!", "[" and "$", the directive markers and the first units of
// extension openers. Read once per registry, asked of nearly every unit.
#include <QtGlobal>
#include <array>
#include <optional>
#include <vector>

#include "Platform/text/UnitSearch.h"

namespace nv {

class InlineSpanStarts {
 public:
  // The built-in openers only.
  InlineSpanStarts();
  // `markers`: the directive markers; `openers`: the extensions' first units.
  InlineSpanStarts(std::vector<char16_t> markers, std::vector<char16_t> openers);

  bool mayStart(char16_t c) const {
    if (c < 128) return ascii_[c];
    for (const char16_t other : other_) {
      if (other == c) return true;
    }
    return false;
  }
  // The first position in [from, count) where a span may start, or `count`;
  // `from` is not negative.
  qsizetype find(const char16_t* text, qsizetype from, qsizetype count) const {
    Q_ASSERT(from >= 0);
    if (all_) return all_->find(text, from, count);
    while (from < count && !mayStart(text[from])) ++from;
    return from;
  }
  bool hasMarkers() const { return !markers_.empty(); }
  bool isMarker(char16_t c) const { return contains(markers_, c); }
  bool isOpener(char16_t c) const { return contains(openers_, c); }

 private:
  static bool contains(const std::vector<char16_t>& units, char16_t c);

  std::vector<char16_t> markers_;
  std::vector<char16_t> openers_;  // sorted, each once
  std::array<bool, 128> ascii_{};
  std::vector<char16_t> other_;
  // Every start unit, when there are few enough for a set.
  std::optional<platform::unitsearch::UnitSet> all_;
};

}  // namespace nv
