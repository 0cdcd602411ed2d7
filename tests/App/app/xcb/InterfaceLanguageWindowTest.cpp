// The application launched with Japanese or Simplified Chinese chosen, as
// after General > Language > Relaunch Now, on an X server: the menu bar's
// titles, an item of each menu, the word-count badge and the sidebar's
// search field read in that language. Texts are compared, never pixels: the
// tests' fonts have no CJK faces. The launch language is read once per
// process, so each language is a suite of its own (ctest runs each alone).
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>

#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/editorwindow/WordCountBadge.h"
#include "App/find/FolderSearchField.h"
#include "App/settings/AppLanguage.h"
#include "App/shell/WorkspaceContent.h"
#include "App/shell/WorkspaceDocumentPane.h"
#include "Platform/runtime/Localization.h"
#include "tests/App/app/NorvelApplicationFixture.h"
#include "tests/support/WindowScreenshot.h"

namespace nv::testing {
namespace {

// What one language shows: the menu bar's titles in order, then per menu an
// item of ours, the badge's pattern and the search field's placeholder.
struct InterfaceTexts {
  AppLanguage language;
  QStringList menuTitles;
  QStringList items;
  QString badge;
  QString searchField;
};

class InterfaceLanguageTest : public NorvelApplicationTest {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    NorvelApplicationTest::SetUp();
  }
  void TearDown() override {
    NorvelApplicationTest::TearDown();
    platform::Localization::setLanguage(QStringLiteral("en"));
    QLocale::setDefault(QLocale::system());
  }

  void expectShownIn(const InterfaceTexts& expected, const QString& shot) {
    applanguage::apply(expected.language);
    NorvelApp& launched = start();
    if (applanguage::initial() != expected.language) {
      GTEST_SKIP() << "this process read its launch language before; the suite runs alone under ctest";
    }
    const auto entry = waitForWorkspace(defaultFolder());
    ASSERT_TRUE(entry) << "no workspace window on " << defaultFolder().toStdString();
    platform::WindowFrame* frame = entry->window->frame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));

    ASSERT_TRUE(testwait::until([&] { return menuTitles(launched, *entry->window) == expected.menuTitles; }))
        << menuTitles(launched, *entry->window).join(u',').toStdString();
    for (qsizetype i = 0; i < expected.menuTitles.size(); ++i) {
      const QStringList shown = itemTitles(menu(launched, *entry->window, expected.menuTitles[i]));
      EXPECT_TRUE(shown.contains(expected.items[i]))
          << expected.menuTitles[i].toStdString() << ": " << shown.join(u',').toStdString();
    }
    // No English title is left in File, Edit, View and Format: each has a
    // character beyond ASCII, but for the formats' own names.
    const QStringList formatNames{QStringLiteral("PDF…"), QStringLiteral("HTML…")};
    for (qsizetype i = 0; i < 4; ++i) {
      for (const QString& title : itemTitles(menu(launched, *entry->window, expected.menuTitles[i]))) {
        const bool ascii = std::all_of(title.cbegin(), title.cend(), [](QChar c) { return c.unicode() < 0x80; });
        EXPECT_TRUE(!ascii || formatNames.contains(title)) << "untranslated: " << title.toStdString();
      }
    }

    WorkspaceContent* content = workspaceContent(entry->window);
    ASSERT_TRUE(content && content->searchField() && content->documentPane());
    EXPECT_EQ(content->searchField()->textField()->placeholderText(), expected.searchField);
    WordCountBadge* badge = content->documentPane()->editor().wordCountBadge();
    const QRegularExpression count(expected.badge);
    EXPECT_TRUE(testwait::until([&] { return badge && count.match(badge->text()).hasMatch(); }))
        << (badge ? badge->text().toStdString() : "no badge");

    testshot::save(*frame, shot);
  }
};

class JapaneseInterfaceWindowTest : public InterfaceLanguageTest {};
class ChineseInterfaceWindowTest : public InterfaceLanguageTest {};

TEST_F(JapaneseInterfaceWindowTest, MenusBadgeAndSearchFieldReadInJapanese) {
  expectShownIn(
      {AppLanguage::japanese,
       {QStringLiteral("ファイル"), QStringLiteral("編集"), QStringLiteral("表示"), QStringLiteral("フォーマット"),
        QStringLiteral("プラグイン"), QStringLiteral("ウインドウ"), QStringLiteral("ヘルプ")},
       {QStringLiteral("別名で保存…"), QStringLiteral("取り消す"), QStringLiteral("サイドバーを隠す"),
        QStringLiteral("太字"), QStringLiteral("プラグインを管理…"), QStringLiteral("しまう"),
        QStringLiteral("%1 について").arg(DefaultFolder::appName())},
       QStringLiteral("^[0-9,]+ 語$"),
       QStringLiteral("フォルダ内を検索")},
      QStringLiteral("interface-japanese.png"));
}

TEST_F(ChineseInterfaceWindowTest, MenusBadgeAndSearchFieldReadInSimplifiedChinese) {
  expectShownIn(
      {AppLanguage::chinese,
       {QStringLiteral("文件"), QStringLiteral("编辑"), QStringLiteral("显示"), QStringLiteral("格式"),
        QStringLiteral("插件"), QStringLiteral("窗口"), QStringLiteral("帮助")},
       {QStringLiteral("存储为…"), QStringLiteral("撤销"), QStringLiteral("隐藏边栏"), QStringLiteral("粗体"),
        QStringLiteral("管理插件…"), QStringLiteral("最小化"), QStringLiteral("关于 %1").arg(DefaultFolder::appName())},
       QStringLiteral("^[0-9,]+ 字$"),
       QStringLiteral("在文件夹中搜索")},
      QStringLiteral("interface-chinese.png"));
}

}  // namespace
}  // namespace nv::testing
