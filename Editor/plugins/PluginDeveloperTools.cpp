// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/PluginDeveloperTools.h"

#include <QDir>
#include <QUrl>
#include <exception>

#include "Editor/plugins/JSONWriter.h"
#include "Editor/plugins/PluginDirectory.h"
#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginManifest.h"
#include "Editor/plugins/PluginPackage.h"
#include "Editor/plugins/PluginResultValidator.h"
#include "Editor/plugins/PluginToolCommands.h"
#include "Editor/plugins/ValidatedPluginResult.h"

namespace nv {

namespace plugintool {

// Runs one plugin tool command, from its argument list to a finished response. run() parses the
// arguments into a CommandLine, hands that to the matching command and encodes the Report it gets
// back as one JSON object with notes beside it. Commands may leave by throwing; run() then
// replaces the report with one holding a single diagnostic. The exit code is 0 on success, 3 for a
// file or runtime failure and 2 for any other rejection.
void usageError() { throw PluginKitError(plugincode::usage, PluginDeveloperTools::usageMessage()); }

namespace {

// Lists the options that take a value. "--json" is missing because parseCommandLine() handles it
// as a flag, and an empty list makes every other "--" argument of that command a usage error.
QStringList optionsOf(const QString& command) {
  if (command == QLatin1String("scaffold")) return {"--id", "--name", "--scope", "--api"};
  if (command == QLatin1String("test")) return {"--cases"};
  return {};
}

}  // namespace

CommandLine parseCommandLine(const QStringList& arguments) {
  if (arguments.isEmpty()) usageError();
  CommandLine line;
  line.command = arguments.first();
  // An unknown name has to stop here: run() sends whatever it does not match by name to scaffold.
  if (!QStringList{"scaffold", "validate", "test", "pack"}.contains(line.command)) usageError();
  const QStringList allowed = optionsOf(line.command);
  bool sawJSON = false;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == QLatin1String("--json")) {
      if (sawJSON) usageError();
      sawJSON = true;
    } else if (argument.startsWith(QLatin1String("--"))) {
      // The second test rejects a repeated option, so a later value never replaces an earlier one.
      if (!allowed.contains(argument) || line.options.contains(argument)) usageError();
      // A following "--" argument counts as a missing value: "--name --json" is an error, while
      // "--name -x" takes "-x" as the name.
      if (i + 1 >= arguments.size() || arguments[i + 1].startsWith(QLatin1String("--"))) usageError();
      // Stepping i past the value keeps the loop from reading it again as a positional.
      line.options.insert(argument, arguments[++i]);
    } else if (argument.isEmpty() || argument.startsWith(QLatin1Char('-'))) {
      // A folder whose name begins with a dash has to be given as "./-name".
      usageError();
    } else {
      line.positionals.append(argument);
    }
  }
  // validate, test and pack index the positionals without checking, relying on this count.
  if (line.positionals.size() != (line.command == QLatin1String("pack") ? 2 : 1)) usageError();
  return line;
}

qint32 exitCodeFor(const QString& code) {
  for (QLatin1StringView ioOrRuntime :
       {plugincode::ioFailure, plugincode::runnerUnavailable, plugincode::runnerFailure, plugincode::cancelled}) {
    if (code == ioOrRuntime) return 3;
  }
  return 2;
}

QUrl pathURL(const QString& path) {
  // Made absolute by hand: QDir would clean ".." away, which may walk
  // through a link differently from the system.
  if (path.startsWith(QLatin1Char('/'))) return QUrl::fromLocalFile(path);
  // From /home/a, "../x" becomes "/home/a/../x", with the ".." kept.
  return QUrl::fromLocalFile(QDir::currentPath() + QLatin1Char('/') + path);
}

namespace {

// Loading is the whole check. The report is always a success, so a fault can only leave as an
// exception.
Report validate(const CommandLine& line) {
  const PluginPackage package = loadPackage(line.positionals[0]);
  return {0, {}, package.contentHash(), std::nullopt, {}};
}

Report pack(const CommandLine& line) {
  const PluginPackage package = loadPackage(line.positionals[0]);
  // Checks the folder that will hold the output, not the output itself, before anything is
  // written.
  checkFolder(splitLastComponent(line.positionals[1]).parent);
  package.pack(pathURL(line.positionals[1]));
  return {0, {}, package.contentHash(), std::nullopt, {}};
}

Report failure(const PluginDiagnostic& diagnostic) { return {exitCodeFor(diagnostic.code), {diagnostic}, {}, {}, {}}; }

// "ok" follows the exit code alone, and absent optionals leave their members out. Keys are sorted,
// so insertion order does not show: a valid package gives "diagnostics", "digest", "ok".
QByteArray encode(const Report& report) {
  std::vector<JSONValue> diagnostics;
  for (const PluginDiagnostic& diagnostic : report.diagnostics) diagnostics.push_back(diagnostic.toJSON());
  JSONValue object = JSONValue::object(
      {{"ok", JSONValue::boolean(report.exitCode == 0)}, {"diagnostics", JSONValue::array(std::move(diagnostics))}});
  if (report.digest) object.insert("digest", JSONValue::string(*report.digest));
  if (report.cases) object.insert("cases", JSONValue::integer(*report.cases));
  return writeJSON(object, {.pretty = false, .sortedKeys = true, .escapeSlashes = false});
}

}  // namespace

}  // namespace plugintool

namespace PluginDeveloperTools {

const QString& usageMessage() {
  static const QString message = QStringLiteral(
      "Use scaffold <outputDir> [--id ID --name NAME --scope selection|document --api 1|2|3|4], validate "
      "<pluginDir>, test <pluginDir> [--cases PATH], or pack <pluginDir> <newOutput.norvelplug>. Optional --json is "
      "accepted.");
  return message;
}

ValidatedPluginResult checkCase(const PluginManifest& manifest, const TestCase& testCase) {
  // The input is judged first because the expected result is then validated against it.
  manifest.validate(testCase.input);
  ValidatedPluginResult expected = PluginResultValidator::validate(testCase.expectedResult, testCase.input);
  manifest.authorize(expected, testCase.input.event);
  return expected;
}

PluginCLIResponse run(const QStringList& arguments, const PluginExecutor* executor, std::stop_token stop) {
  using namespace plugintool;
  Report report;
  try {
    const CommandLine line = parseCommandLine(arguments);
    if (line.command == QLatin1String("validate")) {
      report = validate(line);
    } else if (line.command == QLatin1String("pack")) {
      report = pack(line);
    } else if (line.command == QLatin1String("test")) {
      report = test(line, executor, std::move(stop));
    } else {
      report = scaffold(line);
    }
  } catch (const PluginKitError& error) {
    report = failure(PluginDiagnostic::from(error));
  } catch (...) {
    // Anything but a PluginKitError gets this fixed code and message, and so exit code 2.
    report = failure({QString(plugincode::invalidJson), QString(), QStringLiteral("Invalid package or test data.")});
  }
  try {
    QByteArray notes;
    for (const QString& note : report.notes) notes += note.toUtf8() + '\n';
    return {report.exitCode, encode(report), notes};
  } catch (...) {
    // Written by hand because encode() is among the steps that may have thrown.
    return {report.exitCode, QByteArray(R"({"ok":false,"diagnostics":[{"code":"internal-error","path":"",)"
                                        R"("message":"Cannot encode report."}]})")};
  }
}

}  // namespace PluginDeveloperTools

}  // namespace nv
