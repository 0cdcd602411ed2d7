// SPDX-License-Identifier: GPL-3.0-or-later
// General > Language > 日本語 (or 简体中文) > Relaunch Now with real clicks
// on an X server: the choice is stored, the quit ends by starting the
// running program again, and that program (this test program started again
// with the same home, as the relaunched application) shows the menu bar's
// titles, an item of each menu, the word-count badge and the sidebar's
// search field in that language. Texts are compared, never pixels; the menu
// titles must also be drawn with real glyphs in the menu bar's font, not
// the missing-glyph box, through the CJK face scripts/setup-deps installs
// (these suites alone see it besides DejaVu; the glyph check is skipped,
// saying so, where it is missing). The launch language is read once per
// process, so each language is a suite of its own (ctest runs each alone),
// and the relaunched half is a disabled suite that only the first half runs.
#include <QApplication>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <iostream>

#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/editorwindow/WordCountBadge.h"
#include "App/find/FolderSearchField.h"
#include "App/settings/AppLanguage.h"
#include "App/settings/GeneralSettings.h"
#include "App/settings/SettingsMenu.h"
#include "App/shell/Relaunch.h"
#include "App/shell/WorkspaceContent.h"
#include "App/shell/WorkspaceDocumentPane.h"
#include "Platform/runtime/Localization.h"
#include "tests/App/app/NorvelApplicationFixture.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/Xdotool.h"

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

