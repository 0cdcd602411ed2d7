// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "App/look/TypographyKeys.h"
#include "Platform/files/UserDefaults.h"

namespace nv {
using platform::UserDefaults;

namespace {

const QString domain = QStringLiteral("app.norvel.keystest");
const QString sizeKey = QStringLiteral("editorFontSize");

}  // namespace

TEST(TypographyKeys, ListTheKeysInOrder) {
  EXPECT_EQ(typographyKeys(),
            (QStringList{"editorFont", "editorHeadingFont", "editorCodeFont", "editorFontSize", "editorLineWidth",
                         "editorLineSpacing", "editorFirstLineIndent", "editorParagraphSpacing"}));
  // The theme's key comes first and is missing from typographyKeys, which is why restoring the
  // typography leaves the theme alone.
  EXPECT_EQ(lookKeys(), QStringList{"editorTheme"} + typographyKeys());
}

TEST(TypographyKeys, ValidFontSizesAreNumbersOrNumberTextsWithinRange) {
  // Both ends of the range belong to it: 11 and 32 pass, 10.9 and 40 do not. A value outside is
  // refused here and not moved to the nearest end, unlike when TypographySettings reads it. Texts
  // must be plain numbers, so a leading space, "inf" and "nan" fail, and so does a Boolean.
  const std::pair<std::optional<QVariant>, std::optional<double>> cases[] = {
      {std::nullopt, std::nullopt},
      {QVariant(18.0), 18.0},
      {QVariant(11), 11.0},
      {QVariant(32.0), 32.0},
      {QVariant(10.9), std::nullopt},
      {QVariant(40), std::nullopt},
      {QVariant(true), std::nullopt},
      {QVariant("15"), 15.0},
      {QVariant("15.5"), 15.5},
      {QVariant(" 15"), std::nullopt},
      {QVariant("abc"), std::nullopt},
      {QVariant("inf"), std::nullopt},
      {QVariant("nan"), std::nullopt},
      {QVariant(QVariantList{15}), std::nullopt},
  };
  for (const auto& [stored, expected] : cases) {
    EXPECT_EQ(validFontSize(stored), expected) << (stored ? stored->toString().toStdString() : "none");
  }
}

TEST(TypographyKeys, MigrationMovesOnlyAValidSizeAndRunsOnce) {
  struct Case {
    const char* name;
    QVariant old;
    std::optional<double> current;
    std::optional<QVariant> suiteAfter;
    bool oldRemoved;
  };
  // A valid old size moves only into a suite that has none. In the second case the suite's 14
  // wins, yet the old 18 is removed all the same. An invalid old value is neither copied nor
  // removed.
  const Case cases[] = {
      {"18 into an empty suite", 18.0, std::nullopt, QVariant(18.0), true},
      {"18 beside a suite holding 14", 18.0, 14.0, QVariant(14.0), true},
      {"40 is out of range", 40.0, std::nullopt, std::nullopt, false},
      {"a Boolean is no size", true, std::nullopt, std::nullopt, false},
      {"the text 15 becomes a number", "15", std::nullopt, QVariant(15.0), true},
  };
  for (const Case& c : cases) {
    auto standard = UserDefaults::inMemory(domain);
    auto suite = UserDefaults::inMemory(domain + ".look");
    standard->set(c.old, sizeKey);
    if (c.current) suite->set(*c.current, sizeKey);
    // The second run starts from what the first one left and must change nothing more.
    for (int run = 0; run < 2; ++run) {
      migrateEditorFontSize(*standard, domain, *suite);
      const auto after = suite->object(sizeKey);
      EXPECT_EQ(after, c.suiteAfter) << c.name << ", run " << run;
      if (after) {
        // QVariant compares numbers of different types by value, so an integer 18 would pass the
        // comparison above. The type is therefore checked on its own.
        EXPECT_EQ(after->typeId(), QMetaType::Double) << c.name;
      }
      EXPECT_EQ(standard->object(sizeKey), c.oldRemoved ? std::nullopt : std::optional<QVariant>(c.old)) << c.name;
    }
  }
}

TEST(TypographyKeys, MigrationWithoutTheStandardDomainChangesNothing) {
  auto standard = UserDefaults::inMemory(domain);
  auto suite = UserDefaults::inMemory(domain + ".look");
  standard->set(18.0, sizeKey);
  // The domain read is another application's, which holds nothing.
  migrateEditorFontSize(*standard, domain + ".other", *suite);
  EXPECT_FALSE(suite->contains(sizeKey));
  EXPECT_TRUE(standard->contains(sizeKey));
}

TEST(TypographyKeys, RestoringTheDefaultsKeepsTheTheme) {
  auto standard = UserDefaults::inMemory(domain);
  auto suite = UserDefaults::inMemory(domain + ".look");
  // The old size in the standard domain has to go too, or a later migration would bring it back
  // into the suite.
  standard->set(20.0, sizeKey);
  standard->set(true, "spellChecking");
  suite->set("sumi", "editorTheme");
  // Every key gets a value, so one that the removal forgot would show up in the whole-dictionary
  // comparison below.
  for (const QString& key : typographyKeys()) suite->set("x", key);
  removeTypographyKeys(*suite, *standard);
  EXPECT_EQ(suite->dictionary(), (QVariantMap{{"editorTheme", "sumi"}}));
  EXPECT_EQ(standard->dictionary(), (QVariantMap{{"spellChecking", true}}));
}

}  // namespace nv
