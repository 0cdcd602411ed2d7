// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Prefix sums over an array with O(log n) updates and searches, built in
// O(n). Instantiated for UTF-16 counts (qsizetype) and heights (qreal).
#include <QtGlobal>
#include <utility>
#include <vector>

namespace nv {

template <typename T>
class FenwickTree {
 public:
  // Entry 0 is always zero; entry i holds the sum of values i - (i & -i) + 1 … i (1-based).
  std::vector<T> tree{T(0)};

  static FenwickTree build(const std::vector<T>& values);
  // Builds the tree of `values` again in the memory it has, which keeps some
  // room to grow: a tree rebuilt after every edit that adds or removes a
  // value touches no fresh pages.
  void assign(const std::vector<T>& values);
  qsizetype count() const { return qsizetype(tree.size()) - 1; }
  // Adds `delta` at 0-based `position`; a position at or beyond the count changes nothing.
  void add(qsizetype position, T delta);
  // The sum of the first `k` values (k clamped to the count).
  T prefixSum(qsizetype k) const;
  // The largest k whose prefix sum does not exceed `value`, and the value
  // less that sum. Zero values are stepped over: among equal sums the last k wins.
  std::pair<qsizetype, T> searchWithRemainder(T value) const;
  qsizetype search(T value) const { return searchWithRemainder(value).first; }
};

extern template class FenwickTree<qsizetype>;
extern template class FenwickTree<qreal>;

}  // namespace nv
