// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>

#include "MarkdownEngine/styling/MarkdownASTStyler.h"
#include "MarkdownEngine/styling/MarkdownFont.h"

namespace nv {
namespace {

// Checks how family names, sizes and preferred languages turn into fonts. Only the first language
// decides the order of the two CJK serif families, so Japanese in second place, or an empty list,
// leaves Chinese first. Lookups by name return an empty optional when nothing fits, while the
// system font is returned directly.
TEST(MarkdownFont, SerifCascadePutsChineseFirstUnlessJapaneseLeads) {
  const QStringList chineseFirst{QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Serif CJK JP")};
  const QStringList japaneseFirst{chineseFirst[1], chineseFirst[0]};
  EXPECT_EQ(MarkdownFont::serifCascade({QStringLiteral("ja-JP"), QStringLiteral("en-US")}), japaneseFirst);
  EXPECT_EQ(MarkdownFont::serifCascade({QStringLiteral("ja")}), japaneseFirst);
  EXPECT_EQ(MarkdownFont::serifCascade({QStringLiteral("en-US"), QStringLiteral("ja-JP")}), chineseFirst);
  EXPECT_EQ(MarkdownFont::serifCascade({QStringLiteral("zh-Hans-CN")}), chineseFirst);
  EXPECT_EQ(MarkdownFont::serifCascade(QStringList()), chineseFirst);
}

// DejaVu Serif and DejaVu Sans Mono come with the project's dependencies.
TEST(MarkdownFont, SpecialNamesGiveTheSystemDesigns) {
  const auto serif = MarkdownFont::font(MarkdownFont::systemSerif, 17);
  ASSERT_TRUE(serif);
  EXPECT_EQ(serif->pointSizeF(), 17);
  // The first family is the serif itself; the CJK families follow it as fallbacks for characters
  // it lacks.
  EXPECT_EQ(serif->families().mid(1), MarkdownFont::serifCascade());
  const auto mono = MarkdownFont::font(MarkdownFont::systemMonospaced, 12);
  ASSERT_TRUE(mono);
  EXPECT_TRUE(QFontInfo(*mono).fixedPitch());
  EXPECT_EQ(mono->families().size(), 1);
  // A rounded design may not be installed, so an empty result is accepted and only a font that was
  // found is checked.
  if (const auto rounded = MarkdownFont::font(MarkdownFont::systemRounded, 12)) {
    EXPECT_TRUE(rounded->family().contains(QStringLiteral("Round")));
    EXPECT_EQ(rounded->families().size(), 1);
  }
}

TEST(MarkdownFont, OtherNamesOnlyByExactFamily) {
  const auto sans = MarkdownFont::font(u"DejaVu Sans", 13);
  ASSERT_TRUE(sans);
  EXPECT_EQ(sans->family(), QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(sans->pointSizeF(), 13);
  // Qt matches family names without regard to case, so an exact lookup has to compare the spelling
  // itself.
  EXPECT_FALSE(MarkdownFont::font(u"dejavu sans", 13));
  EXPECT_FALSE(MarkdownFont::font(u"System-Serif", 13));
  EXPECT_FALSE(MarkdownFont::font(u"SYSTEM-MONOSPACED", 13));
  EXPECT_FALSE(MarkdownFont::font(u"No Such Family 91", 13));
  EXPECT_FALSE(MarkdownFont::font(u"", 13));
  // An installed family still gives no font at size 0, as a point size must be above zero.
  EXPECT_FALSE(MarkdownFont::font(u"DejaVu Sans", 0));
  EXPECT_EQ(MarkdownFont::systemFont(21).pointSizeF(), 21);
}

// The system font is a family with faces, so bold and italic text can take them.
TEST(MarkdownFontTest, TheSystemFontCanBeMadeBold) {
  const QFont system = MarkdownFont::systemFont(14);
  // With a single face there is no bold one to choose, so the test is skipped there.
  if (QFontDatabase::styles(QFontInfo(system).family()).size() < 2) GTEST_SKIP() << "the system font has one face";
  const QFont bold = MarkdownASTStyler::fontAddingTraits(2, system);
  EXPECT_TRUE(bold.bold());
  // Bold has to come from another face of the same family, not from a substitute.
  EXPECT_EQ(bold.family().toStdString(), system.family().toStdString());
}

}  // namespace
}  // namespace nv
