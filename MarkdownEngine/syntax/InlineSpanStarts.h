#pragma once
// The units at which the inline span scan tries a span: the built-in
// openers "!", "[" and "$", the directive markers and the first units of
// extension openers. Read once per registry, asked of nearly every unit.
#include <array>
#include <vector>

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
  bool hasMarkers() const { return !markers_.empty(); }
  bool isMarker(char16_t c) const { return contains(markers_, c); }
  bool isOpener(char16_t c) const { return contains(openers_, c); }

  friend bool operator==(const InlineSpanStarts&, const InlineSpanStarts&) = default;

 private:
  static bool contains(const std::vector<char16_t>& units, char16_t c);

  std::vector<char16_t> markers_;
  std::vector<char16_t> openers_;  // sorted, each once
  std::array<bool, 128> ascii_{};
  std::vector<char16_t> other_;
};

}  // namespace nv