// How many glyphs of `text` laid out in `font` no installed face has (glyph
// 0, drawn as the missing-glyph box).
int missingGlyphs(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  int missing = 0;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    const QList<quint32> glyphs = run.glyphIndexes();
    missing += int(std::count(glyphs.cbegin(), glyphs.cend(), 0u));
  }
  return missing;
}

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

  // A real click at a point of the screen.
  static bool clickAt(const QPoint& at) {
    return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                    QStringLiteral("click"), QStringLiteral("1")});
  }
  static QPoint centreOf(const QWidget& widget) { return widget.mapToGlobal(widget.rect().center()); }

  // Chooses `language` in the settings window and presses Relaunch Now; the
  // program the relaunch starts is this test program, in the suite
  // `relaunched`, which must pass.
  void chooseAndRelaunch(AppLanguage language, const QString& relaunched, const QString& shot) {
    start();
    if (applanguage::initial() != AppLanguage::system) {
      GTEST_SKIP() << "this process read its launch language before; the suite runs alone under ctest";
    }
    const auto entry = waitForWorkspace(defaultFolder());
    ASSERT_TRUE(entry) << "no workspace window on " << defaultFolder().toStdString();
    platform::WindowFrame* frame = entry->window->frame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    // The relaunch's command is kept, not run: this process goes on.
    std::optional<QStringList> relaunch;
    setRelaunchLauncher({[&](const QString& program, const QStringList& arguments, const QString&) {
      relaunch = QStringList{program} + arguments;
      return true;
    }});

    ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(frame->winId())}));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+comma")}));
    GeneralSettings* page = nullptr;
    ASSERT_TRUE(testwait::until([&] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        // The page is no QObject class of its own: found by its name.
        auto* found = top->isVisible() ? top->findChild<QWidget*>(QStringLiteral("generalSettings")) : nullptr;
        if (found && found->isVisible()) page = static_cast<GeneralSettings*>(found);
      }
      return page != nullptr;
    })) << "no settings window after Ctrl+,";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page->window()));
    SettingsMenu* menu = page->languageMenu();
    ASSERT_TRUE(menu);
    // The item is clicked from inside the menu's own event loop.
    const QString title = applanguage::menuTitle(language);
    bool itemClicked = false;
    QObject::connect(menu, &SettingsMenu::menuAboutToShow, menu, [&](QMenu* shown) {
      QTimer::singleShot(100, shown, [&, shown] {
        for (QAction* item : shown->actions()) {
          if (item->text() == title) itemClicked = clickAt(shown->mapToGlobal(shown->actionGeometry(item).center()));
        }
      });
    });
    ASSERT_TRUE(clickAt(centreOf(*menu)));
    ASSERT_TRUE(testwait::until([&] { return itemClicked; })) << "no item " << title.toStdString();
    ASSERT_TRUE(testwait::until([&] { return page->relaunchButton() && page->relaunchButton()->isVisible(); }));
    testshot::save(*page->window(), shot);
    ASSERT_TRUE(clickAt(centreOf(*page->relaunchButton())));
    ASSERT_TRUE(testwait::until([&] { return relaunch.has_value(); }, 30000)) << "Relaunch Now did not quit";
    setRelaunchLauncher({});
    // The command starts this very program once this process has ended.
    EXPECT_TRUE(relaunch->contains(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()))
        << relaunch->join(u' ').toStdString();

    // As the relaunch does, the program starts again once this one has ended.
    const QList<platform::SceneWindow*> windows = platform::WindowEnvironment::shared().windows();
    for (platform::SceneWindow* window : windows) window->close();
    for (int turn = 0; turn < 4; ++turn) testwait::turn();
    started.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QProcess again;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(relaunchedVariable), QStringLiteral("1"));
    again.setProcessEnvironment(environment);
    again.setProcessChannelMode(QProcess::MergedChannels);
    again.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_also_run_disabled_tests"),
                                                          QStringLiteral("--gtest_filter=") + relaunched + ".*"});
    ASSERT_TRUE(again.waitForStarted(10000));
    ASSERT_TRUE(testwait::until([&] { return again.state() == QProcess::NotRunning; }, 240000));
    const QString output = QString::fromUtf8(again.readAll());
    EXPECT_EQ(again.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test."))) << output.toStdString();
  }

  // In the relaunched program: the language it started in shows.
  void expectShownIn(const InterfaceTexts& expected, const QString& shot) {
    if (!isRelaunched()) GTEST_SKIP() << "runs as the relaunched program of a test that chose the language";
    NorvelApp& launched = start();
    ASSERT_EQ(applanguage::initial(), expected.language) << "the relaunched program's launch language";
    const auto entry = waitForWorkspace(defaultFolder());
    ASSERT_TRUE(entry) << "no workspace window on " << defaultFolder().toStdString();
    platform::WindowFrame* frame = entry->window->frame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));

    ASSERT_TRUE(testwait::until([&] { return menuTitles(launched, *entry->window) == expected.menuTitles; }))
        << menuTitles(launched, *entry->window).join(u',').toStdString();
    if (!qEnvironmentVariableIsSet("NORVEL_TEST_CJK_FONT")) {
      std::cout << "glyph check skipped: no CJK face (scripts/setup-deps installs fonts-wqy-microhei)\n";
    } else if (QMenuBar* bar = launched.commands().menuBar(frame)) {
      for (const QString& title : expected.menuTitles) {
        EXPECT_EQ(missingGlyphs(title, bar->font()), 0) << "boxes in " << title.toStdString();
      }
      WorkspaceContent* shown = workspaceContent(entry->window);
      ASSERT_TRUE(shown && shown->searchField());
      EXPECT_EQ(missingGlyphs(expected.searchField, shown->searchField()->textField()->font()), 0);
    }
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
class DISABLED_JapaneseRelaunchedWindowTest : public InterfaceLanguageTest {};
class DISABLED_ChineseRelaunchedWindowTest : public InterfaceLanguageTest {};

TEST_F(JapaneseInterfaceWindowTest, RelaunchNowAfterChoosingJapaneseBringsTheInterfaceBackInJapanese) {
  chooseAndRelaunch(AppLanguage::japanese, QStringLiteral("DISABLED_JapaneseRelaunchedWindowTest"),
                    QStringLiteral("settings-relaunch-japanese.png"));
}

TEST_F(ChineseInterfaceWindowTest, RelaunchNowAfterChoosingChineseBringsTheInterfaceBackInSimplifiedChinese) {
  chooseAndRelaunch(AppLanguage::chinese, QStringLiteral("DISABLED_ChineseRelaunchedWindowTest"),
                    QStringLiteral("settings-relaunch-chinese.png"));
}

TEST_F(DISABLED_JapaneseRelaunchedWindowTest, MenusBadgeAndSearchFieldReadInJapanese) {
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

TEST_F(DISABLED_ChineseRelaunchedWindowTest, MenusBadgeAndSearchFieldReadInSimplifiedChinese) {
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
