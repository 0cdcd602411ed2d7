// SPDX-License-Identifier: GPL-3.0-or-later
// The developer tool run on real folders in a temporary directory: the
// command line, every scaffold set end to end, the test loop against a
// scripted executor, and the report's exact form.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <atomic>
#include <functional>
#include <stdexcept>

#include "Editor/plugins/JSONWriter.h"
#include "Editor/plugins/PluginDeveloperTools.h"
#include "Editor/plugins/PluginDiagnostic.h"
#include "Editor/plugins/PluginExecutor.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginManifest.h"
#include "Editor/plugins/PluginPackage.h"
#include "Editor/plugins/PluginScaffoldTemplates.h"
#include "Editor/plugins/ValidatedPluginResult.h"
#include "Platform/runtime/CancellationError.h"
#include "tests/support/TestRunnerExecutor.h"

namespace nv {
using PluginDeveloperTools::TestCase;

namespace {

// A report read back.
struct ToolReport {
  bool ok = false;
  std::vector<PluginDiagnostic> diagnostics;
  // Optional, so a test can tell a member left out of the report from an empty or zero one.
  std::optional<QString> digest;
  std::optional<qint64> cases;
};

// Reads the report with the strict reader, so malformed JSON fails the test too. The members "ok"
// and "diagnostics" must be present, as they are used without a check; digest and cases are copied
// only when the report has them.
ToolReport reportOf(const PluginCLIResponse& response) {
  const JSONValue root = readStrictJSON(response.json, 1 << 20);
  ToolReport report;
  report.ok = root.member(u"ok")->toBool();
  for (const JSONValue& diagnostic : root.member(u"diagnostics")->elements()) {
    report.diagnostics.push_back(PluginDiagnostic::decode(JSONDecoder(diagnostic)));
  }
  if (const JSONValue* digest = root.member(u"digest")) report.digest = digest->toString();
  if (const JSONValue* cases = root.member(u"cases")) report.cases = cases->toInt64();
  return report;
}

// The full bytes expected for a usage fault, members in sorted order. The message is pasted in
// unescaped, so this matches only while the usage text holds no character that JSON would escape.
QByteArray usageReport() {
  return R"({"diagnostics":[{"code":"usage","message":")" + PluginDeveloperTools::usageMessage().toUtf8() +
         R"(","path":""}],"ok":false})";
}

// Answers each call with the next step: output bytes, or a throw.
class ScriptedExecutor : public PluginExecutor {
 public:
  using Step = std::function<QByteArray()>;
  // The steps are used in call order, one for each execution, so their order must follow the cases
  // that really run. A case refused beforehand uses up no step.
  explicit ScriptedExecutor(std::vector<Step> steps) : steps_(std::move(steps)) {}

  QByteArray execute(const PluginPackage&, const PluginSnapshot&, std::stop_token) const override {
    // The counter moves on before the step runs, so a step that throws is counted as well. A call
    // beyond the script makes at() throw instead of reading past the end.
    return steps_.at(size_t(calls_++))();
  }
  int calls() const { return calls_; }

 private:
  std::vector<Step> steps_;
  // Mutable because execute is const, and atomic so that the count holds up if calls come from
  // another thread.
  mutable std::atomic<int> calls_ = 0;
};

// Captures its own copy of the bytes, so the step stays valid after the argument is gone.
ScriptedExecutor::Step returning(QByteArray bytes) {
  return [bytes] { return bytes; };
}
// Keeps the error under its exact type, so a derived error such as PluginScriptError is thrown
// whole and not cut down to its base.
template <typename Error>
ScriptedExecutor::Step throwing(Error error) {
  return [error]() -> QByteArray { throw error; };
}

// Each test gets its own temporary folder, which is removed with its contents when the fixture is
// destroyed, so names like "p" can be reused from test to test.
class PluginDeveloperToolsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(root_.isValid()); }

  QString path(const QString& name) const { return root_.filePath(name); }
  // File name bytes for the POSIX calls. The temporary array lives until the end of the full
  // expression, so constData() may be passed straight to a call but not kept.
  QByteArray native(const QString& name) const { return QFile::encodeName(path(name)); }
  // Hidden brings in names that start with a dot, such as a left-over staging folder, and System
  // brings in symbolic links whose target does not exist. Without the two flags the checks for
  // untouched folders would miss such entries.
  QStringList entries(const QString& folder = {}) const {
    return QDir(path(folder))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  }
  // Returns void because ASSERT_TRUE needs it. A failed assertion leaves only this helper, not the
  // calling test.
  static void write(const QString& file, const QByteArray& bytes) {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
  }
  // A file that cannot be opened gives a marker text, so it is never mistaken for an empty file.
  static QByteArray read(const QString& file) {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<unreadable>");
  }

  PluginCLIResponse run(QStringList arguments, const PluginExecutor* executor = nullptr) const {
    // Paths are relative to the temporary folder, as a shell would give them.
    const QString saved = QDir::currentPath();
    // The current folder belongs to the whole process, so it is put back after the run. Relative
    // arguments also let tests expect messages such as "No such folder: missing" without knowing
    // the temporary path.
    QDir::setCurrent(root_.path());
    PluginCLIResponse response = PluginDeveloperTools::run(arguments, executor);
    QDir::setCurrent(saved);
    return response;
  }

  // Cases encoded as a file, written at `name`.
  void writeCases(const QString& name, const std::vector<TestCase>& cases) const {
    std::vector<JSONValue> elements;
    for (const TestCase& testCase : cases) elements.push_back(testCase.toJSON());
    write(path(name), writeJSON(JSONValue::array(std::move(elements))));
  }
  // Reads with the tool's own size limit and the strict decoder, so the scaffolded cases are held
  // to the form that the decoder accepts.
  std::vector<TestCase> readCases(const QString& name) const {
    const JSONValue root = readStrictJSON(read(path(name)), PluginDeveloperTools::casesFileBytes);
    return JSONDecoder(root).decodeArray<TestCase>();
  }

 private:
  QTemporaryDir root_;
};

