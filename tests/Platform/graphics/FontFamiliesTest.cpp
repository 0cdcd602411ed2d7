// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "Platform/graphics/FontFamilies.h"

namespace nv::platform {
namespace {

// The tests see DejaVu's faces alone (tests/support/TestMain.cpp): Latin,
// Greek, Cyrillic and many symbols, but no Chinese, Japanese or most emoji.
TEST(FontFamilies, UncoveredCharactersAreThoseNoInstalledFaceHas) {
  struct Case {
    QString text;
    QString missing;
  };
  const Case cases[] = {
      {QStringLiteral("Plain text, é, Ω, Ж and — dash."), QString()},
      // Each once, in the order of first appearance; Latin around them is drawn.
      {QStringLiteral("中文 and 日本語, 中文 again"), QStringLiteral("中文日本語")},
      // A character beyond the Basic Multilingual Plane stays whole.
      {QStringLiteral("Rocket \U0001F680 and 𠀀."), QStringLiteral("\U0001F680𠀀")},
      // White space, controls and joiners draw nothing, so none is missing.
      {QStringLiteral("\u3000\t\u200D\u00AD\uFE0F\n"), QString()},
      {QString(), QString()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fontfamilies::uncoveredCharacters(c.text), c.missing) << qPrintable(c.text);
  }
}

}  // namespace
}  // namespace nv::platform
