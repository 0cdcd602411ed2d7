// No text makes the parse slow: for each family of pathological input, eight
// times the text takes about eight times as long, never the sixty-four times
// of a quadratic parse. Times are compared, never judged on their own.
#include <gtest/gtest.h>

#include "tests/support/ApplicationRegistry.h"
#include "tests/support/GrowthRatio.h"
#include "tests/support/PathologicalMarkdown.h"

namespace nv {
namespace {

// Parses `text` as a note is opened.
void parse(const QString& text, const ExtensionRegistry& registry) {
  EXPECT_GT(test::parseAsOpened(text, registry), 0u);
}

TEST(PathologicalInput, EightTimesTheTextTakesAboutEightTimesAsLong) {
  const ExtensionRegistry& registry = test::applicationRegistry();
  constexpr int small = 250;
  constexpr int large = 8 * small;
  for (const test::PathologicalFamily& family : test::pathologicalFamilies()) {
    const QString smallText = family.text(small);
    const QString largeText = family.text(large);
    const double ratio = test::growthRatio([&] { parse(smallText, registry); }, [&] { parse(largeText, registry); });
    // Linear is 8, quadratic 64; the bound leaves room for a loaded machine.
    EXPECT_LT(ratio, 24.0) << family.name << ": " << smallText.size() << " and " << largeText.size() << " units";
  }
}

}  // namespace
}  // namespace nv