TEST_F(PluginDeveloperToolsTest, CommandLineFaultsAreUsageAndTouchNothing) {
  // Each row breaks the command line in one way. An option's value may not begin with two dashes,
  // so "--name" followed by "--json" has no value. An option may not be repeated, "01" is refused
  // although its number is 1, and the command must come before "--json".
  const QList<QStringList> faults = {
      {},
      {"build", "p"},
      {"validate", "p", "q"},
      {"pack", "p"},
      {"validate", "--id", "x", "p"},
      {"test", "p", "--api", "1"},
      {"scaffold", "out", "--api"},
      {"scaffold", "out", "--name", "--json"},
      {"scaffold", "out", "--id", "a.b", "--id", "a.c"},
      {"validate", "p", "--json", "--json"},
      {"validate", "-x", "p"},
      {"validate", "p", ""},
      {"scaffold", "out", "--api", "5"},
      {"scaffold", "out", "--api", "01"},
      {"scaffold", "out", "--scope", "both"},
      {"--json", "validate", "p"},
  };
  for (const QStringList& arguments : faults) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    const PluginCLIResponse response = run(arguments);
    EXPECT_EQ(response.exitCode, 2);
    EXPECT_EQ(response.json, usageReport());
  }
  // Several rows are scaffold commands with one bad option, so an empty folder shows that
  // arguments are checked before "out" is created.
  EXPECT_EQ(entries(), QStringList());
}

