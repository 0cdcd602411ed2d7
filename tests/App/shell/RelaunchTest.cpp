// SPDX-License-Identifier: GPL-3.0-or-later
// The relaunch: a real program that relaunches itself comes back as a new
// process with the same arguments (none of them read by the shell) and
// folder, only after the first one is gone; a request rides on the quit and
// is cleared when the quit is cancelled or answered "no" later.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "App/shell/Relaunch.h"
#include "tests/support/EventLoopWait.h"

namespace nv {
namespace {

struct RecordedLaunch {
  QString program;
  QStringList arguments;
  QString workingDirectory;
};

class RelaunchRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char program[] = "norvel";
    char argument[] = "a b";
    char* arguments[] = {program, argument, nullptr};
    noteLaunchCommand(2, arguments);
    setRelaunchLauncher({[this](const QString& program, const QStringList& arguments, const QString& folder) {
      launches.push_back({program, arguments, folder});
      return true;
    }});
    setRelaunchQuit({[this](std::function<void(bool)> ended) {
      ++quits;
      pendingQuit = std::move(ended);
    }});
  }
  void TearDown() override {
    setRelaunchLauncher({});
    setRelaunchQuit({});
  }
  // The quit under way ends.
  void endQuit(bool terminating) {
    ASSERT_TRUE(pendingQuit);
    std::exchange(pendingQuit, {})(terminating);
    if (terminating) relaunchIfRequested();
  }

  std::vector<RecordedLaunch> launches;
  std::function<void(bool)> pendingQuit;
  int quits = 0;
};

TEST_F(RelaunchRequestTest, AQuitThatEndsRelaunchesOnceAndOneThatIsCancelledOrRefusedClearsTheRequest) {
  // A quit the user asked for in the ordinary way starts nothing.
  relaunchIfRequested();
  EXPECT_TRUE(launches.empty());

  // Cancelled at once, or answered "later" and then "no": cleared, and a
  // later ordinary quit starts no shell.
  for (int refusal = 0; refusal < 2; ++refusal) {
    requestRelaunch();
    EXPECT_TRUE(relaunchRequested());
    if (refusal == 1) testwait::turn();  // the answer comes on a later turn
    endQuit(false);
    EXPECT_FALSE(relaunchRequested());
    relaunchIfRequested();
    EXPECT_TRUE(launches.empty());
  }
  EXPECT_EQ(quits, 2);

  // "Later", then "yes": the shell starts once.
  requestRelaunch();
  testwait::turn();
  endQuit(true);
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].program, QStringLiteral("/bin/sh"));
  const LaunchCommand& command = launchCommand();
  EXPECT_EQ(command.arguments, QStringList{"a b"});
  EXPECT_EQ(launches[0].arguments, relaunchShellArguments(QCoreApplication::applicationPid(), command));
  EXPECT_EQ(launches[0].workingDirectory, command.workingDirectory);
  relaunchIfRequested();
  EXPECT_EQ(launches.size(), 1u);
}

TEST(RelaunchTest, TheRelaunchedProgramStartsAfterTheFirstEndedWithItsArgumentsAndFolderUnchanged) {
  QTemporaryDir work;
  QTemporaryDir record;
  ASSERT_TRUE(work.isValid() && record.isValid());
  // Started by a relative path, as from a shell in that folder.
  ASSERT_TRUE(QFile::link(QStringLiteral(NORVEL_LAUNCH_PROBE), work.filePath(QStringLiteral("probe"))));
  const QStringList arguments{QStringLiteral("a"), QStringLiteral("b c"), QStringLiteral("-x"),
                              QStringLiteral("$(touch injected)"), QStringLiteral(R"(it's "quoted"; `ls`)")};
  QProcess first;
  first.setWorkingDirectory(work.path());
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("NORVEL_PROBE_MODE"), QStringLiteral("relaunch"));
  environment.insert(QStringLiteral("NORVEL_PROBE_RECORD"), record.path());
  environment.remove(QStringLiteral("APPIMAGE"));
  first.setProcessEnvironment(environment);
  first.start(QStringLiteral("./probe"), arguments);
  ASSERT_TRUE(first.waitForStarted(10000)) << first.errorString().toStdString();
  ASSERT_TRUE(first.waitForFinished(20000));
  EXPECT_EQ(first.exitCode(), 0);
  QFile second(record.filePath(QStringLiteral("second")));
  ASSERT_TRUE(testwait::until([&] { return second.exists() && second.size() > 0; }, 20000));
  testwait::run(100);
  ASSERT_TRUE(second.open(QIODevice::ReadOnly));
  const QJsonObject recorded = QJsonDocument::fromJson(second.readAll()).object();
  QFile firstFile(record.filePath(QStringLiteral("first")));
  ASSERT_TRUE(firstFile.open(QIODevice::ReadOnly));
  EXPECT_NE(recorded.value(QStringLiteral("pid")).toInteger(), firstFile.readAll().toLongLong());
  QStringList relaunchedWith;
  for (const QJsonValue& argument : recorded.value(QStringLiteral("arguments")).toArray())
    relaunchedWith.append(argument.toString());
  EXPECT_EQ(relaunchedWith, arguments);
  EXPECT_EQ(QDir(recorded.value(QStringLiteral("directory")).toString()).canonicalPath(),
            QDir(work.path()).canonicalPath());
  EXPECT_FALSE(recorded.value(QStringLiteral("firstAlive")).toBool()) << "began while the first still ran";
  EXPECT_FALSE(QFile::exists(work.filePath(QStringLiteral("injected"))));
}

}  // namespace
}  // namespace nv
