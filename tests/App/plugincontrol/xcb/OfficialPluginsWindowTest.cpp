// SPDX-License-Identifier: GPL-3.0-or-later
// The official Quick Templates and Chinese Typography in the norvel program
// on a real X server: each one's item of the Plugins menu chosen with the
// keyboard, its form submitted with Return and its change applied with
// Return in the review alert; the note on disk then holds the change. Quick
// Templates is not installed first: its item offers the shipped package,
// installed on Return in the confirmation, and then runs. Chinese Typography
// is installed as the built package before the start, beside a user plugin
// named as Quick Templates' menu item. Quick Templates runs
// in a Simplified Chinese session, so its form offers that language first.
// Screenshots show the menu, the confirmation, the form and the review alert.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <vector>

#include "Editor/plugins/PluginPackage.h"
#include "Editor/plugins/PluginStore.h"
#include "Platform/runtime/ApplicationIdentifier.h"
#include "tests/App/NoteFolderWindow.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScriptPackageFolder.h"

namespace nv {
namespace {

class OfficialPluginsWindowTest : public testing::NoteFolderWindowTest {
 protected:
  // Starts the program in `language` on the note holding `text`, with the
  // built package at `package` installed (none: nothing installed) and
  // `others` beside it, the caret at the note's end.
  void open(const char* package, const QByteArray& text, const QByteArray& language,
            const std::vector<PluginPackage>& others = {}) {
    ASSERT_TRUE(testing::noteFolderWrite(note(), text));
    const QString home = freshHome();
    const QString store =
        home + QStringLiteral("/.local/share/") + platform::applicationIdentifier() + QStringLiteral("/Plugins");
    ASSERT_TRUE(QDir().mkpath(store));
    PluginStore installed(QUrl::fromLocalFile(store));
    if (package) installed.install(PluginPackage::load(QUrl::fromLocalFile(QString::fromUtf8(package))), false);
    for (const PluginPackage& other : others) installed.install(other, false);
    environment.set("LANGUAGE", language);
    openWorkspace(home);
  }

  // Plugins is the fifth menu of the bar; the plugin is its item at
  // `position` (1: the first). The screenshot `name`-menu shows the menu.
  void chooseThePlugin(const QString& name, int position = 1) {
    QStringList keys{"alt", "Right", "Right", "Right", "Right"};
    for (int down = 0; down < position; ++down) keys.append(QStringLiteral("Down"));
    for (const QString& key : keys) {
      ASSERT_TRUE(norvel_->key(key)) << key.toStdString();
      ASSERT_TRUE(norvel_->waitForInput());
    }
    testing::noteFolderScreenshot(name + QStringLiteral("-menu"));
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
  open(nullptr, "# Notes\n\nA first paragraph.\n", "zh_CN");
  // Nothing installed: Check Markdown…, Insert Template…, Chinese Typography….
  chooseThePlugin(QStringLiteral("quick-templates"), 2);
  ASSERT_TRUE(settled());
  testing::noteFolderScreenshot(QStringLiteral("quick-templates-install"));
  ASSERT_TRUE(testing::RunningNorvel::xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
  submitAndApply(QStringLiteral("quick-templates"));
  const QByteArray expected =
      "# Notes\n\nA first paragraph.\n\n"
      "# 会议记录\n\n- 日期：\n- 参会人员：\n\n## 议程\n\n1. 议题\n\n## 讨论内容\n\n## 决定事项\n\n"
      "## 待办事项\n\n- [ ] 负责人、事项、截止日期\n";
  EXPECT_TRUE(noteBecomes(expected)) << testing::noteFolderRead(note()).toStdString();
}

TEST_F(OfficialPluginsWindowTest, ChineseTypographyFixesSpacingAndPunctuationButNotCode) {
  // A user plugin named as the offered Quick Templates: the menu shows it
  // with its id (the menu screenshot), after the official plugin it sorts
  // behind.
  QTemporaryDir packages;
  const PluginPackage twin = testing::writeScriptPackage(
      packages.filePath(QStringLiteral("twin.norvelplug")),
      R"({"format":1,"api":1,"id":"org.example.twin","version":"1.0.0","name":"Insert Template…",)"
      R"("scope":"selection"})",
      "function run(s){ return {kind: \"noop\"}; }\n");
  open(NORVEL_CHINESE_TYPOGRAPHY_PACKAGE, "# 笔记\n\n我用Markdown写作,很方便.\n\n运行`git log中a`命令3次\n", "en",
       {twin});
  chooseThePlugin(QStringLiteral("chinese-typography"));
  submitAndApply(QStringLiteral("chinese-typography"));
  EXPECT_TRUE(noteBecomes("# 笔记\n\n我用 Markdown 写作，很方便。\n\n运行`git log中a`命令 3 次\n"))
      << testing::noteFolderRead(note()).toStdString();
}

}  // namespace
}  // namespace nv
