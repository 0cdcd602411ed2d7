// SPDX-License-Identifier: GPL-3.0-or-later
// The settings vocabulary and the bindings made from it: the table's
// defaults, strict reads, enumerations by case name, and changes followed
// whoever makes them.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "App/editorwindow/SettingsVocabulary.h"

namespace nv {
namespace {

// Pins parts of the table that users' stored settings depend on. A changed key would no longer
// find the value stored under the old one, and a changed fallback would alter the setting for
// everyone who never touched it.
TEST(SettingsVocabulary, NamesSuitesAndDefaultsOfTheTable) {
  namespace keys = settingskeys;
  EXPECT_EQ(keys::editorTheme().fallback, QStringLiteral("kinari"));
  EXPECT_EQ(keys::editorTheme().suite, SettingsSuite::appearance);
  EXPECT_EQ(keys::editorFontSize().fallback, 16.0);
  EXPECT_EQ(keys::editorParagraphSpacing().suite, SettingsSuite::appearance);
  EXPECT_EQ(keys::attachmentSubfolder().fallback, QStringLiteral("assets"));
  EXPECT_EQ(keys::appleLanguages().key(), QStringLiteral("AppleLanguages"));
  EXPECT_EQ(keys::appleLanguages().suite, SettingsSuite::standard);
  EXPECT_TRUE(keys::wordCountVisible().fallback);
  EXPECT_TRUE(keys::stylesBarVisible().fallback);
  EXPECT_FALSE(keys::sidebarShowHidden().fallback);
  // The stored key differs from the name of the function, so renaming one must not change the
  // other.
  EXPECT_EQ(keys::migratedFromPredecessor().key(), QStringLiteral("migratedFromLumeno"));
}

// Fills a suite with values of the wrong kind, reads each through its binding, then stores through
// bindings and looks at the raw result.
TEST(SettingsVocabulary, BindingsReadStrictlyAndStoreCaseNames) {
  // Bindings get a plain pointer to the suite. It is declared first and so destroyed last, after
  // every binding made from it.
  auto suite = platform::UserDefaults::inMemory();
  suite->set(QStringLiteral("yes"), QStringLiteral("spellChecking"));
  suite->set(QStringLiteral("Wide"), QStringLiteral("editorLineWidth"));
  // A lenient conversion would turn true into 1.0; the strict read gives 16.0.
  suite->set(true, QStringLiteral("editorFontSize"));
  // One entry that is not a string spoils the whole list: the result is empty and not just "de".
  suite->set(QVariantList{QStringLiteral("de"), 3}, QStringLiteral("AppleLanguages"));
  suite->set(1.0, QStringLiteral("attachmentLocation"));

  // "yes" would convert to true in a QVariant, so false shows that the fallback was used.
  EXPECT_FALSE(settingskeys::spellChecking().bind(suite.get())->value());
  EXPECT_EQ(settingskeys::editorLineWidth().bind(suite.get())->value(), LineWidth::medium);
  EXPECT_EQ(settingskeys::editorFontSize().bind(suite.get())->value(), 16.0);
  EXPECT_EQ(settingskeys::appleLanguages().bind(suite.get())->value(), QStringList());
  EXPECT_EQ(settingskeys::attachmentLocation().bind(suite.get())->value(), ImageInsertion::StorageChoice::assets);
  EXPECT_EQ(settingskeys::editorTheme().bind(suite.get())->value(), QStringLiteral("kinari"));

  auto order = settingskeys::sidebarSortOrder().bind(suite.get());
  EXPECT_TRUE(order->setValue(WorkspaceSortOrder::modified));
  EXPECT_EQ(suite->object(QStringLiteral("sidebarSortOrder")), QVariant(QStringLiteral("modified")));
  EXPECT_EQ(order->value(), WorkspaceSortOrder::modified);

  auto indent = settingskeys::editorFirstLineIndent().bind(suite.get());
  // One object for both directions: called with a value it stores, called without one it reads.
  const Binding<FirstLineIndent> control = indent->binding();
  control(FirstLineIndent::twoEm);
  EXPECT_EQ(suite->object(QStringLiteral("editorFirstLineIndent")), QVariant(QStringLiteral("twoEm")));
  EXPECT_EQ(control(), FirstLineIndent::twoEm);

  auto size = settingskeys::editorFontSize().bind(suite.get());
  EXPECT_TRUE(size->setValue(18.5));
  EXPECT_EQ(size->value(), 18.5);
  // An infinite size is refused: setValue() returns false and 18.5 stays.
  EXPECT_FALSE(size->setValue(qInf()));
  EXPECT_EQ(size->value(), 18.5);
}

// Counts signals against the value as read and not the raw entry: a write that leaves the reading
// the same must stay silent.
TEST(SettingsVocabulary, ValueChangedFollowsEveryChangeOfTheValue) {
  auto suite = platform::UserDefaults::inMemory();
  auto width = settingskeys::editorLineWidth().bind(suite.get());
  QSignalSpy changes(width.get(), &platform::DefaultsBindingBase::valueChanged);

  suite->set(QStringLiteral("Wide"), QStringLiteral("editorLineWidth"));  // still medium
  EXPECT_EQ(changes.count(), 0);
  // The reading goes from medium to wide, the first real change.
  suite->set(QStringLiteral("wide"), QStringLiteral("editorLineWidth"));
  EXPECT_EQ(changes.count(), 1);
  width->setValue(LineWidth::wide);  // the same value
  EXPECT_EQ(changes.count(), 1);
  suite->set(QStringLiteral("narrow"), QStringLiteral("editorFont"));  // another key
  EXPECT_EQ(changes.count(), 1);
  // Removal counts as a change too, since the reading drops from wide to the fallback, medium.
  suite->remove(QStringLiteral("editorLineWidth"));
  EXPECT_EQ(changes.count(), 2);
  EXPECT_EQ(width->value(), LineWidth::medium);
  // The raw entry goes from absent to "medium", but the fallback already read as medium.
  suite->set(QStringLiteral("medium"), QStringLiteral("editorLineWidth"));  // reads the same
  EXPECT_EQ(changes.count(), 2);
}

}  // namespace
}  // namespace nv
