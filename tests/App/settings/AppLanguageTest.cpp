// SPDX-License-Identifier: GPL-3.0-or-later
// The interface language: what the stored value reads as (only the first
// entry counts, anything of another shape is the system's), what a choice
// stores, the menu's titles, and the language a launch takes, in real
// launches of a probe with the setting stored or the desktop's language set.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "App/look/AppearanceSuite.h"
#include "App/settings/AppLanguage.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/Localization.h"

namespace nv {
namespace {

using applanguage::current;

TEST(AppLanguageTest, TheStoredValueReadsByTheFirstEntrysPrefixAndAnythingElseAsTheSystems) {
  // An in-memory store keeps the cases away from the real settings.
  const auto defaults = platform::UserDefaults::inMemory();
  const struct {
    QVariant stored;
    AppLanguage expected;
  } cases[] = {
      {QStringList{"en-GB", "ja"}, AppLanguage::english},
      {QStringList{"zh-Hans-CN"}, AppLanguage::chinese},
      {QStringList{"ja"}, AppLanguage::japanese},
      {QVariantList{QStringLiteral("ja-JP")}, AppLanguage::japanese},
      {QStringLiteral("ja"), AppLanguage::system},
      {QVariantList{1, 2}, AppLanguage::system},
      {QVariantList{QStringLiteral("ja"), 2}, AppLanguage::system},
      {QStringList{}, AppLanguage::system},
      {QStringList{"fr"}, AppLanguage::system},
      {QStringList{"zh"}, AppLanguage::system},
      {QStringList{"zh-Hant"}, AppLanguage::system},
  };
  // Each case overwrites the same key. For "en-GB", "ja" the first entry gives English and the
  // second is ignored, but "ja" followed by the number 2 reads as the system's, because the list
  // is not all text. Chinese needs the prefix "zh-Hans": plain "zh" and "zh-Hant" both fall to the
  // system's.
  for (const auto& c : cases) {
    defaults->set(c.stored, applanguage::key());
    EXPECT_EQ(current(defaults.get()), c.expected) << c.stored.toString().toStdString();
  }
  // A missing key must read like an unusable value, not like the last case stored.
  defaults->remove(applanguage::key());
  EXPECT_EQ(current(defaults.get()), AppLanguage::system);
  // The same key in the appearance suite is not this setting.
  const AppLanguage standard = current();
  // The value written always names another language than the one in force: "en" when that is
  // Japanese, otherwise "ja". Reading the wrong suite would therefore change the result.
  appearanceSuite().set(QStringList{standard == AppLanguage::japanese ? "en" : "ja"}, applanguage::key());
  EXPECT_EQ(current(), standard);
  // The appearance suite is shared, so the stray key is taken out again.
  appearanceSuite().remove(applanguage::key());
}

TEST(AppLanguageTest, AChoiceStoresOneCodeAndTheSystemRemovesTheKey) {
  const auto defaults = platform::UserDefaults::inMemory();
  applanguage::apply(AppLanguage::japanese, defaults.get());
  // The code is stored as a list of one, not as plain text, since the text "ja" alone would read
  // back as the system's.
  EXPECT_EQ(defaults->object(applanguage::key()), QVariant(QStringList{"ja"}));
  applanguage::apply(AppLanguage::chinese, defaults.get());
  EXPECT_EQ(current(defaults.get()), AppLanguage::chinese);
  applanguage::apply(AppLanguage::system, defaults.get());
  // The system's language is stored as the absence of the key; no list containing "system" is
  // written.
  EXPECT_FALSE(defaults->contains(applanguage::key()));

  QStringList raws;
  for (AppLanguage language : allAppLanguages) {
    raws.append(applanguage::raw(language));
    // Each raw name must lead back to the language it came from.
    EXPECT_EQ(applanguage::fromRaw(applanguage::raw(language)), language);
  }
  EXPECT_EQ(raws, (QStringList{"system", "en", "zh-Hans", "ja"}));
  // Names match exactly: a capital letter, a region, a shortened code or a trailing space gives no
  // language at all, rather than the nearest one.
  for (const char* other : {"", "System", "zh", "en-GB", "ja "})
    EXPECT_FALSE(applanguage::fromRaw(QString::fromLatin1(other))) << other;

  // Each language is titled in its own script whatever the interface speaks, so users can find
  // theirs again from a language they cannot read. The loop ends with "en", which leaves the
  // process in English for the tests that follow.
  for (const char* language : {"ja", "zh-Hans", "en"}) {
    platform::Localization::setLanguage(QString::fromLatin1(language));
    EXPECT_EQ(applanguage::menuTitle(AppLanguage::english), QStringLiteral("English"));
    EXPECT_EQ(applanguage::menuTitle(AppLanguage::chinese), QStringLiteral("简体中文"));
    EXPECT_EQ(applanguage::menuTitle(AppLanguage::japanese), QStringLiteral("日本語"));
  }
}

// What a launch of the probe shows: the translated "System", the most
// preferred language, a stock Cancel button, a shortcut's name and a count.
struct LaunchLanguage {
  QString system;
  QString preferred;
  QString cancel;
  QString shortcut;
  QString count;
};

class LaunchLanguageTest : public ::testing::Test {
 protected:
  // If the temporary folder could not be made, the fatal failure here keeps the test body from
  // running.
  void SetUp() override { ASSERT_TRUE(config.isValid()); }

