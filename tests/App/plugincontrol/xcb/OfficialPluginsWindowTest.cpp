// SPDX-License-Identifier: GPL-3.0-or-later
// The official Quick Templates and Chinese Typography in the norvel program
// on a real X server: installed as the built packages, each one's item of
// the Plugins menu chosen with the keyboard, its form submitted with Return
// and its change applied with Return in the review alert; the note on disk
// then holds the change. Quick Templates runs in a Simplified Chinese
// session, so its form offers that language first. Screenshots show the
// form and the review alert.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QUrl>

#include "Editor/plugins/PluginPackage.h"
#include "Editor/plugins/PluginStore.h"
#include "Platform/runtime/ApplicationIdentifier.h"
#include "tests/App/NoteFolderWindow.h"
#include "tests/support/ScopedEnvironment.h"

namespace nv {
namespace {

class OfficialPluginsWindowTest : public testing::NoteFolderWindowTest {
 protected:
  // Starts the program in `language` on the note holding `text`, with the
  // built package at `package` installed, the caret at the note's end.
  void open(const char* package, const QByteArray& text, const QByteArray& language) {
    ASSERT_TRUE(testing::noteFolderWrite(note(), text));
    const QString home = freshHome();
    const QString store =
        home + QStringLiteral("/.local/share/") + platform::applicationIdentifier() + QStringLiteral("/Plugins");
    ASSERT_TRUE(QDir().mkpath(store));
    PluginStore(QUrl::fromLocalFile(store))
        .install(PluginPackage::load(QUrl::fromLocalFile(QString::fromUtf8(package))), false);
    environment.set("LANGUAGE", language);
    openWorkspace(home);
  }

  // Plugins is the fifth menu of the bar; its first item is the one plugin.
  void chooseThePlugin() {
    for (const char* key : {"alt", "Right", "Right", "Right", "Right", "Down"}) {
      ASSERT_TRUE(norvel_->key(QLatin1String(key))) << key;
      ASSERT_TRUE(norvel_->waitForInput());
    }
    testing::noteFolderScreenshot(QStringLiteral("official-plugin-menu"));
    ASSERT_TRUE(norvel_->key(QStringLiteral("Return")));
  }

  // Every thread of the program and of its children (the plugin runner of
  // a run) asleep through `quietMs` in a row: the program has done all it
  // was going to, the runner's run included.
  bool settled(int quietMs = 500) const {
    QProcess getPid;
    getPid.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowpid"), norvel_->window()});
    if (!getPid.waitForFinished(10000)) return false;
    const QString program = QString::fromLatin1(getPid.readAllStandardOutput()).trimmed();
    // "pid (name) S ppid …": the state and the parent follow the name.
    const auto fields = [](const QString& statFile) {
      QFile stat(statFile);
      const QByteArray line = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
      return QString::fromLatin1(line.mid(line.lastIndexOf(')') + 2)).split(u' ');
    };
    const auto asleep = [&] {
      QStringList processes{program};
      for (const QString& id : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (fields(QStringLiteral("/proc/%1/stat").arg(id)).value(1) == program) processes.append(id);
      }
      for (const QString& process : processes) {
        const QString tasks = QStringLiteral("/proc/%1/task").arg(process);
        for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
          const QString state = fields(tasks + u'/' + task + QStringLiteral("/stat")).value(0);
          if (state != u"S" && state != u"I") return false;
        }
      }
      return true;
    };
    QElapsedTimer quiet;
    quiet.start();
    return testwait::until(
        [&] {
          if (!asleep()) quiet.restart();
          return quiet.elapsed() >= quietMs;
        },
        60000);
  }

  // Return in the form, then in the review alert once it shows: keys to
  // the focused sheet, not to the document window behind it.
  void submitAndApply(const QString& name) {
    ASSERT_TRUE(settled());
    testing::noteFolderScreenshot(name + QStringLiteral("-form"));
    ASSERT_TRUE(testing::RunningNorvel::xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    ASSERT_TRUE(settled());
    testing::noteFolderScreenshot(name + QStringLiteral("-review"));
    ASSERT_TRUE(testing::RunningNorvel::xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    ASSERT_TRUE(norvel_->waitForInput());
    ASSERT_TRUE(norvel_->key(QStringLiteral("ctrl+s")));
  }

  bool noteBecomes(const QByteArray& expected) {
    return testwait::until([&] { return testing::noteFolderRead(note()) == expected; }, 30000);
  }

  testing::ScopedEnvironment environment;
};

TEST_F(OfficialPluginsWindowTest, InsertTemplateAddsTheChineseMeetingNotesAtTheCaret) {
  open(NORVEL_QUICK_TEMPLATES_PACKAGE, "# Notes\n\nA first paragraph.\n", "zh_CN");
  chooseThePlugin();
  submitAndApply(QStringLiteral("quick-templates"));
  const QByteArray expected =
      "# Notes\n\nA first paragraph.\n\n"
      "# 会议记录\n\n- 日期：\n- 参会人员：\n\n## 议程\n\n1. 议题\n\n## 讨论内容\n\n## 决定事项\n\n"
      "## 待办事项\n\n- [ ] 负责人、事项、截止日期\n";
  EXPECT_TRUE(noteBecomes(expected)) << testing::noteFolderRead(note()).toStdString();
}

TEST_F(OfficialPluginsWindowTest, ChineseTypographyFixesSpacingAndPunctuationButNotCode) {
  open(NORVEL_CHINESE_TYPOGRAPHY_PACKAGE, "# 笔记\n\n我用Markdown写作,很方便.\n\n运行`git log中a`命令3次\n", "en");
  chooseThePlugin();
  submitAndApply(QStringLiteral("chinese-typography"));
  EXPECT_TRUE(noteBecomes("# 笔记\n\n我用 Markdown 写作，很方便。\n\n运行`git log中a`命令 3 次\n"))
      << testing::noteFolderRead(note()).toStdString();
}

}  // namespace
}  // namespace nv
