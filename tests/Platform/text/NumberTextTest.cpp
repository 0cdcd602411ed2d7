// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <locale.h>

#include <clocale>
#include <cmath>
#include <string>

#include "Platform/text/NumberText.h"

using nv::platform::formatDouble;
using nv::platform::parseDouble;

namespace {

// Checks conversion between text and doubles in both directions. The parsing table sits in a
// helper because it runs twice, once under the locale the process has and once under one with a
// decimal comma, and must give the same values both times. The formatting test adds exact
// spellings and reads extreme values back.
void expectConversions() {
  struct Case {
    const char16_t* text;
    std::optional<double> value;
  };
  const Case cases[] = {
      {u"12", 12.0},
      {u"1.5", 1.5},
      {u"-2.25", -2.25},
      {u"1e3", 1000.0},
      {u"1E-2", 0.01},
      {u"+4", 4.0},
      {u".5", 0.5},
      {u"0x1p3", 8.0},
      {u"1,5", std::nullopt},
      {u"", std::nullopt},
      {u" 1", std::nullopt},
      {u"1 ", std::nullopt},
      {u"12pt", std::nullopt},
      {u"abc", std::nullopt},
      {u"１２", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto parsed = parseDouble(QStringView(c.text));
    // Comparing optionals keeps a rejected text apart from one that parses to zero.
    EXPECT_EQ(parsed, c.value) << QString::fromUtf16(c.text).toStdString();
  }
  EXPECT_TRUE(std::isinf(*parseDouble(u"inf")));
  EXPECT_TRUE(std::isinf(*parseDouble(u"-Infinity")));
  // NaN equals nothing, itself included, so it cannot be a row of the table.
  EXPECT_TRUE(std::isnan(*parseDouble(u"nan")));
}

}  // namespace

TEST(NumberText, ParsesWholeTextInTheCLocale) { expectConversions(); }

TEST(NumberText, IgnoresACommaDecimalProcessLocale) {
  const char* saved = std::setlocale(LC_ALL, nullptr);
  // Copied because a later setlocale call may overwrite the string it returned.
  const std::string restore = saved ? saved : "C";
  // Any comma-decimal locale the machine has; C.UTF-8 alone still exercises the path.
  bool commaLocale = false;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
    if (std::setlocale(LC_ALL, name)) {
      commaLocale = std::string(std::localeconv()->decimal_point) == ",";
      break;
    }
  }
  ASSERT_TRUE(commaLocale) << "scripts/setup-deps generates de_DE.UTF-8";
  expectConversions();
  EXPECT_EQ(formatDouble(0.5), "0.5");
  std::setlocale(LC_ALL, restore.c_str());
}

TEST(NumberText, FormatsShortestRoundTripWithPointZero) {
  EXPECT_EQ(formatDouble(12), "12.0");
  EXPECT_EQ(formatDouble(6), "6.0");
  EXPECT_EQ(formatDouble(-1), "-1.0");
  EXPECT_EQ(formatDouble(0.08), "0.08");
  // This sum is not the double nearest to 0.3, so 17 digits are needed to read it back unchanged.
  EXPECT_EQ(formatDouble(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(formatDouble(0), "0.0");
  EXPECT_EQ(*parseDouble(formatDouble(1e300)), 1e300);
  // The smallest positive double; a loss here would read back as zero.
  EXPECT_EQ(*parseDouble(formatDouble(5e-324)), 5e-324);
  EXPECT_EQ(formatDouble(INFINITY), "inf");
  EXPECT_EQ(formatDouble(NAN), "nan");
}