  // Writes the setting where the probe will look for it. The suite is opened while XDG_CONFIG_HOME
  // points at the temporary folder, and it is flushed before the variable is put back, so the file
  // is complete when the probe starts. An invalid QVariant means nothing stored and removes the
  // key. A variable that was unset at first comes back empty, which the XDG base directory rules
  // treat the same.
  void store(const QVariant& languages) {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    auto suite = platform::UserDefaults::suite(QStringLiteral("app.norvel.Norvel"));
    if (languages.isValid()) {
      suite->set(languages, applanguage::key());
    } else {
      suite->remove(applanguage::key());
    }
    suite->flush();
    qputenv("XDG_CONFIG_HOME", saved);
  }

  // Runs the probe in a process of its own, since the language is taken when an application
  // starts. The environment is copied and then overridden: the config folder is the one store()
  // wrote to, and the locale variables are fixed so that the machine's own language does not
  // decide the outcome.
  LaunchLanguage launch(const QString& desktopLanguage = QStringLiteral("en_US")) {
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("NORVEL_PROBE_MODE"), QStringLiteral("language"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("LANGUAGE"), desktopLanguage);
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(NORVEL_LAUNCH_PROBE), {});
    // These are EXPECTs because an ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(probe.waitForFinished(20000));
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n');
    // value() gives an empty string for a line that is not there, so short output fails the
    // comparisons instead of reading past the list.
    return {lines.value(0), lines.value(1), lines.value(2), lines.value(3), lines.value(4)};
  }

  // The stock button's text comes from Qt's own catalogue, which may not be installed with Qt, so
  // the test asks before it checks that text.
  static bool qtHasJapanese() {
    return QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ja.qm"));
  }

  QTemporaryDir config;
  // Read when the fixture is built, before store() first changes the variable.
  QByteArray saved = qgetenv("XDG_CONFIG_HOME");
};

TEST_F(LaunchLanguageTest, AStoredLanguageIsTheOneTheLaunchShowsAndPrefers) {
  // The desktop language stays at launch()'s default, en_US, so Japanese can come only from the
  // stored value.
  store(QStringList{"ja"});
  const LaunchLanguage japanese = launch();
  EXPECT_EQ(japanese.system, QStringLiteral("システム"));
  EXPECT_EQ(japanese.preferred, QStringLiteral("ja"));
  // Qt's Japanese catalogue misspells the key; ours answers first.
  EXPECT_EQ(japanese.shortcut, QStringLiteral("Meta+Ctrl+Backspace"));
  EXPECT_EQ(japanese.count, QStringLiteral("1 件の結果"));
  if (qtHasJapanese()) {
    EXPECT_EQ(japanese.cancel, QStringLiteral("キャンセル"));
  } else {
    std::fprintf(stderr, "qtbase_ja.qm not installed: the stock button's translation is not checked\n");
  }

  // An unsupported language and no stored value must end alike: the invalid QVariant removes the
  // key, and both launches take the desktop's English.
  for (const QVariant& stored : {QVariant(QStringList{"fr"}), QVariant()}) {
    store(stored);
    const LaunchLanguage system = launch();
    EXPECT_EQ(system.system, QStringLiteral("System"));
    EXPECT_NE(system.preferred, QStringLiteral("fr"));
    EXPECT_EQ(system.cancel, QStringLiteral("Cancel"));
    EXPECT_EQ(system.count, QStringLiteral("1 result")) << "English's own plural forms";
  }
}

TEST_F(LaunchLanguageTest, WithNothingStoredTheDesktopsLanguageIsTaken) {
  store(QVariant());
  const LaunchLanguage japanese = launch(QStringLiteral("ja_JP"));
  EXPECT_EQ(japanese.system, QStringLiteral("システム"));
  // LANGUAGE is a list in order of preference, separated by colons. French has no match here, so
  // the next entry decides and the launch is Chinese.
  const LaunchLanguage chinese = launch(QStringLiteral("fr_FR:zh_CN"));
  EXPECT_EQ(chinese.system, QStringLiteral("系统"));
}

}  // namespace
}  // namespace nv
