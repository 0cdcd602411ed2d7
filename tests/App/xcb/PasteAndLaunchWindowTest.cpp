// SPDX-License-Identifier: GPL-3.0-or-later
// The norvel program as a user starts and drives it: a long HTML paste of
// paragraphs inside quotes nested hundreds deep, with two letters typed the
// moment after Ctrl+V, reaches the note on disk whole, its paragraphs apart
// and the letters after it; a path that is not there is told in an alert
// and the usual window follows, with no process left hidden.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "tests/App/RunningNorvel.h"

namespace nv {
namespace {

using testing::RunningNorvel;

QByteArray pasteWindowBytes(const QString& file) {
  QFile in(file);
  return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

class PasteAndLaunchWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    program = RunningNorvel::program();
    if (!program) GTEST_SKIP() << "the norvel program is not built in this tree";
    if (!RunningNorvel::hasXdotool()) GTEST_SKIP() << "needs xdotool";
    ASSERT_TRUE(home.isValid());
  }

  std::optional<QString> program;
  QTemporaryDir home;
};

TEST_F(PasteAndLaunchWindowTest, ANestedHTMLPasteWithLettersTypedAtOnceLandsWhole) {
  if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty()) GTEST_SKIP() << "needs xclip";
  const int paragraphs = 3525;
  QByteArray html = "<html><body>" + QByteArray("<blockquote>").repeated(511);
  for (int i = 0; i < paragraphs; ++i) html += "<p>paragraph " + QByteArray::number(i) + " of the pasted words</p>\n";
  html += QByteArray("</blockquote>").repeated(511) + "</body></html>";
  // Another program holds the clipboard, as a browser would.
  QProcess clipboard;
  clipboard.start(QStringLiteral("xclip"),
                  {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                   QStringLiteral("-t"), QStringLiteral("text/html")});
  ASSERT_TRUE(clipboard.waitForStarted(5000));
  clipboard.write(html);
  clipboard.closeWriteChannel();

  const QString note = QDir(home.path()).filePath(QStringLiteral("Pasted.md"));
  QFile out(note);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write("start\n");
  out.close();
  const QString userHome = QDir(home.path()).filePath(QStringLiteral("home"));
  QDir().mkpath(userHome);
  RunningNorvel norvel(*program, userHome);
  ASSERT_TRUE(norvel.start({note}));
  ASSERT_TRUE(norvel.waitForWindow(QStringLiteral("Pasted")));
  ASSERT_TRUE(norvel.waitForInput());
  ASSERT_TRUE(norvel.key(QStringLiteral("ctrl+End")));
  ASSERT_TRUE(norvel.key(QStringLiteral("ctrl+v")));
  ASSERT_TRUE(norvel.type(QStringLiteral("zq")));

  QByteArray saved;
  ASSERT_TRUE(testwait::until(
      [&] {
        saved = pasteWindowBytes(note);
        return saved.contains("zq");
      },
      30000))
      << saved.right(200).toStdString();
  EXPECT_TRUE(saved.startsWith("start\n")) << saved.left(100).toStdString();
  EXPECT_EQ(saved.count("paragraph "), paragraphs);
  // Each paragraph a line of its own, the letters right after the last.
  const qsizetype last = saved.lastIndexOf("paragraph " + QByteArray::number(paragraphs - 1) + " of the pasted words");
  ASSERT_GE(last, 0);
  EXPECT_EQ(saved.indexOf("zq"), last + qsizetype(strlen("paragraph 3524 of the pasted words")));
  EXPECT_EQ(saved.count("of the pasted words\n"), paragraphs - 1);
  clipboard.kill();
  clipboard.waitForFinished();
}

TEST_F(PasteAndLaunchWindowTest, AMissingPathIsToldAndTheUsualWindowFollows) {
  const QString userHome = QDir(home.path()).filePath(QStringLiteral("home"));
  QDir().mkpath(userHome);
  RunningNorvel norvel(*program, userHome);
  ASSERT_TRUE(norvel.start({QDir(home.path()).filePath(QStringLiteral("no/such/folder"))}));
  // The alert first, naming what could not be opened.
  ASSERT_TRUE(norvel.waitForWindow(QString(), 60000));
  ASSERT_TRUE(testwait::until([&] { return norvel.visibleWindows() >= 1; }, 30000));
  ASSERT_TRUE(norvel.key(QStringLiteral("Return")));
  // Then the window of the default folder on its welcome note, the process
  // still running.
  ASSERT_TRUE(norvel.waitForWindow(QStringLiteral("Welcome"), 60000));
  EXPECT_TRUE(norvel.isRunning());
}

}  // namespace
}  // namespace nv
