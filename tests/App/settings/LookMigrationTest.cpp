// SPDX-License-Identifier: GPL-3.0-or-later
// The launch move of the look keys from the standard suite into the
// appearance suite: the appearance suite's own value wins, the old copy
// goes, keys that never lived in the standard suite stay where they are,
// and a second launch changes nothing.
#include <gtest/gtest.h>

#include "App/settings/LookMigration.h"
#include "Platform/files/UserDefaults.h"

namespace nv {
namespace {

const QString lookMigrationDomain = QStringLiteral("app.norvel.lookmigration");

TEST(LookMigration, MovesTheOldLookKeysAndKeepsTheSuitesOwnValues) {
  struct Case {
    const char* name;
    QVariantMap standardBefore;
    QVariantMap suiteBefore;
    QVariantMap standardAfter;
    QVariantMap suiteAfter;
  };
  const Case cases[] = {
      {"nothing stored", {}, {}, {}, {}},
      {"a theme in both places",
       {{"editorTheme", "sumi"}},
       {{"editorTheme", "kinari"}},
       {},
       {{"editorTheme", "kinari"}}},
      {"every moved key, any stored type",
       {{"editorTheme", "sumi"}, {"editorFont", "serif"}, {"editorLineWidth", 3}, {"editorLineSpacing", "relaxed"}},
       {},
       {},
       {{"editorTheme", "sumi"}, {"editorFont", "serif"}, {"editorLineWidth", 3}, {"editorLineSpacing", "relaxed"}}},
      {"the font size as a text", {{"editorFontSize", "14"}}, {}, {}, {{"editorFontSize", 14.0}}},
      {"an out-of-range size stays", {{"editorFontSize", 40}}, {}, {{"editorFontSize", 40}}, {}},
      {"valid sizes in both places",
       {{"editorFontSize", 18.0}},
       {{"editorFontSize", 13.0}},
       {},
       {{"editorFontSize", 13.0}}},
      {"keys that are not moved stay, other settings too",
       {{"editorHeadingFont", "serif"}, {"spellChecking", true}},
       {},
       {{"editorHeadingFont", "serif"}, {"spellChecking", true}},
       {}},
  };
  for (const Case& c : cases) {
    auto standard = platform::UserDefaults::inMemory(lookMigrationDomain);
    auto suite = platform::UserDefaults::inMemory(lookMigrationDomain + QStringLiteral(".look"));
    for (auto it = c.standardBefore.cbegin(); it != c.standardBefore.cend(); ++it) standard->set(*it, it.key());
    for (auto it = c.suiteBefore.cbegin(); it != c.suiteBefore.cend(); ++it) suite->set(*it, it.key());
    for (int launch = 0; launch < 2; ++launch) {
      migrateLookKeys(*standard, lookMigrationDomain, *suite);
      EXPECT_EQ(standard->dictionary(), c.standardAfter) << c.name << ", launch " << launch;
      EXPECT_EQ(suite->dictionary(), c.suiteAfter) << c.name << ", launch " << launch;
    }
  }
}

}  // namespace
}  // namespace nv
