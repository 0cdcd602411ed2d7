// SPDX-License-Identifier: GPL-3.0-or-later
// The executable as the plugin authors' tool: started as a child process
// without a display and with empty home and XDG folders, it prints one JSON
// report and a line feed, exits with the report's status and leaves every
// folder as it found it. Test cases run in the runner the application finds
// beside itself; a copy of the executable without one says so.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <vector>

#include "App/plugincontrol/PluginRunnerEnvironment.h"

namespace nv::testing {
namespace {

// Runs the executable's `plugin` command as a child process and checks its exit code and standard
// output. Tests put what they need in the work folder below the fixture's temporary root and call
// runTool; where JSON is expected, the resulting ToolRun goes through report, which checks the
// framing and returns the parsed object. Runs within one test share that work folder, so a
// scaffold must come before the validate or test that reads its plugin. The other folders stand in
// for the user's own and are checked for leftovers.
struct ToolRun {
  int exitCode = -1;
  QByteArray out;
};

class PluginCommandLineTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so each starts with empty folders. They must
  // exist before runTool, which hands them to the child by path. A fatal failure here keeps the
  // test body from running.
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    for (const char* name : {"home", "config", "data", "state", "cache", "runtime", "work"}) {
      ASSERT_TRUE(QDir(root_.path()).mkdir(QLatin1String(name)));
    }
  }

  QString folder(const char* name) const { return root_.filePath(QLatin1String(name)); }

  // Puts `plugin` before the arguments, so {"validate", p} runs `norvel plugin validate p`. The
  // default executable is the path the build passes in as a macro; another path runs a copy.
  ToolRun runTool(const QStringList& arguments, const QString& executable = QStringLiteral(NORVEL_EXECUTABLE)) const {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // An inherited QT_QPA_PLATFORM, such as offscreen, would hide that a command needs a display,
    // so it goes along with the display variables.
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
    // Merged channels would mix warnings from standard error into `out` and break the one-line
    // check in report.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(executable, QStringList{QStringLiteral("plugin")} + arguments);
    // False both when the program could not start and when two minutes run out; errorString tells
    // which. The checks are EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(process.waitForFinished(120000)) << process.errorString().toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), process.readAllStandardOutput()};
  }

