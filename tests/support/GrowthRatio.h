// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How much longer work on a larger input takes than on a smaller one, for
// tests that tell linear from quadratic time: the thread's processor time,
// the best of several runs of each, taken in turns so that both meet the
// same conditions. A busy machine slows a run down but never speeds one up.
#include <QtGlobal>
#include <algorithm>
#include <limits>

#include "Platform/runtime/ThreadTime.h"

namespace nv::test {

using platform::threadNanoseconds;

template <typename Smaller, typename Larger>
double growthRatio(Smaller smaller, Larger larger, int runs = 9) {
  const auto timed = [](auto& work) {
    const qint64 start = threadNanoseconds();
    work();
    return std::max<qint64>(threadNanoseconds() - start, 1);
  };
  qint64 bestSmaller = std::numeric_limits<qint64>::max();
  qint64 bestLarger = std::numeric_limits<qint64>::max();
  for (int run = 0; run < runs; ++run) {
    bestSmaller = std::min(bestSmaller, timed(smaller));
    bestLarger = std::min(bestLarger, timed(larger));
  }
  return double(bestLarger) / double(bestSmaller);
}

}  // namespace nv::test
