// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "Platform/files/UserDefaults.h"

using namespace nv::platform;

// Checks what the typed getters of an in-memory settings store give back for different kinds of
// stored value, and how one open store reads another's values by name. In the first test a table
// of keys drives string, double and bool reads of the same entry. The second test depends on its
// order: it sets a value, removes it and then destroys the suite, looking the domain up again
// after each step.
TEST(UserDefaults, TypedReadsOfEachStoredKind) {
  auto defaults = UserDefaults::inMemory();
  defaults->set(16.0, "whole");
  defaults->set(18.5, "half");
  defaults->set(qlonglong(42), "integer");
  defaults->set(true, "yes");
  defaults->set(false, "no");
  defaults->set("12.5", "numberText");
  // Text converts separately for each getter: "Yes" reads as true although it is no number and
  // gives 0 as a double.
  defaults->set("Yes", "yesText");
  defaults->set("abc", "text");
  defaults->set(QVariantList{1, 2}, "list");
  defaults->set(QByteArray("16"), "data");

  struct Case {
    const char* key;
    // Only the string read can report absence; the number and the flag fall back to 0 and false.
    std::optional<QString> string;
    double number;
    bool flag;
  };
  const Case cases[] = {
      {"whole", "16", 16, true},
      {"half", "18.5", 18.5, true},
      {"integer", "42", 42, true},
      {"yes", "1", 1, true},
      {"no", "0", 0, false},
      {"numberText", "12.5", 12.5, true},
      {"yesText", "Yes", 0, true},
      {"text", "abc", 0, false},
      {"list", std::nullopt, 0, false},
      {"data", std::nullopt, 0, false},
      {"missing", std::nullopt, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(defaults->string(c.key), c.string) << c.key;
    EXPECT_EQ(defaults->doubleValue(c.key), c.number) << c.key;
    EXPECT_EQ(defaults->boolValue(c.key), c.flag) << c.key;
  }
}

TEST(UserDefaults, PersistentDomainsOfOpenSuitesByName) {
  auto standard = UserDefaults::inMemory("app.example");
  auto look = UserDefaults::inMemory("app.example.look");
  EXPECT_EQ(standard->persistentDomain("app.example"), std::nullopt);
  look->set(14.0, "editorFontSize");
  EXPECT_EQ(standard->persistentDomain("app.example.look"), (QVariantMap{{"editorFontSize", 14.0}}));
  EXPECT_EQ(look->persistentDomain("app.example.look"), (QVariantMap{{"editorFontSize", 14.0}}));
  // Removing the last key makes the domain read as nullopt, not as an empty map.
  look->removeObject("editorFontSize");
  EXPECT_EQ(standard->persistentDomain("app.example.look"), std::nullopt);
  EXPECT_EQ(standard->persistentDomain(""), std::nullopt);
  look.reset();
  EXPECT_EQ(standard->persistentDomain("app.example.look"), std::nullopt);
}
