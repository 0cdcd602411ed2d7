// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "Editor/documents/ExportText.h"
#include "Editor/workspace/AppRename.h"
#include "Editor/workspace/WelcomeDocuments.h"
#include "Editor/workspace/WorkspaceFileError.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/Localization.h"
#include "tests/support/FileSandbox.h"

namespace nv {
namespace {

class WelcomeDocumentsTest : public testing::FileSandbox {
 protected:
  void TearDown() override {
    platform::Localization::setLanguage(QStringLiteral("en"));
    FileSandbox::TearDown();
  }
  static QString templateText(const QString& language, const QString& name) {
    return QString::fromUtf8(read(WelcomeDocuments::templatesFolder() + u'/' + language + u'/' + name));
  }
};

TEST(WelcomeDocuments, ChoosesALanguage) {
  const std::pair<std::optional<QString>, const char*> cases[] = {
      {std::nullopt, "en"},
      {QStringLiteral("ja"), "ja"},
      {QStringLiteral("ja-JP"), "ja"},
      {QStringLiteral("zh-Hans-CN"), "zh-Hans"},
      {QStringLiteral("zh_CN"), "zh-Hans"},
      {QStringLiteral("zh"), "zh-Hans"},
      {QStringLiteral("zh-Hant"), "en"},
      {QStringLiteral("zh-TW"), "en"},
      {QStringLiteral("zh-HK"), "en"},
      {QStringLiteral("zh-CN"), "en"},
      {QStringLiteral("fr"), "en"},
      {QStringLiteral("en"), "en"},
  };
  for (const auto& [code, language] : cases) {
    EXPECT_EQ(WelcomeDocuments::language(code), QString::fromLatin1(language)) << code.value_or("none").toStdString();
  }
}

TEST_F(WelcomeDocumentsTest, SeedsOnceRenamesUntouchedCopiesAndSpeaksTheLanguage) {
  ASSERT_FALSE(WelcomeDocuments::templatesFolder().isEmpty()) << "the welcome templates are missing";
  const QString folder = path(QStringLiteral("Norvel"));
  const auto first = WelcomeDocuments::seed(folder, QStringLiteral("Norvel"), QStringLiteral("ja-JP"));
  ASSERT_TRUE(first.ok());
  const QString welcome = folder + QStringLiteral("/ようこそ.md");
  EXPECT_EQ(first.value(), std::optional(welcome));
  const QString written = QString::fromUtf8(read(welcome));
  EXPECT_EQ(written, templateText("ja", QStringLiteral("ようこそ.md")).replace(QStringLiteral("{{app}}"), "Norvel"));
  EXPECT_FALSE(written.contains(QStringLiteral("{{app}}")));
  // A template without the placeholder is copied as it is.
  EXPECT_EQ(read(folder + QStringLiteral("/Markdown の基本.md")),
            read(WelcomeDocuments::templatesFolder() + QStringLiteral("/ja/Markdown の基本.md")));

  // The user edits the welcome document; seeding again writes nothing.
  write(welcome, written.toUtf8() + "\nmine");
  const auto second = WelcomeDocuments::seed(folder, QStringLiteral("Norvel"), QStringLiteral("ja"));
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(second.value(), std::optional(welcome));
  EXPECT_TRUE(read(welcome).endsWith("\nmine"));

  // Renaming rewrites only copies that are still their template.
  const QString english = path(QStringLiteral("English"));
  ASSERT_TRUE(WelcomeDocuments::seed(english, QStringLiteral("Norvel"), std::nullopt).ok());
  WelcomeDocuments::rename(english, QStringLiteral("Norvel"), QStringLiteral("Notes"));
  EXPECT_EQ(QString::fromUtf8(read(english + QStringLiteral("/Welcome.md"))),
            templateText("en", QStringLiteral("Welcome.md")).replace(QStringLiteral("{{app}}"), "Notes"));
  WelcomeDocuments::rename(folder, QStringLiteral("Norvel"), QStringLiteral("Notes"));
  EXPECT_TRUE(read(welcome).endsWith("\nmine"));
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/Welcome.md"))) << "missing copies are not created";

  // The library's texts follow the language at once.
  const QString englishCut = ExportText::previewCut();
  const QString englishTaken = WorkspaceFileError::nameTaken(QStringLiteral("x.md")).errorDescription();
  EXPECT_EQ(englishTaken, QStringLiteral("There’s already an item named “x.md” here."));
  ASSERT_TRUE(platform::Localization::setLanguage(QStringLiteral("ja")));
  EXPECT_EQ(ExportText::previewCut(),
            QStringLiteral("このノートは長いため、プレビューには冒頭だけが表示されます。すべてを見るには Norvel "
                           "で開いてください。"));
  EXPECT_EQ(WorkspaceFileError::nameTaken(QStringLiteral("<x> \"y\".md")).errorDescription(),
            QStringLiteral("ここには「<x> \"y\".md」という名前の項目がすでにあります。"));
  ASSERT_TRUE(platform::Localization::setLanguage(QStringLiteral("zh-Hans")));
  EXPECT_EQ(ExportText::previewImageUnavailable(), QStringLiteral("预览中无法显示图像"));
  EXPECT_FALSE(platform::Localization::setLanguage(QStringLiteral("fr")));
  EXPECT_EQ(ExportText::previewCut(), englishCut);
  platform::Localization::setLanguage(QStringLiteral("ja"));
  platform::Localization::setLanguage(QStringLiteral("en"));
  EXPECT_EQ(ExportText::previewCut(), englishCut);
  EXPECT_EQ(WorkspaceFileError::nameTaken(QStringLiteral("x.md")).errorDescription(), englishTaken);
}

class AppRenameTest : public testing::FileSandbox {
 protected:
  void SetUp() override {
    FileSandbox::SetUp();
    QDir().mkpath(support());
    QDir().mkpath(documents());
  }
  QString support() const { return path(QStringLiteral("Support")); }
  QString documents() const { return path(QStringLiteral("Documents")); }
  AppRename rename(QVariantMap oldSettings = {}) const {
    return {
        QStringLiteral("Lumeno"),           QStringLiteral("Norvel"), std::move(oldSettings), support(), documents(),
        QStringLiteral("defaultFolderPath")};
  }
};

TEST_F(AppRenameTest, SettingsAndThemesNeverOverwrite) {
  QDir().mkpath(support() + QStringLiteral("/Lumeno/Themes"));
  QDir().mkpath(support() + QStringLiteral("/Norvel/Themes"));
  write(support() + QStringLiteral("/Lumeno/Themes/README.md"), "readme");
  write(support() + QStringLiteral("/Lumeno/Themes/ink.json"), "old ink");
  write(support() + QStringLiteral("/Lumeno/Themes/.hidden.json"), "hidden");
  write(support() + QStringLiteral("/Lumeno/Themes/paper.json"), "paper");
  write(support() + QStringLiteral("/Norvel/Themes/ink.json"), "new ink");

  auto defaults = platform::UserDefaults::inMemory();
  defaults->set(QStringLiteral("mine"), QStringLiteral("both"));
  rename({{QStringLiteral("both"), QStringLiteral("theirs")}, {QStringLiteral("only"), 42LL}}).run(*defaults);
  EXPECT_EQ(defaults->object(QStringLiteral("both")), QVariant(QStringLiteral("mine")));
  EXPECT_EQ(defaults->object(QStringLiteral("only")), QVariant(42LL));
  EXPECT_FALSE(QFile::exists(support() + QStringLiteral("/Norvel/Themes/README.md")));
  EXPECT_EQ(read(support() + QStringLiteral("/Norvel/Themes/ink.json")), QByteArray("new ink"));
  EXPECT_EQ(read(support() + QStringLiteral("/Norvel/Themes/.hidden.json")), QByteArray("hidden"));
  EXPECT_EQ(read(support() + QStringLiteral("/Norvel/Themes/paper.json")), QByteArray("paper"));
  EXPECT_FALSE(defaults->contains(QStringLiteral("defaultFolderPath"))) << "no documents folder at all";
}

TEST_F(AppRenameTest, TheDocumentsFolderMovesOrStaysAsTheDefault) {
  const QString oldDocuments = documents() + QStringLiteral("/Lumeno");
  const QString newDocuments = documents() + QStringLiteral("/Norvel");

  // A default folder chosen earlier: nothing moves, the key is only copied.
  QDir().mkpath(oldDocuments);
  auto chosen = platform::UserDefaults::inMemory();
  rename({{QStringLiteral("defaultFolderPath"), QStringLiteral("/elsewhere")}}).run(*chosen);
  EXPECT_TRUE(QFile::exists(oldDocuments));
  EXPECT_FALSE(QFile::exists(newDocuments));
  EXPECT_EQ(chosen->object(QStringLiteral("defaultFolderPath")), QVariant(QStringLiteral("/elsewhere")));

  // Only the old folder: it moves, its untouched welcome copy is renamed.
  ASSERT_TRUE(WelcomeDocuments::seed(oldDocuments, QStringLiteral("Lumeno"), QStringLiteral("en")).ok());
  auto moved = platform::UserDefaults::inMemory();
  rename().run(*moved);
  EXPECT_FALSE(QFile::exists(oldDocuments));
  EXPECT_TRUE(read(newDocuments + QStringLiteral("/Welcome.md")).contains("Welcome to Norvel"));
  EXPECT_FALSE(moved->contains(QStringLiteral("defaultFolderPath")));

  // Both folders: nothing moves and the key names the old folder, replacing any value.
  QDir().mkpath(oldDocuments);
  auto both = platform::UserDefaults::inMemory();
  both->set(QStringLiteral("/before"), QStringLiteral("defaultFolderPath"));
  rename().run(*both);
  EXPECT_TRUE(QFile::exists(oldDocuments));
  EXPECT_EQ(both->object(QStringLiteral("defaultFolderPath")), QVariant(oldDocuments));
}

TEST_F(AppRenameTest, ASuiteKeepsItsTypesOnDisk) {
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("config"))));
  {
    auto defaults = platform::UserDefaults::suite(QStringLiteral("test"));
    EXPECT_TRUE(defaults->set(QVariant(9007199254740993LL), QStringLiteral("big")));
    EXPECT_TRUE(defaults->set(QVariant(1.5), QStringLiteral("half")));
    EXPECT_TRUE(defaults->set(QVariant(true), QStringLiteral("flag")));
    EXPECT_TRUE(defaults->set(QVariantList{QStringLiteral("a"), QByteArray("\x01\x02")}, QStringLiteral("list")));
    EXPECT_FALSE(defaults->set(QVariant(QPointF(1, 2)), QStringLiteral("point")));
  }
  const auto again = platform::UserDefaults::suite(QStringLiteral("test"));
  qunsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(again->object(QStringLiteral("big")), QVariant(9007199254740993LL));
  EXPECT_EQ(again->object(QStringLiteral("half")), QVariant(1.5));
  EXPECT_EQ(again->object(QStringLiteral("flag")), QVariant(true));
  EXPECT_EQ(again->object(QStringLiteral("list")), QVariant(QVariantList{QStringLiteral("a"), QByteArray("\x01\x02")}));
  EXPECT_FALSE(again->contains(QStringLiteral("point")));
}

}  // namespace
}  // namespace nv
