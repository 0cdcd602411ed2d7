// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// UTF-16 ranges: a location and a length counted in QString indices, with a
// "not found" location for searches that find nothing.
#include <QtGlobal>
#include <algorithm>
#include <limits>

namespace nv::platform {

inline constexpr qsizetype NotFound = std::numeric_limits<qsizetype>::max();

struct Range {
  qsizetype location = 0;
  qsizetype length = 0;

  constexpr Range() = default;
  constexpr Range(qsizetype location, qsizetype length) : location(location), length(length) {}
  static constexpr Range notFound() { return Range(NotFound, 0); }
  static constexpr Range fromBounds(qsizetype start, qsizetype end) { return Range(start, end - start); }

  constexpr qsizetype end() const { return location + length; }
  constexpr bool isNotFound() const { return location == NotFound; }
  constexpr bool isEmpty() const { return length == 0; }
  // True when `index` lies inside the half-open span.
  constexpr bool contains(qsizetype index) const { return index >= location && index < end(); }
  constexpr bool contains(Range other) const { return other.location >= location && other.end() <= end(); }
  // The common part, or an empty range at the larger start when they do not meet.
  constexpr Range intersection(Range other) const {
    const qsizetype s = std::max(location, other.location);
    const qsizetype e = std::min(end(), other.end());
    return e > s ? Range(s, e - s) : Range(s, 0);
  }
  constexpr bool intersects(Range other) const {
    return std::max(location, other.location) < std::min(end(), other.end());
  }
  constexpr Range unionWith(Range other) const {
    const qsizetype s = std::min(location, other.location);
    return Range(s, std::max(end(), other.end()) - s);
  }
  constexpr Range shifted(qsizetype by) const { return Range(location + by, length); }

  friend constexpr bool operator==(Range, Range) = default;
};

}  // namespace nv::platform
