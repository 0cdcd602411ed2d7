#pragma once
// Finding the next UTF-16 unit out of a few, eight units at a time where the
// processor allows. The parsers pass over long runs of ordinary text looking
// for the handful of units that mean something to them.
#include <QtGlobal>
#include <array>
#include <cstddef>
#include <initializer_list>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nv::platform::unitsearch {

// Up to eight units to look for.
class UnitSet {
 public:
  static constexpr size_t capacity = 8;

  constexpr UnitSet() = default;
  constexpr UnitSet(std::initializer_list<char16_t> units) {
    for (const char16_t unit : units) add(unit);
  }
  // False when the set is full; the unit is then left out.
  constexpr bool add(char16_t unit) {
    if (count_ == capacity) return false;
    // The free slots repeat the first unit, so that a search may compare
    // all eight whatever the count.
    if (count_ == 0) units_.fill(unit);
    units_[count_++] = unit;
    return true;
  }
  constexpr bool contains(char16_t unit) const {
    for (size_t k = 0; k < count_; ++k) {
      if (units_[k] == unit) return true;
    }
    return false;
  }

  // The first position in [from, count) holding a unit of the set, or `count`.
  qsizetype find(const char16_t* text, qsizetype from, qsizetype count) const {
    qsizetype i = from;
#if defined(__SSE2__)
    if (count_ > 0) {
      __m128i wanted[capacity];
      for (size_t k = 0; k < capacity; ++k) wanted[k] = _mm_set1_epi16(short(units_[k]));
      for (; i + 8 <= count; i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        __m128i hits = _mm_cmpeq_epi16(block, wanted[0]);
        for (size_t k = 1; k < capacity; ++k) hits = _mm_or_si128(hits, _mm_cmpeq_epi16(block, wanted[k]));
        if (const int mask = _mm_movemask_epi8(hits)) return i + (__builtin_ctz(unsigned(mask)) >> 1);
      }
    }
#endif
    while (i < count && !contains(text[i])) ++i;
    return i;
  }

 private:
  std::array<char16_t, capacity> units_{};
  size_t count_ = 0;
};

// The units that end a line: LF, CR, NEL, LINE SEPARATOR, PARAGRAPH SEPARATOR.
inline constexpr UnitSet lineTerminators{u'\n', u'\r', char16_t(0x0085), char16_t(0x2028), char16_t(0x2029)};

}  // namespace nv::platform::unitsearch