// Help is given for "--help", "-h" or a leading "help", and is specific when the command is known;
// "build" falls back to the general text. "--json" anywhere turns help off, and "-h" right after
// "--name" is that option's value.
TEST(PluginDeveloperToolsHelp, HelpIsTextForAPersonAndJSONStaysWithJson) {
  const struct {
    QStringList arguments;
    const char* firstLine;  // empty: no help, the command runs
  } cases[] = {
      {{"--help"}, "Usage: /bin/nv plugin COMMAND ARGUMENTS... [--json]"},
      {{"-h"}, "Usage: /bin/nv plugin COMMAND ARGUMENTS... [--json]"},
      {{"help"}, "Usage: /bin/nv plugin COMMAND ARGUMENTS... [--json]"},
      {{"build", "--help"}, "Usage: /bin/nv plugin COMMAND ARGUMENTS... [--json]"},
      {{"scaffold", "--help"}, "Usage: /bin/nv plugin scaffold FOLDER [--id ID]"},
      {{"help", "validate"}, "Usage: /bin/nv plugin validate FOLDER [--json]"},
      {{"test", "-h"}, "Usage: /bin/nv plugin test FOLDER [--cases FILE] [--json]"},
      {{"pack", "p", "--help"}, "Usage: /bin/nv plugin pack FOLDER OUTPUT.norvelplug [--json]"},
      {{"--help", "--json"}, ""},
      {{"validate", "--json", "--help"}, ""},
      {{"scaffold", "out", "--name", "-h"}, ""},  // a name
      {{}, ""},
      {{"validate", "p"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const std::optional<QString> help = PluginDeveloperTools::helpText(c.arguments, "/bin/nv");
    // An empty first line stands for no help at all: the result must be absent, not an empty
    // string.
    if (*c.firstLine == 0) {
      EXPECT_FALSE(help);
      continue;
    }
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->startsWith(QString::fromUtf8(c.firstLine))) << help->toStdString();
    EXPECT_TRUE(help->endsWith('\n'));
  }
}

// A path that is not a plugin folder is named in a plain sentence.
TEST_F(PluginDeveloperToolsTest, PathFaultsNameThePathAndTheCause) {
  // A valid plugin, so the rows that go through the link or pack to a bad output fail for that
  // reason alone and not for the plugin's contents.
  ASSERT_EQ(run({"scaffold", "p"}).exitCode, 0);
  ASSERT_TRUE(QDir(path("")).mkdir("empty"));
  write(path("file"), "x");
  // The link leads to a valid plugin and is still refused. The forms "link/" and "link//." are
  // tried as well because a trailing slash makes the system follow a link, which would hide it
  // from a plain check.
  ASSERT_EQ(::symlink(native("p").constData(), native("link").constData()), 0);
  const ScriptedExecutor executor({});  // never reached
  // Messages repeat the path as typed, trailing slashes included. A path beneath a regular file,
  // "file/p", counts as missing. For pack the message names the output's parent, "missing", and
  // not the output file itself.
  const struct {
    QStringList arguments;
    QString message;
  } cases[] = {
      {{"validate", "missing"}, "No such folder: missing"},
      {{"test", "missing/deeper"}, "No such folder: missing/deeper"},
      {{"pack", "missing", "out.norvelplug"}, "No such folder: missing"},
      {{"validate", "file"}, "Not a folder: file"},
      {{"validate", "file/p"}, "No such folder: file/p"},
      {{"validate", "link"}, "A symbolic link, not a folder (give the folder's own path): link"},
      {{"test", "link/"}, "A symbolic link, not a folder (give the folder's own path): link/"},
      {{"validate", "link//."}, "A symbolic link, not a folder (give the folder's own path): link//."},
      {{"validate", "empty"}, "No manifest.json in the plugin folder: empty"},
      {{"pack", "p", "missing/out.norvelplug"}, "No such folder: missing"},
      {{"test", "p", "--cases", "absent.json"}, "No such file: absent.json"},
      {{"test", "p", "--cases", "empty"}, "A folder, not a file: empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const PluginCLIResponse response = run(c.arguments, &executor);
    EXPECT_EQ(response.exitCode, 3);
    EXPECT_EQ(reportOf(response).diagnostics, (std::vector<PluginDiagnostic>{{"io-failure", "", c.message}}));
  }
  // The pack row with an output below "missing" must not create that folder on its way to failing.
  EXPECT_FALSE(QFile::exists(path("missing")));
}

TEST_F(PluginDeveloperToolsTest, ValueMayStartWithOneDashAndJsonGoesAnywhere) {
  // "-x" is the name here, not an option; "--json" before the folder changes nothing.
  const PluginCLIResponse scaffolded = run({"scaffold", "--json", "--name", "-x", "out"});
  ASSERT_EQ(scaffolded.exitCode, 0) << scaffolded.json.toStdString();
  // Loads the package afresh from disk, so the name is checked as stored in the manifest and not
  // as echoed by the command.
  EXPECT_EQ(PluginPackage::load(QUrl::fromLocalFile(path("out"))).manifest().name(), "-x");
  EXPECT_EQ(run({"validate", "--json", "out"}), run({"validate", "out"}));
}

// Each set: scaffolded, validated, packed and its own cases checked.
struct ScaffoldSet {
  QStringList options;
  int api;
  PluginScope scope;
  QStringList caseNames;
  QStringList expectedTexts;
  const char* readmeTitle;
};

// Follows one digest through the whole chain: scaffold reports it, validate must repeat it, and
// the packed file, once loaded, must hash to it. Only then are the manifest and the bundled cases
// compared with the row.
TEST_F(PluginDeveloperToolsTest, EverySetScaffoldsValidatesAndPacks) {
  // The contents list expected for the document below. "# Fake" sits inside a fenced block and so
  // is not listed, and "Details", one level down, is indented by two spaces. The list ends in CR
  // LF while the document has no final line break, as the first case's name says.
  const QString toc = "<!-- norvel-toc:start -->\r\n- Intro\r\n  - Details\r\n<!-- norvel-toc:end -->\r\n";
  const QString document = toc + "# Intro\r\n```md\r\n# Fake\r\n```\r\n## Details";
  // The options are added after the folder name. Both document cases expect the same text, which
  // already begins with its contents list: running the command on its own output must change
  // nothing.
  const ScaffoldSet sets[] = {
      {{},
       1,
       PluginScope::selection,
       {"CRLF-no-final-newline", "idempotent"},
       {"apple\r\npear", "apple\r\npear"},
       "# My Norvel command\n"},
      {{"--scope", "document"},
       1,
       PluginScope::document,
       {"CRLF-no-final-newline", "idempotent"},
       {document, document},
       "# My Norvel command\n"},
      {{"--api", "2"},
       2,
       PluginScope::selection,
       {"form-defaults", "uppercase", "prefix-only"},
       {"Note: Hello\r\nworld", "HELLO\r\nWORLD", "Done"},
       "# My Norvel native form command\n"},
      {{"--api", "3"}, 3, PluginScope::document, {"file-count"}, {"2"}, "# My Norvel workspace command\n"},
      {{"--api", "4"},
       4,
       PluginScope::document,
       {"read-request", "read-result"},
       {"# Notes", "# Other"},
       "# Read another Norvel document\n"},
  };
  int index = 0;
  for (const ScaffoldSet& set : sets) {
    const QString name = QString("set%1").arg(index++);
    SCOPED_TRACE(name.toStdString());
    const ToolReport scaffolded = reportOf(run(QStringList{"scaffold", name} + set.options));
    ASSERT_TRUE(scaffolded.ok);
    ASSERT_TRUE(scaffolded.digest);
    // A scaffold runs no cases, so the count is left out of its report instead of being 0.
    EXPECT_FALSE(scaffolded.cases);
    // API 4 also brings the examples plugin, which the guide explains.
    const QStringList written =
        set.api == 4
            ? QStringList{"AGENTS.md", "README.md", "command.js", "examples", "manifest.json", "tests", "types.js"}
            : QStringList{"AGENTS.md", "README.md", "command.js", "manifest.json", "tests", "types.js"};
    EXPECT_EQ(entries(name), written);
    EXPECT_EQ(entries(name + "/tests"), QStringList{"cases.json"});
    struct stat status {};
    ASSERT_EQ(::stat(native(name).constData(), &status), 0);
    // The mask drops the file type and keeps the permission, set-id and sticky bits. Exactly 0700
    // means that the owner has full access and nobody else has any.
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    ASSERT_EQ(::stat(native(name + "/tests").constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    EXPECT_TRUE(read(path(name + "/README.md")).startsWith(set.readmeTitle));
    EXPECT_TRUE(read(path(name + "/types.js")).startsWith("// @ts-check\n"));

    const PluginCLIResponse validated = run({"validate", name});
    EXPECT_EQ(validated.exitCode, 0);
    // Compared byte for byte, which also shows that a successful validation carries no count of
    // cases.
    EXPECT_EQ(validated.json, R"({"diagnostics":[],"digest":")" + scaffolded.digest->toUtf8() + R"(","ok":true})");

    const ToolReport packed = reportOf(run({"pack", name, name + ".norvelplug"}));
    EXPECT_TRUE(packed.ok);
    const PluginPackage copy = PluginPackage::load(QUrl::fromLocalFile(path(name + ".norvelplug")));
    // The hash depends on the contents and not on the container, so the folder and the packed file
    // agree.
    EXPECT_EQ(copy.contentHash(), *scaffolded.digest);

    const PluginManifest& manifest = copy.manifest();
    // These are the values used when "--id" and "--name" are not given.
    EXPECT_EQ(manifest.id(), "org.example.my-command");
    EXPECT_EQ(manifest.name(), "My text command");
    EXPECT_EQ(manifest.version(), "1.0.0");
    EXPECT_EQ(manifest.api(), set.api);
    EXPECT_EQ(manifest.scope(), set.scope);
    // Workspace reading starts with API 3, while reading another document is allowed only in the
    // API 4 set.
    EXPECT_EQ(manifest.readsWorkspace(), set.api >= 3);
    EXPECT_EQ(manifest.allows(PluginManifest::Permission::documentRead), set.api == 4);

    const std::vector<TestCase> cases = readCases(name + "/tests/cases.json");
    QStringList names;
    QStringList texts;
    for (const TestCase& testCase : cases) {
      // The placeholder keeps a missing name or text visible in the list and the positions in line
      // with the cases.
      names.append(testCase.name.value_or("<none>"));
      texts.append(testCase.expectedText.value_or("<none>"));
      // checkCase must give the same text back, so the expected text stored in the file agrees
      // with the stored expected result.
      EXPECT_EQ(PluginDeveloperTools::checkCase(manifest, testCase).expectedText, testCase.expectedText);
    }
    EXPECT_EQ(names, set.caseNames);
    EXPECT_EQ(texts, set.expectedTexts);
  }
  // No staging folder is left behind.
  for (const QString& entry : entries()) EXPECT_FALSE(entry.startsWith(".scaffold-")) << entry.toStdString();
}

TEST_F(PluginDeveloperToolsTest, EachGuideForAssistantsDescribesTheSampleWrittenBesideIt) {
  const QList<QStringList> sets = {{}, {"--scope", "document"}, {"--api", "2"}, {"--api", "3"}, {"--api", "4"}};
  for (qsizetype i = 0; i < sets.size(); ++i) {
    const QString name = QString("set%1").arg(i);
    SCOPED_TRACE(name.toStdString());
    ASSERT_EQ(run(QStringList{"scaffold", name} + sets[i]).exitCode, 0);
    // The checks below compare this guide with the sample in both directions: a permission the
    // manifest lacks must not be mentioned, and one it has must be. The backquotes around each
    // name keep it from matching inside a longer word.
    const QString agents = QString::fromUtf8(read(path(name + "/AGENTS.md")));
    const PluginManifest manifest = PluginPackage::load(QUrl::fromLocalFile(path(name))).manifest();
    // Every permission it asks to keep is one the sample's manifest has, and the other way round.
    for (const auto& [permission, text] : RawValues<PluginManifest::Permission>::cases)
      EXPECT_EQ(agents.contains(u'`' + QString(text) + u'`'), manifest.allows(permission)) << text.data();
    // The format and API it names are the manifest's.
    const QRegularExpression named(QStringLiteral(R"re("(format|api)": (\d))re"));
    // Goes through every mention of "format" or "api" followed by one digit, which is capture 2.
    // Both numbers are compared with the API, since a sample's format number equals its API
    // number.
    for (auto match = named.globalMatch(agents); match.hasNext();)
      EXPECT_EQ(match.next().captured(2).toInt(), manifest.api()) << agents.toStdString();
    // It speaks of a host request, and of the examples, only where the sample has them.
    const QByteArray command = read(path(name + "/command.js"));
    // Both sides must agree, so the check fails whether the guide describes a request that the
    // sample never makes or leaves out one that it does.
    EXPECT_EQ(agents.contains(QStringLiteral("host request")), command.contains(R"(kind: "request")"));
    EXPECT_EQ(agents.contains(QStringLiteral("`examples/`")), entries(name).contains("examples"));
  }
}

TEST_F(PluginDeveloperToolsTest, ManifestAndCasesAreWrittenSortedAndPretty) {
  ASSERT_EQ(run({"scaffold", "p", "--api", "4", "--id", "com.example.reader", "--name", "Reader"}).exitCode, 0);
  // Object keys are sorted, but the permissions keep their given order: "workspace.read" comes
  // before "document.read" although it sorts after it. There is a space on both sides of each
  // colon and no line break at the end.
  EXPECT_EQ(read(path("p/manifest.json")),
            "{\n"
            "  \"api\" : 4,\n"
            "  \"format\" : 4,\n"
            "  \"id\" : \"com.example.reader\",\n"
            "  \"name\" : \"Reader\",\n"
            "  \"permissions\" : [\n"
            "    \"workspace.read\",\n"
            "    \"document.read\"\n"
            "  ],\n"
            "  \"scope\" : \"document\",\n"
            "  \"ui\" : {\n"
            "    \"fields\" : [],\n"
            "    \"schema\" : 1\n"
            "  },\n"
            "  \"version\" : \"1.0.0\"\n"
            "}");
  // Paths keep their "/" unescaped.
  ASSERT_EQ(run({"scaffold", "w", "--api", "3"}).exitCode, 0);
  // JSON also allows "/" to be written as "\/"; the check holds the file to the plain form, which
  // is easier to read and edit.
  EXPECT_TRUE(read(path("w/tests/cases.json")).contains(R"("path" : "images/cover.jpg")"));
  // The guides show the installed program's commands.
  ASSERT_EQ(run({"scaffold", "s"}).exitCode, 0);
  // The expected command is built from the installed program's name, so the guide and the template
  // code cannot drift apart.
  EXPECT_TRUE(
      read(path("s/README.md"))
          .contains(PluginScaffoldTemplates::installedProgram() + " plugin pack . ../MyCommand.norvelplug --json\n"));
}

TEST_F(PluginDeveloperToolsTest, TestNeedsTheRestrictedRuntimeAfterAValidPackage) {
  ASSERT_EQ(run({"scaffold", "p"}).exitCode, 0);
  // No executor is passed, so the tool refuses to run the cases. The package itself is valid, yet
  // the report holds neither a digest nor a count.
  const PluginCLIResponse unavailable = run({"test", "p", "--json"});
  EXPECT_EQ(unavailable.exitCode, 3);
  EXPECT_EQ(unavailable.json,
            R"({"diagnostics":[{"code":"runner-unavailable","message":"Test requires the host's restricted runtime. )"
            R"(No fallback runtime is used.","path":""}],"ok":false})");

  // A bad package is reported first, with its own code.
  ASSERT_TRUE(QDir(path("")).mkdir("bad"));
  // An empty object lacks every manifest member, which makes the package invalid. There is no
  // executor here either, so getting invalid-json and not runner-unavailable shows which check
  // comes first.
  write(path("bad/manifest.json"), "{}");
  write(path("bad/command.js"), "function run() {}");
  const PluginCLIResponse invalid = run({"test", "bad"});
  EXPECT_EQ(invalid.exitCode, 2);
  const ToolReport report = reportOf(invalid);
  ASSERT_EQ(report.diagnostics.size(), 1u);
  EXPECT_EQ(report.diagnostics[0].code, "invalid-json");
  EXPECT_FALSE(report.digest);
  EXPECT_FALSE(report.cases);

  // A folder that is not there is an input/output failure.
  const PluginCLIResponse missing = run({"validate", "missing"});
  EXPECT_EQ(missing.exitCode, 3);
  EXPECT_EQ(reportOf(missing).diagnostics.at(0).code, "io-failure");
}

TEST_F(PluginDeveloperToolsTest, EachCaseRunsAndFailsOnItsOwn) {
  ASSERT_EQ(run({"scaffold", "p"}).exitCode, 0);
  const std::vector<TestCase> cases = readCases("p/tests/cases.json");
  ASSERT_EQ(cases.size(), 2u);
  // The compact form of what case 0 expects, fed back further down as a right answer.
  const QByteArray first = writeJSON(cases[0].expectedResult.toJSON());
  const QByteArray second = writeJSON(cases[1].expectedResult.toJSON());

  // A runtime failure in case 0 does not stop case 1, which mismatches.
  const ScriptedExecutor failing({throwing(PluginKitError("runner-timeout", "Restricted runtime failed.")),
                                  returning(R"({"kind":"error","code":"unsupported-input","message":"No."})")});
  const PluginCLIResponse response = run({"test", "p"}, &failing);
  EXPECT_EQ(failing.calls(), 2);
  // One runtime failure among the cases is enough for exit code 3, even though the other case ran
  // to its end and only mismatched.
  EXPECT_EQ(response.exitCode, 3);
  const ToolReport report = reportOf(response);
  EXPECT_EQ(report.cases, 2);
  // The path is the index of the case in the file, "/0" or "/1". The message is the tool's own
  // wording, not the text carried by the error.
  EXPECT_EQ(report.diagnostics, (std::vector<PluginDiagnostic>{
                                    {"runner-timeout", "/0", "Restricted runtime failed this case."},
                                    {"test-mismatch", "/1", "Result differs from the expected result or text."}}));
  // Keys sorted, "/" as it is.
  EXPECT_TRUE(response.json.startsWith(R"({"cases":2,"diagnostics":[{"code":"runner-timeout","message":)"
                                       R"("Restricted runtime failed this case.","path":"/0"},)"))
      << response.json.toStdString();
  EXPECT_TRUE(response.json.endsWith(R"("digest":")" + report.digest.value_or("").toUtf8() + R"(","ok":false})"));
  // Beside the report, for the author: what the mismatching case returned.
  EXPECT_EQ(response.notes, R"(/1 returned: {"code":"unsupported-input","kind":"error","message":"No."})"
                            "\n");

  // The same results, written differently, pass.
  const ScriptedExecutor passing({returning(first), returning("  {\"kind\" : \"noop\"}\n")});
  // Case 1 is answered with extra spaces and a final line break, and it still passes because
  // results are compared once decoded, not as bytes.
  const PluginCLIResponse passed = run({"test", "p"}, &passing);
  EXPECT_EQ(passed.exitCode, 0) << passed.json.toStdString();
  EXPECT_TRUE(passed.notes.isEmpty());
  EXPECT_EQ(reportOf(passed).cases, 2);
  // Confirms that case 1 really expects a noop, which is what the loosely written answer above
  // stands for.
  EXPECT_EQ(second, R"({"kind":"noop"})");
}

TEST_F(PluginDeveloperToolsTest, ExecutorFailuresMapToCodes) {
  ASSERT_EQ(run({"scaffold", "p"}).exitCode, 0);
  struct Case {
    ScriptedExecutor::Step step;
    QString code;
    qint32 exitCode;
  };
  // The first two rows are failures of the run and end with 3; the last two are bad answers and
  // end with 2. Text after a complete JSON value makes the whole answer invalid, and a "text"
  // result is well formed but not open to this API 1 sample.
  const Case table[] = {
      {throwing(CancellationError()), "cancelled", 3},
      {throwing(std::runtime_error("lost")), "runner-failure", 3},
      {returning("{\"kind\":\"noop\"} x"), "invalid-json", 2},
      {returning(R"({"kind":"text","text":"x"})"), "incompatible-api", 2},
  };
  for (const Case& entry : table) {
    SCOPED_TRACE(entry.code.toStdString());
    // The second step is the right answer for case 1, so a single diagnostic for "/0" can come
    // only from the step under test.
    const ScriptedExecutor executor({entry.step, returning(R"({"kind":"noop"})")});
    const PluginCLIResponse response = run({"test", "p"}, &executor);
    EXPECT_EQ(response.exitCode, entry.exitCode);
    const ToolReport report = reportOf(response);
    ASSERT_EQ(report.diagnostics.size(), 1u);
    EXPECT_EQ(report.diagnostics[0].code, entry.code);
    EXPECT_EQ(report.diagnostics[0].path, "/0");
  }
}

TEST_F(PluginDeveloperToolsTest, WhatACommandThrewGoesBesideTheFixedDiagnostic) {
  ASSERT_EQ(run({"scaffold", "p"}).exitCode, 0);
  // Both cases fail with the same code, but only the first error carries what the script threw.
  // The diagnostics therefore look alike, while the notes have one line, for "/0", and none for
  // "/1".
  const ScriptedExecutor executor(
      {throwing(PluginScriptError("js-exception", "Restricted runtime failed.", "TypeError: bad\x1b[2J (line 3)")),
       throwing(PluginKitError("js-exception", "Restricted runtime failed."))});
  const PluginCLIResponse response = run({"test", "p"}, &executor);
  EXPECT_EQ(response.exitCode, 3);
  EXPECT_EQ(reportOf(response).diagnostics,
            (std::vector<PluginDiagnostic>{{"js-exception", "/0", "Restricted runtime failed this case."},
                                           {"js-exception", "/1", "Restricted runtime failed this case."}}));
  // Escaped as JSON text: a control character reaches no terminal.
  EXPECT_EQ(response.notes, R"x(/0 threw: "TypeError: bad\u001b[2J (line 3)")x"
                            "\n");
}

TEST_F(PluginDeveloperToolsTest, BadCaseFilesStopBeforeAnythingRuns) {
  ASSERT_EQ(run({"scaffold", "p"}).exitCode, 0);
  // Case 1 is the one that expects a noop, a small and valid case to build the faulty files from.
  const TestCase sample = readCases("p/tests/cases.json").at(1);
  writeCases("none.json", {});
  // Each of the 257 copies is valid by itself, so only their number can be the reason for the
  // refusal.
  writeCases("many.json", std::vector<TestCase>(257, sample));
  // Renaming "name" to "title" turns a valid case into one with an unknown member and leaves the
  // rest as it was.
  write(path("extra.json"), "[" + writeJSON(sample.toJSON()).replace("\"name\"", "\"title\"") + "]");
  write(path("noresult.json"),
        R"([{"input":{"api":1,"scope":"selection","text":"a","selection":{"start":0,"end":1}}}])");
  // A wrong number of cases is invalid-cases, a case of the wrong shape is usage, and a file that
  // is not there is io-failure. Only the last ends with exit code 3.
  const struct {
    QString file;
    QString code;
  } table[] = {
      {"none.json", "invalid-cases"}, {"many.json", "invalid-cases"}, {"extra.json", "usage"},
      {"noresult.json", "usage"},     {"absent.json", "io-failure"},
  };
  for (const auto& entry : table) {
    SCOPED_TRACE(entry.file.toStdString());
    // The script is empty, as no case may reach the executor; the count of calls is checked below.
    const ScriptedExecutor executor({});
    const PluginCLIResponse response = run({"test", "p", "--cases", entry.file}, &executor);
    const ToolReport report = reportOf(response);
    ASSERT_EQ(report.diagnostics.size(), 1u);
    EXPECT_EQ(report.diagnostics[0].code, entry.code);
    EXPECT_EQ(response.exitCode, entry.code == "io-failure" ? 3 : 2);
    EXPECT_FALSE(report.cases);
    EXPECT_EQ(executor.calls(), 0);
  }
}

TEST_F(PluginDeveloperToolsTest, ACaseOverTheInputLimitIsRefusedBeforeItRunsSayingSo) {
  ASSERT_EQ(run({"scaffold", "p"}).exitCode, 0);
  std::vector<TestCase> cases = readCases("p/tests/cases.json");
  // 1048577 is 1 MiB (1048576) plus one, and each letter takes one byte, so the text is over the
  // limit by a single byte.
  cases[0].input.text = QString(1048577, u'a');
  // Moves the selection along with the new text so that it stays within range and the size remains
  // the only fault.
  cases[0].input.selection = {0, cases[0].input.text.size()};
  writeCases("cases.json", cases);
  const ScriptedExecutor executor({});
  const PluginCLIResponse response = run({"test", "p", "--cases", "cases.json"}, &executor);
  // The cases are read as snapshots, so the file is refused before anything runs.
  EXPECT_EQ(executor.calls(), 0);
  EXPECT_EQ(response.exitCode, 2);
  // The path is empty and not "/0", because the file is refused as a whole and no single case is
  // reported.
  EXPECT_EQ(reportOf(response).diagnostics,
            (std::vector<PluginDiagnostic>{{"input-limit", "", "Input exceeds 1 MiB."}}));
}

TEST_F(PluginDeveloperToolsTest, AFencedBlockAnswerTheEditorWouldNotDrawFailsNamingTheRule) {
  ASSERT_EQ(run({"scaffold", "p", "--api", "4"}).exitCode, 0);
  const std::vector<TestCase> examples = readCases("p/examples/tests/cases.json");
  const auto fence = std::find_if(examples.begin(), examples.end(),
                                  [](const TestCase& c) { return c.name == QStringLiteral("fence"); });
  // Stops the test before the iterator is dereferenced, which would be undefined at the end of the
  // list.
  ASSERT_NE(fence, examples.end());
  // The same case three times, so each scripted answer meets the same expectation: first 20 lines
  // of text, then a noop, then the expected result itself.
  writeCases("fence.json", {*fence, *fence, *fence});
  QString twenty;
  for (int i = 0; i < 20; ++i) twenty += QStringLiteral("line\n");
  const ScriptedExecutor executor({returning(writeJSON(PluginResult(PluginResult::Text{twenty}).toJSON())),
                                   returning(R"({"kind":"noop"})"),
                                   returning(writeJSON(fence->expectedResult.toJSON()))});
  const PluginCLIResponse response = run({"test", "p/examples", "--cases", "fence.json"}, &executor);
  EXPECT_EQ(response.exitCode, 2);
  const QString prefix = QStringLiteral("The editor would not draw this answer: ");
  // Both wrong answers also differ from the expected result, yet they are reported as
  // invalid-result and not as test-mismatch, which tells the author the rule that was broken. The
  // third answer adds no entry.
  EXPECT_EQ(reportOf(response).diagnostics,
            (std::vector<PluginDiagnostic>{
                {"invalid-result", "/0", prefix + "the text has 20 non-empty lines; the editor draws only 1 to 16."},
                {"invalid-result", "/1", prefix + "a fenced block is drawn only from a text result."},
            }));
  // What it returned goes beside the report, as for a mismatch.
  EXPECT_TRUE(response.notes.contains(R"(/1 returned: {"kind":"noop"})")) << response.notes.toStdString();
}

TEST_F(PluginDeveloperToolsTest, ContradictingExpectedTextIsNotRun) {
  ASSERT_EQ(run({"scaffold", "p"}).exitCode, 0);
  std::vector<TestCase> cases = readCases("p/tests/cases.json");
  cases[0].expectedText = "apple\npear";  // the result keeps CR LF
  writeCases("cases.json", cases);
  // One step is enough: case 0 is refused before it runs, so the step goes to case 1, which
  // expects a noop.
  const ScriptedExecutor executor({returning(R"({"kind":"noop"})")});
  const PluginCLIResponse response = run({"test", "p", "--cases", "cases.json"}, &executor);
  EXPECT_EQ(executor.calls(), 1);  // case 1 only
  EXPECT_EQ(response.exitCode, 2);
  EXPECT_EQ(reportOf(response).diagnostics,
            (std::vector<PluginDiagnostic>{
                {"invalid-cases", "/0", "expectedText disagrees with validated expectedResult."}}));
}

TEST_F(PluginDeveloperToolsTest, ScaffoldNeverTouchesAnExistingName) {
  // The folder is left empty on purpose: even a folder with nothing in it counts as taken and must
  // not be filled.
  ASSERT_TRUE(QDir(path("")).mkdir("folder"));
  write(path("file"), "keep");
  // Nothing called "target" exists, so the link leads nowhere. A check that follows links would
  // take the name as free, but the link itself already occupies it.
  ASSERT_EQ(::symlink(native("target").constData(), native("link").constData()), 0);
  for (const char* name : {"folder", "file", "link"}) {
    SCOPED_TRACE(name);
    const PluginCLIResponse response = run({"scaffold", name, "--api", "2"});
    EXPECT_EQ(response.exitCode, 2);
    EXPECT_EQ(reportOf(response).diagnostics,
              (std::vector<PluginDiagnostic>{{"output-exists", "", "Scaffold output already exists."}}));
  }
  // The same three names as before also means that no staging folder remains after a refusal.
  EXPECT_EQ(entries(), (QStringList{"file", "folder", "link"}));
  EXPECT_EQ(entries("folder"), QStringList());
  EXPECT_EQ(read(path("file")), "keep");

  // A rejected manifest stops before anything is made.
  const PluginCLIResponse badId = run({"scaffold", "new", "--id", "Not An Id"});
  EXPECT_EQ(badId.exitCode, 2);
  EXPECT_EQ(reportOf(badId).diagnostics.at(0).code, "invalid-id");
  EXPECT_EQ(entries(), (QStringList{"file", "folder", "link"}));
}

TEST_F(PluginDeveloperToolsTest, EveryTemplatePassesInTheRestrictedRuntime) {
  // The built runner through its test client (the application's runtime is above this layer).
  const nv::testing::TestRunnerExecutor runner(NORVEL_PLUGIN_RUNNER);
  const QList<QStringList> sets = {{}, {"--scope", "document"}, {"--api", "2"}, {"--api", "3"}, {"--api", "4"}};
  // Runs parallel to sets, so index 2, the "--api 2" set, has 3 cases. A template that gains or
  // loses a case needs its number changed here.
  const qint64 counts[] = {2, 2, 3, 1, 2};
  for (qsizetype i = 0; i < sets.size(); ++i) {
    const QString name = QString("set%1").arg(i);
    ASSERT_EQ(run(QStringList{"scaffold", name} + sets[i]).exitCode, 0);
    // The default cases file inside the scaffolded folder is used, since no "--cases" is given.
    const PluginCLIResponse response = run({"test", name}, &runner);
    EXPECT_EQ(response.exitCode, 0) << response.json.toStdString();
    EXPECT_EQ(reportOf(response).cases, counts[i]);
  }
  // The examples plugin the API 4 guide explains, one case per example.
  const PluginCLIResponse examples = run({"test", "set4/examples"}, &runner);
  EXPECT_EQ(examples.exitCode, 0) << examples.json.toStdString();
  EXPECT_EQ(reportOf(examples).cases, 14);
}

}  // namespace

}  // namespace nv
