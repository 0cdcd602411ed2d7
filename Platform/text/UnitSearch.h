// SPDX-License-Identifier: GPL-3.0-or-later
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
    units_[count_++] = unit;
    return true;
  }
  constexpr bool contains(char16_t unit) const {
    for (size_t k = 0; k < count_; ++k) {
      if (units_[k] == unit) return true;
    }
    return false;
  }

  // The first position in [from, count) holding a unit of the set, or
  // `count`; `from` is not negative. Inlined, so that a constant set's count
  // and units are known where it is searched.
  [[gnu::always_inline]] qsizetype find(const char16_t* text, qsizetype from, qsizetype count) const {
    Q_ASSERT(from >= 0);
#if defined(__SSE2__)
    if (count >= 8 && from < count) {
      // As many comparisons per block as there are units.
      switch (count_) {
        case 0:
          return count;
        case 1:
          return findInBlocks<1>(text, from, count);
        case 2:
          return findInBlocks<2>(text, from, count);
        case 3:
          return findInBlocks<3>(text, from, count);
        case 4:
          return findInBlocks<4>(text, from, count);
        case 5:
          return findInBlocks<5>(text, from, count);
        case 6:
          return findInBlocks<6>(text, from, count);
        case 7:
          return findInBlocks<7>(text, from, count);
        default:
          return findInBlocks<8>(text, from, count);
      }
    }
#endif
    while (from < count && !contains(text[from])) ++from;
    return from;
  }

 private:
#if defined(__SSE2__)
  // Blocks of eight from `i`, then the last eight units of the text (which
  // needs at least eight), less those already searched.
  template <size_t n>
  [[gnu::always_inline]] qsizetype findInBlocks(const char16_t* text, qsizetype i, qsizetype count) const {
    __m128i wanted[n];
#pragma GCC unroll 8
    for (size_t k = 0; k < n; ++k) wanted[k] = _mm_set1_epi16(short(units_[k]));
    const auto hitsAt = [&](qsizetype at) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
      __m128i hits = _mm_cmpeq_epi16(block, wanted[0]);
#pragma GCC unroll 8
      for (size_t k = 1; k < n; ++k) hits = _mm_or_si128(hits, _mm_cmpeq_epi16(block, wanted[k]));
      // Two bits per unit.
      return unsigned(_mm_movemask_epi8(hits));
    };
    for (; i + 8 <= count; i += 8) {
      if (const unsigned mask = hitsAt(i)) return i + (__builtin_ctz(mask) >> 1);
    }
    if (i == count) return count;
    const qsizetype last = count - 8;
    const unsigned mask = hitsAt(last) >> (2 * (i - last));
    return mask ? i + (__builtin_ctz(mask) >> 1) : count;
  }
#endif

  std::array<char16_t, capacity> units_{};
  size_t count_ = 0;
};

// The units that end a line: LF, CR, NEL, LINE SEPARATOR, PARAGRAPH SEPARATOR.
inline constexpr UnitSet lineTerminators{u'\n', u'\r', char16_t(0x0085), char16_t(0x2028), char16_t(0x2029)};

}  // namespace nv::platform::unitsearch
