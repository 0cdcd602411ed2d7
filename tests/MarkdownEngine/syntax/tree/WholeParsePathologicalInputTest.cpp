// No text makes the parse slow: for each family of pathological input, eight
// times the text takes about eight times as long, never the sixty-four times
// of a quadratic parse. Times are compared, never judged on their own, and
// the best of several runs counts, so a busy machine does not decide.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <algorithm>
#include <limits>

#include "tests/support/ApplicationRegistry.h"
#include "tests/support/PathologicalMarkdown.h"

namespace nv {
namespace {

// The shortest of several parses of `text`, in nanoseconds.
qint64 bestParseTime(const QString& text, const ExtensionRegistry& registry) {
  qint64 best = std::numeric_limits<qint64>::max();
  for (int run = 0; run < 7; ++run) {
    QElapsedTimer timer;
    timer.start();
    const size_t parsed = test::parseAsOpened(text, registry);
    best = std::min(best, timer.nsecsElapsed());
    EXPECT_GT(parsed, 0u);
  }
  return std::max<qint64>(best, 1);
}

TEST(PathologicalInput, EightTimesTheTextTakesAboutEightTimesAsLong) {
  const ExtensionRegistry& registry = test::applicationRegistry();
  constexpr int small = 2000;
  constexpr int large = 8 * small;
  for (const test::PathologicalFamily& family : test::pathologicalFamilies()) {
    const QString smallText = family.text(small);
    const QString largeText = family.text(large);
    const double ratio = double(bestParseTime(largeText, registry)) / double(bestParseTime(smallText, registry));
    // Linear is 8, quadratic 64; the bound leaves room for a loaded machine.
    EXPECT_LT(ratio, 20.0) << family.name << ": " << smallText.size() << " and " << largeText.size() << " units";
  }
}

}  // namespace
}  // namespace nv
