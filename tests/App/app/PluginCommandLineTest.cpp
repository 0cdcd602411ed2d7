// The executable as the plugin authors' tool: started as a child process
// without a display and with empty home and XDG folders, it prints one JSON
// report and a line feed, exits with the report's status and leaves every
// folder as it found it.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace nv::testing {
namespace {

struct ToolRun {
  int exitCode = -1;
  QByteArray out;
};

class PluginCommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    for (const char* name : {"home", "config", "data", "state", "cache", "runtime", "work"}) {
      ASSERT_TRUE(QDir(root_.path()).mkdir(QLatin1String(name)));
    }
  }

  QString folder(const char* name) const { return root_.filePath(QLatin1String(name)); }

  ToolRun runTool(const QStringList& arguments) const {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
      environment.remove(QLatin1String(variable));
    }
    for (const auto& [variable, name] :
         {std::pair{"HOME", "home"}, std::pair{"XDG_CONFIG_HOME", "config"}, std::pair{"XDG_DATA_HOME", "data"},
          std::pair{"XDG_STATE_HOME", "state"}, std::pair{"XDG_CACHE_HOME", "cache"},
          std::pair{"XDG_RUNTIME_DIR", "runtime"}}) {
      environment.insert(QLatin1String(variable), folder(name));
    }
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder("work"));
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QStringLiteral(NORVEL_EXECUTABLE), QStringList{QStringLiteral("plugin")} + arguments);
    EXPECT_TRUE(process.waitForFinished(120000)) << process.errorString().toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), process.readAllStandardOutput()};
  }

  // One JSON object and one line feed, nothing else.
  static QJsonObject report(const ToolRun& run) {
    EXPECT_TRUE(run.out.endsWith('\n')) << run.out.toStdString();
    EXPECT_EQ(run.out.count('\n'), 1) << run.out.toStdString();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out.chopped(run.out.isEmpty() ? 0 : 1), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
    return document.object();
  }

  bool isEmpty(const char* name) const {
    return QDir(folder(name))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
        .isEmpty();
  }

  QTemporaryDir root_;
};

TEST_F(PluginCommandLineTest, ScaffoldsValidatesAndTestsWithoutADisplayOrStoredState) {
  const QString plugin = folder("work") + QStringLiteral("/sample");
  const ToolRun scaffold =
      runTool({QStringLiteral("scaffold"), plugin, QStringLiteral("--id"), QStringLiteral("dev.example.sample")});
  EXPECT_EQ(scaffold.exitCode, 0) << scaffold.out.toStdString();
  report(scaffold);

  const ToolRun validate = runTool({QStringLiteral("validate"), plugin});
  EXPECT_EQ(validate.exitCode, 0) << validate.out.toStdString();
  report(validate);

  // Without a plugin runtime nothing can run the cases.
  const ToolRun test = runTool({QStringLiteral("test"), plugin});
  EXPECT_EQ(test.exitCode, 3);
  EXPECT_TRUE(test.out.contains("runner-unavailable")) << test.out.toStdString();
  report(test);

  for (const char* name : {"config", "data", "state", "cache", "runtime", "home"}) {
    EXPECT_TRUE(isEmpty(name)) << name << " holds " << QDir(folder(name)).entryList().join(u' ').toStdString();
  }
}

TEST_F(PluginCommandLineTest, PluginAloneAnswersTheUsageReport) {
  const ToolRun run = runTool({});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(run.out.contains("usage")) << run.out.toStdString();
  report(run);
}

}  // namespace
}  // namespace nv::testing
