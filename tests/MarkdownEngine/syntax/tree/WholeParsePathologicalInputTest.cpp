// No text makes the parse slow: for each family of pathological input, eight
// times the text takes about eight times as long, never the sixty-four times
// of a quadratic parse. Times are compared, never judged on their own; they
// are the thread's processor time, and the best of several runs counts, so
// a busy machine does not decide.
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <limits>

#include "tests/support/ApplicationRegistry.h"
#include "tests/support/PathologicalMarkdown.h"

namespace nv {
namespace {

qint64 threadNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The processor time of one parse of `text`, in nanoseconds.
qint64 parseTime(const QString& text, const ExtensionRegistry& registry) {
  const qint64 start = threadNanoseconds();
  const size_t parsed = test::parseAsOpened(text, registry);
  const qint64 elapsed = threadNanoseconds() - start;
  EXPECT_GT(parsed, 0u);
  return std::max<qint64>(elapsed, 1);
}

// How much longer the larger text takes: the best of several parses of
// each, taken in turns so that both meet the same conditions.
double timeRatio(const QString& smaller, const QString& larger, const ExtensionRegistry& registry) {
  qint64 bestSmaller = std::numeric_limits<qint64>::max();
  qint64 bestLarger = std::numeric_limits<qint64>::max();
  for (int run = 0; run < 9; ++run) {
    bestSmaller = std::min(bestSmaller, parseTime(smaller, registry));
    bestLarger = std::min(bestLarger, parseTime(larger, registry));
  }
  return double(bestLarger) / double(bestSmaller);
}

TEST(PathologicalInput, EightTimesTheTextTakesAboutEightTimesAsLong) {
  const ExtensionRegistry& registry = test::applicationRegistry();
  constexpr int small = 250;
  constexpr int large = 8 * small;
  for (const test::PathologicalFamily& family : test::pathologicalFamilies()) {
    const QString smallText = family.text(small);
    const QString largeText = family.text(large);
    const double ratio = timeRatio(smallText, largeText, registry);
    // Linear is 8, quadratic 64; the bound leaves room for a loaded machine.
    EXPECT_LT(ratio, 24.0) << family.name << ": " << smallText.size() << " and " << largeText.size() << " units";
  }
}

}  // namespace
}  // namespace nv
