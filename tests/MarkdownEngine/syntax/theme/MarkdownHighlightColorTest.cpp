// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "MarkdownEngine/syntax/theme/MarkdownHighlightColor.h"

using nv::MarkdownHighlightColor;
namespace hc = nv::highlightcolor;

TEST(MarkdownHighlightColor, NamesHexAndTitlesInOrder) {
  struct Case {
    const char* raw;
    const char* hex;
    const char* title;
  };
  const Case cases[] = {
      {"red", "#CB1B45", "Red · Kurenai"},      {"orange", "#FFB11B", "Orange · Yamabuki"},
      {"yellow", "#FBE251", "Yellow · Kihada"}, {"green", "#5DAC81", "Green · Wakatake"},
      {"blue", "#2EA9DF", "Blue · Tsuyukusa"},  {"indigo", "#5654A2", "Indigo · Konkikyo"},
      {"purple", "#8B81C3", "Purple · Fuji"},
  };
  // Stops the test before the loop indexes both lists with the same i, and makes a new colour fail
  // here until the table has a row for it.
  ASSERT_EQ(hc::allCases().size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const MarkdownHighlightColor color = hc::allCases()[i];
    EXPECT_EQ(hc::rawValue(color), QString::fromUtf8(cases[i].raw));
    EXPECT_EQ(hc::fromRawValue(QString::fromUtf8(cases[i].raw)), color);
    EXPECT_EQ(hc::hex(color), QString::fromUtf8(cases[i].hex));
    EXPECT_EQ(hc::title(color), QString::fromUtf8(cases[i].title));
    // The platform colour prints its hex in lower case while hc::hex uses upper case, hence
    // toLower().
    EXPECT_EQ(hc::color(color).hexString(), QString::fromUtf8(cases[i].hex).toLower());
  }
}

// Nothing is trimmed or folded, so a name has to be stored exactly as rawValue writes it.
TEST(MarkdownHighlightColor, RawValueIsExactAndCaseSensitive) {
  for (const char16_t* raw : {u"Red", u"RED", u" red", u"red ", u"pink", u""}) {
    EXPECT_EQ(hc::fromRawValue(QStringView(raw)), std::nullopt) << QString::fromUtf16(raw).toStdString();
  }
}

TEST(MarkdownHighlightColor, BackgroundMixesTwentyTwoPercentIntoTheBackground) {
  using nv::platform::Appearance;
  using nv::platform::Color;
  // Each channel is 0.22 of the highlight plus 0.78 of the background, rounded to nearest. For
  // red, 0xCB = 203: 44.66 + 198.9 = 243.56 gives 244 = F4 on white, and 44.66 gives 45 = 2D on
  // black.
  EXPECT_EQ(hc::backgroundHex(MarkdownHighlightColor::red, Color::whiteColor()), "#F4CDD6");
  EXPECT_EQ(hc::backgroundHex(MarkdownHighlightColor::red, Color::black()), "#2D060F");
  // A system background resolves in the given appearance: (30, 30, 30) in dark.
  const Color textBackground = Color::system(nv::platform::SystemColor::textBackgroundColor);
  // Here the red channel is 44.66 + 0.78 * 30 = 68.06, so 68 = 44.
  EXPECT_EQ(hc::backgroundHex(MarkdownHighlightColor::red, textBackground, Appearance::dark), "#441D27");
  const Color mixed = hc::backgroundColor(MarkdownHighlightColor::red, Color::whiteColor());
  // The background is already mixed in, so the colour is opaque; drawing it with a further alpha
  // would tint it twice.
  EXPECT_EQ(mixed.alphaComponent(), 1.0);
  EXPECT_EQ(mixed.hexString(), "#f4cdd6");
}

// The colour travels in an HTML comment directly after the closing "==". Without a colour the
// marker is the bare "==", with no comment at all.
TEST(MarkdownHighlightColor, ClosingMarkerCarriesTheColourName) {
  EXPECT_EQ(nv::highlightClosingMarker(MarkdownHighlightColor::green), "==<!--norvel:highlight=green-->");
  EXPECT_EQ(nv::highlightClosingMarker(std::nullopt), "==");
}
