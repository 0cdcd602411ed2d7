// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/view/FenwickTree.h"

#include <algorithm>

namespace nv {

// Keeps partial sums in one array in which the lowest set bit of an index gives the length of the
// range it covers. Updates climb by adding that bit, prefix sums descend by clearing it, and
// searches halve a step from the largest power of two within the count.
template <typename T>
FenwickTree<T> FenwickTree<T>::build(const std::vector<T>& values) {
  FenwickTree result;
  result.assign(values);
  return result;
}

template <typename T>
void FenwickTree<T>::assign(const std::vector<T>& values) {
  const qsizetype n = qsizetype(values.size());
  if (tree.capacity() < size_t(n) + 1) tree.reserve(size_t(n) + 1 + size_t(n) / 8);
  // Written once, not zeroed first: a long text's tree is megabytes of fresh pages.
  tree.assign(1, T(0));
  tree.insert(tree.end(), values.begin(), values.end());
  for (qsizetype i = 1; i <= n; ++i) {
    // Each finished entry is passed to its parent once: values 1, 2, 3, 4 give entries 1, 3, 3,
    // 10.
    const qsizetype parent = i + (i & -i);
    if (parent <= n) tree[size_t(parent)] += tree[size_t(i)];
  }
}

template <typename T>
void FenwickTree<T>::add(qsizetype position, T delta) {
  const qsizetype n = count();
  // The lower bound matters too: at j = 0 the step would be 0 and the loop would not end.
  for (qsizetype j = position + 1; j >= 1 && j <= n; j += j & -j) tree[size_t(j)] += delta;
}

template <typename T>
T FenwickTree<T>::prefixSum(qsizetype k) const {
  T sum = T(0);
  for (qsizetype i = std::clamp<qsizetype>(k, 0, count()); i > 0; i &= i - 1) sum += tree[size_t(i)];
  return sum;
}

template <typename T>
std::pair<qsizetype, T> FenwickTree<T>::searchWithRemainder(T value) const {
  const qsizetype n = count();
  qsizetype step = 1;
  while (step * 2 <= n) step *= 2;
  if (n == 0) step = 0;
  qsizetype k = 0;
  for (; step > 0; step /= 2) {
    // Correct only while no value is negative. For values 3, 0, 5 and a search for 3, step 2 takes
    // entry 2 (sum 3), step 1 refuses entry 3, and the result is {2, 0}.
    if (k + step <= n && !(value < tree[size_t(k + step)])) {
      k += step;
      value -= tree[size_t(k)];
    }
  }
  return {k, value};
}

template class FenwickTree<qsizetype>;
template class FenwickTree<qreal>;

}  // namespace nv