  // One JSON object and one line feed, nothing else.
  static QJsonObject report(const ToolRun& run) {
    EXPECT_TRUE(run.out.endsWith('\n')) << run.out.toStdString();
    EXPECT_EQ(run.out.count('\n'), 1) << run.out.toStdString();
    QJsonParseError error;
    // Drops the final line feed before parsing: "{}\n" becomes "{}". Empty output is left as it
    // is, since chopped must not be asked for more bytes than there are.
    const QJsonDocument document = QJsonDocument::fromJson(run.out.chopped(run.out.isEmpty() ? 0 : 1), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
    // After a parse error this is an empty object, so a caller's lookups give undefined values and
    // its own checks fail without a crash.
    return document.object();
  }

  // An empty path from the application's own lookup means no runner. Tests that need cases to run
  // skip themselves on it.
  static bool runnerIsBuilt() {
    return !PluginRunnerEnvironment::runnerPathBeside(QFileInfo(QStringLiteral(NORVEL_EXECUTABLE)).path()).isEmpty();
  }

  // Hidden and system entries count too, since a settings file is often a dotfile that a plain
  // listing would leave out.
  bool isEmpty(const char* name) const {
    return QDir(folder(name))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
        .isEmpty();
  }

  QTemporaryDir root_;
};

TEST_F(PluginCommandLineTest, ScaffoldsValidatesAndTestsWithoutADisplayOrStoredState) {
  const QString plugin = folder("work") + QStringLiteral("/sample");
  // The plugin's folder does not exist yet, but its parent does, which scaffold requires.
  const ToolRun scaffold =
      runTool({QStringLiteral("scaffold"), plugin, QStringLiteral("--id"), QStringLiteral("dev.example.sample")});
  EXPECT_EQ(scaffold.exitCode, 0) << scaffold.out.toStdString();
  report(scaffold);

  const ToolRun validate = runTool({QStringLiteral("validate"), plugin});
  EXPECT_EQ(validate.exitCode, 0) << validate.out.toStdString();
  report(validate);

  // A copy of the executable with no runner beside it cannot run the cases.
  const QString bin = folder("work") + QStringLiteral("/bin");
  ASSERT_TRUE(QDir().mkpath(bin));
  // A real copy, not a link: a link could lead back to the build's folder, where a runner may lie.
  ASSERT_TRUE(QFile::copy(QStringLiteral(NORVEL_EXECUTABLE), bin + QStringLiteral("/norvel")));
  // The build's programs find their libraries one folder up from themselves.
  const QDir libraries(QFileInfo(QStringLiteral(NORVEL_EXECUTABLE)).absolutePath() + QStringLiteral("/.."));
  // Repeats the build's layout for the copy: the program is in work/bin, so the libraries are
  // linked in work, one folder up.
  for (const QString& library : libraries.entryList({QStringLiteral("lib*.so")}, QDir::Files)) {
    ASSERT_TRUE(QFile::link(libraries.filePath(library), folder("work") + u'/' + library));
  }
  const ToolRun test = runTool({QStringLiteral("test"), plugin}, bin + QStringLiteral("/norvel"));
  // The same plugin has just passed validation, so the failure comes from the absent runner and
  // not from the plugin.
  EXPECT_EQ(test.exitCode, 3);
  const QJsonArray diagnostics = report(test).value(QStringLiteral("diagnostics")).toArray();
  ASSERT_FALSE(diagnostics.isEmpty()) << test.out.toStdString();
  EXPECT_EQ(diagnostics.at(0).toObject().value(QStringLiteral("code")).toString(),
            QStringLiteral("runner-unavailable"));

  // Leaves out work, which holds the plugin, the copy and the links.
  for (const char* name : {"config", "data", "state", "cache", "runtime", "home"}) {
    EXPECT_TRUE(isEmpty(name)) << name << " holds " << QDir(folder(name)).entryList().join(u' ').toStdString();
  }
}

// A new plugin's folder whose parent cannot take it: the report names what
// is wrong with the parent, and nothing is made; beside an existing parent
// given by its absolute path the plugin is made.
TEST_F(PluginCommandLineTest, ScaffoldNamesWhatIsWrongWithTheParentFolder) {
  const QString work = folder("work");
  QFile file(work + QStringLiteral("/file"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  ASSERT_TRUE(QDir().mkpath(work + QStringLiteral("/real")));
  ASSERT_TRUE(QFile::link(work + QStringLiteral("/real"), work + QStringLiteral("/link")));
  struct Case {
    QString output;
    QString message;
  };
  // The message names the direct parent: for /missing/deeper/new it is /missing/deeper, not
  // /missing, the first folder that is absent. The link leads to a real folder and is still
  // refused.
  const std::vector<Case> cases = {
      {work + QStringLiteral("/missing/new"),
       QStringLiteral("The folder ") + work + QStringLiteral("/missing for the new plugin does not exist.")},
      {work + QStringLiteral("/missing/deeper/new"),
       QStringLiteral("The folder ") + work + QStringLiteral("/missing/deeper for the new plugin does not exist.")},
      {work + QStringLiteral("/file/new"),
       QStringLiteral("The path ") + work + QStringLiteral("/file is not a folder.")},
      {work + QStringLiteral("/link/new"), QStringLiteral("Cannot open directory without following a symbolic link.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output.toStdString());
    const ToolRun run = runTool({QStringLiteral("scaffold"), c.output});
    EXPECT_EQ(run.exitCode, 3) << run.out.toStdString();
    const QJsonArray diagnostics = report(run).value(QStringLiteral("diagnostics")).toArray();
    ASSERT_EQ(diagnostics.size(), 1) << run.out.toStdString();
    EXPECT_EQ(diagnostics.at(0).toObject().value(QStringLiteral("code")).toString(), QStringLiteral("io-failure"));
    EXPECT_EQ(diagnostics.at(0).toObject().value(QStringLiteral("message")).toString(), c.message);
  }
  // With /missing absent, /missing/deeper cannot have been made either; an empty real folder shows
  // that nothing was written through the link.
  EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("/missing")));
  EXPECT_TRUE(QDir(work + QStringLiteral("/real")).isEmpty());

  // The folder refused through its link is accepted by its own path.
  const QString made = work + QStringLiteral("/real/new");
  const ToolRun run = runTool({QStringLiteral("scaffold"), made});
  EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
  EXPECT_TRUE(QFileInfo(made + QStringLiteral("/manifest.json")).isFile());
}

TEST_F(PluginCommandLineTest, EveryTemplatePassesItsCasesInTheRunner) {
  if (!runnerIsBuilt()) GTEST_SKIP() << "the plugin runner is not built beside norvel";
  // The position in this list names the plugin's folder: the last entry, `--api 4`, becomes set4,
  // whose examples are run after the loop. Adding or moving entries must keep that in step.
  const QList<QStringList> sets = {{},
                                   {QStringLiteral("--scope"), QStringLiteral("document")},
                                   {QStringLiteral("--api"), QStringLiteral("2")},
                                   {QStringLiteral("--api"), QStringLiteral("3")},
                                   {QStringLiteral("--api"), QStringLiteral("4")}};
  for (qsizetype i = 0; i < sets.size(); ++i) {
    SCOPED_TRACE(sets[i].join(u' ').toStdString());
    const QString plugin = folder("work") + QStringLiteral("/set%1").arg(i);
    ASSERT_EQ(runTool(QStringList{QStringLiteral("scaffold"), plugin} + sets[i]).exitCode, 0);
    const ToolRun test = runTool({QStringLiteral("test"), plugin});
    EXPECT_EQ(test.exitCode, 0) << test.out.toStdString();
    const QJsonObject result = report(test);
    EXPECT_TRUE(result.value(QStringLiteral("ok")).toBool()) << test.out.toStdString();
    // A run that found no cases must not count as a pass.
    EXPECT_GE(result.value(QStringLiteral("cases")).toInt(), 1) << test.out.toStdString();
  }
  // The guide's examples: every case of the examples plugin passes.
  const ToolRun examples = runTool({QStringLiteral("test"), folder("work") + QStringLiteral("/set4/examples")});
  EXPECT_EQ(examples.exitCode, 0) << examples.out.toStdString();
  // An exact count, to be changed whenever the examples plugin gains or loses a case.
  EXPECT_EQ(report(examples).value(QStringLiteral("cases")).toInt(), 14) << examples.out.toStdString();
  for (const char* name : {"config", "data", "state", "cache", "home"}) {
    EXPECT_TRUE(isEmpty(name)) << name << " holds " << QDir(folder(name)).entryList().join(u' ').toStdString();
  }
}

TEST_F(PluginCommandLineTest, ACommandThatNeverEndsFailsItsCaseWithTheTimeout) {
  if (!runnerIsBuilt()) GTEST_SKIP() << "the plugin runner is not built beside norvel";
  const QString plugin = folder("work") + QStringLiteral("/endless");
  // Scaffold supplies the cases; only command.js is replaced, so those cases run against the
  // endless loop.
  ASSERT_EQ(runTool({QStringLiteral("scaffold"), plugin}).exitCode, 0);
  QFile command(plugin + QStringLiteral("/command.js"));
  ASSERT_TRUE(command.open(QIODevice::WriteOnly | QIODevice::Truncate));
  command.write("function run(snapshot) { while (true) {} }\n");
  command.close();

  const ToolRun test = runTool({QStringLiteral("test"), plugin});
  EXPECT_NE(test.exitCode, 0);
  const QJsonObject result = report(test);
  EXPECT_FALSE(result.value(QStringLiteral("ok")).toBool());
  const QJsonArray diagnostics = result.value(QStringLiteral("diagnostics")).toArray();
  // Without this, the loop below would pass on an empty list.
  ASSERT_FALSE(diagnostics.isEmpty()) << test.out.toStdString();
  for (const QJsonValue& diagnostic : diagnostics) {
    EXPECT_EQ(diagnostic.toObject().value(QStringLiteral("code")).toString(), QStringLiteral("timeout"));
    EXPECT_EQ(diagnostic.toObject().value(QStringLiteral("message")).toString(),
              QStringLiteral("Restricted runtime failed this case."));
  }
}

TEST_F(PluginCommandLineTest, HelpIsPlainTextNamingTheRunningProgram) {
  for (const QStringList& arguments :
       {QStringList{QStringLiteral("--help")}, QStringList{QStringLiteral("test"), QStringLiteral("--help")}}) {
    SCOPED_TRACE(arguments.join(u' ').toStdString());
    const ToolRun run = runTool(arguments);
    EXPECT_EQ(run.exitCode, 0);
    // The path is canonical, so links in the build's path are resolved before comparing.
    EXPECT_TRUE(run.out.startsWith(
        "Usage: " + QFileInfo(QStringLiteral(NORVEL_EXECUTABLE)).canonicalFilePath().toUtf8() + " plugin "))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.endsWith("\n"));
    EXPECT_FALSE(run.out.startsWith("{"));
  }
}

TEST_F(PluginCommandLineTest, PluginAloneAnswersTheUsageReport) {
  // No arguments at all: the child gets just `plugin` and still answers in JSON, with exit code 2
  // where the failures above give 3.
  const ToolRun run = runTool({});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(run.out.contains("usage")) << run.out.toStdString();
  report(run);
}

}  // namespace
}  // namespace nv::testing
