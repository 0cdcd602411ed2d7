// SPDX-License-Identifier: GPL-3.0-or-later
// The test-case file and the `test` command: each case is checked, run
// through the executor and compared, one after another.
#include <QUrl>
#include <exception>
#include <vector>

#include "Editor/plugins/JSONWriter.h"
#include "Editor/plugins/PluginDeveloperTools.h"
#include "Editor/plugins/PluginDirectory.h"
#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginExecutor.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginLines.h"
#include "Editor/plugins/PluginManifest.h"
#include "Editor/plugins/PluginPackage.h"
#include "Editor/plugins/PluginResultValidator.h"
#include "Editor/plugins/PluginToolCommands.h"
#include "Editor/plugins/ValidatedPluginResult.h"
#include "Platform/runtime/CancellationError.h"

namespace nv {

namespace PluginDeveloperTools {

// Reads a file of test cases and runs each against one plugin package, gathering the outcomes in
// one Report. test() loads the package and the cases; runCase() then checks a case, executes it
// and compares the validated output with the validated expectation. Failures take two paths:
// runCase() records a runtime failure itself with exit code 3, while other failures are thrown and
// become diagnostics in test()'s loop, with exit code 2 unless 3 is already set. Neither path
// stops the remaining cases.
JSONValue TestCase::toJSON() const {
  JSONValue object = JSONValue::object({});
  if (name) object.insert("name", JSONValue::string(*name));
  object.insert("input", input.toJSON());
  object.insert("expectedResult", expectedResult.toJSON());
  if (expectedText) object.insert("expectedText", JSONValue::string(*expectedText));
  return object;
}

// Faults are found in a fixed order: the value's shape, unknown keys, missing members, then the
// members' contents. An unknown key is therefore reported even when "input" is faulty too.
TestCase TestCase::decode(const JSONDecoder& decoder) {
  if (decoder.value().type() != JSONValue::Type::object) decoder.throwShapeError();
  static const QStringList known{"name", "input", "expectedResult", "expectedText"};
  for (const JSONMember& member : decoder.value().members()) {
    // A misspelt "expectedText" would otherwise be ignored and its check silently lost.
    if (!known.contains(member.name)) throw PluginKitError(plugincode::usage, usageMessage());
  }
  // Asked before member() is used below, so that a missing member gets the usage message.
  if (!decoder.optionalMember(u"input") || !decoder.optionalMember(u"expectedResult")) {
    throw PluginKitError(plugincode::usage, usageMessage());
  }
  TestCase testCase;
  if (const auto name = decoder.optionalMember(u"name")) testCase.name = name->string();
  testCase.input = decoder.member(u"input").decode<PluginSnapshot>();
  testCase.expectedResult = decoder.member(u"expectedResult").decode<PluginResult>();
  if (const auto text = decoder.optionalMember(u"expectedText")) testCase.expectedText = text->string();
  return testCase;
}

}  // namespace PluginDeveloperTools

namespace plugintool {

namespace {

using PluginDeveloperTools::TestCase;

// Expects a path with a parent folder, since the file is opened by name inside that folder. The
// same byte limit holds for reading and for parsing. test() calls this outside its per-case try,
// so a failure here ends the command before any case has run.
std::vector<TestCase> readCases(const QString& path) {
  const PluginPathParts parts = splitLastComponent(path);
  const QByteArray bytes = PluginDirectory::open(QUrl::fromLocalFile(parts.parent))
                               .readRequiredFile(parts.name, PluginDeveloperTools::casesFileBytes, false);
  const JSONValue root = readStrictJSON(bytes, PluginDeveloperTools::casesFileBytes);
  return JSONDecoder(root).decodeArray<TestCase>();
}

// Sorted keys and no added whitespace let two results be compared as bytes, whatever order their
// members were written in.
QByteArray canonicalForm(const PluginResult& result) {
  return writeJSON(result.toJSON(), {.pretty = false, .sortedKeys = true, .escapeSlashes = false});
}

// The rule a fenced block's answer breaks that the editor would not draw it
// for, beyond the contract's; none for an answer it draws or another event.
std::optional<QString> undrawnFenceAnswer(const TestCase& testCase, const PluginResult& result) {
  const std::optional<PluginHostEvent>& event = testCase.input.event;
  if (!event || event->kind() != PluginHostEvent::Kind::renderBlock) return std::nullopt;
  const auto* text = result.as<PluginResult::Text>();
  if (!text) return QStringLiteral("a fenced block is drawn only from a text result.");
  return pluginTextFault(text->text);
}

// Checks the case, runs it and compares. A runtime failure is recorded in
// the report; every other failure is thrown.
void runCase(const PluginPackage& package, const TestCase& testCase, const QString& casePath,
             const PluginExecutor& executor, std::stop_token stop, Report& report) {
  const PluginManifest& manifest = package.manifest();
  // Runs before the executor, so a case with a faulty input or expectation never starts the
  // plugin.
  const ValidatedPluginResult expected = PluginDeveloperTools::checkCase(manifest, testCase);
  // The author's text is only held against the text derived from expectedResult. The comparison
  // after the run uses the derived one, so it takes place even when the case gives no
  // expectedText.
  if (testCase.expectedText && !sameUtf8(*testCase.expectedText, expected.expectedText)) {
    throw PluginKitError(plugincode::invalidCases,
                         QStringLiteral("expectedText disagrees with validated expectedResult."));
  }

  // Only execute() is guarded below. A fault in validating its output is thrown to test() and
  // counts as a rejected case, not as a runtime failure.
  QByteArray output;
  QString runtimeCode;
  try {
    output = executor.execute(package, testCase.input, std::move(stop));
  } catch (const PluginScriptError& error) {
    runtimeCode = error.code();
    // Beside the report, for the author: what the command threw, as a JSON
    // string so that nothing of it reaches the terminal unescaped.
    report.notes.append(casePath + QStringLiteral(" threw: ") +
                        QString::fromUtf8(writeJSON(JSONValue::string(error.thrown()), {.escapeSlashes = false})));
  } catch (const PluginKitError& error) {
    runtimeCode = error.code();
  } catch (const CancellationError&) {
    runtimeCode = plugincode::cancelled;
  } catch (...) {
    runtimeCode = plugincode::runnerFailure;
  }
  // An empty code stands for a run that returned, so each handler above has to set one.
  if (!runtimeCode.isEmpty()) {
    report.diagnostics.push_back({runtimeCode, casePath, QStringLiteral("Restricted runtime failed this case.")});
    // Replaces a 2 left by an earlier case, and test() never lowers it again. A mismatch, a
    // runtime failure and another mismatch, in that order, end with 3.
    report.exitCode = 3;
    return;
  }

  // The output passes through the validator as the expectation did, so both sides of the
  // comparison have the same form.
  const ValidatedPluginResult actual = PluginResultValidator::validate(output, testCase.input);
  manifest.authorize(actual, testCase.input.event);
  // Comes before the comparison, so an answer the editor would not draw fails even when
  // expectedResult is identical to it.
  if (const std::optional<QString> fault = undrawnFenceAnswer(testCase, actual.result)) {
    report.notes.append(casePath + QStringLiteral(" returned: ") + QString::fromUtf8(canonicalForm(actual.result)));
    throw PluginKitError(plugincode::invalidResult, QStringLiteral("The editor would not draw this answer: ") + *fault);
  }
  if (canonicalForm(actual.result) != canonicalForm(expected.result) ||
      !sameUtf8(actual.expectedText, expected.expectedText)) {
    // The report's message is fixed; what the command did goes beside it.
    report.notes.append(casePath + QStringLiteral(" returned: ") + QString::fromUtf8(canonicalForm(actual.result)));
    throw PluginKitError(plugincode::testMismatch, QStringLiteral("Result differs from the expected result or text."));
  }
}

}  // namespace

Report test(const CommandLine& line, const PluginExecutor* executor, std::stop_token stop) {
  const QString folder = line.positionals[0];
  const PluginPackage package = loadPackage(folder);
  // Tested after loading, so a broken plugin reports its own fault even without an executor.
  if (!executor) {
    throw PluginKitError(plugincode::runnerUnavailable,
                         QStringLiteral("Test requires the host's restricted runtime. No fallback runtime is used."));
  }
  const QString casesPath = line.options.value(QStringLiteral("--cases"), folder + QStringLiteral("/tests/cases.json"));
  checkFile(casesPath);
  // Going through pathURL() makes a relative path absolute: "cases.json" in /home/a becomes
  // "/home/a/cases.json", which has the parent folder readCases() needs.
  const std::vector<TestCase> cases = readCases(pathURL(casesPath).toLocalFile());
  if (cases.empty() || qsizetype(cases.size()) > PluginDeveloperTools::maxCases) {
    throw PluginKitError(plugincode::invalidCases, QStringLiteral("Provide between 1 and 256 test cases."));
  }

  // The count is of cases read, not of cases passed, and the digest stays in the report when cases
  // fail.
  Report report{0, {}, package.contentHash(), qint64(cases.size()), {}};
  for (size_t i = 0; i < cases.size(); ++i) {
    const QString casePath = QLatin1Char('/') + QString::number(i);
    PluginDiagnostic failure;
    try {
      runCase(package, cases[i], casePath, *executor, stop, report);
      // Also reached after a recorded runtime failure, which already has its diagnostic.
      continue;
    } catch (const PluginKitError& error) {
      // The case's zero-based index goes before the error's own path: "/input" in the fourth case
      // becomes "/3/input".
      failure = {error.code(), casePath + error.path(), error.message()};
    } catch (...) {
      failure = {QString(plugincode::invalidJson), casePath, QStringLiteral("Invalid package or test data.")};
    }
    report.diagnostics.push_back(failure);
    // Set only from 0, so the 3 of a runtime failure is kept.
    if (report.exitCode == 0) report.exitCode = 2;
  }
  return report;
}

}  // namespace plugintool

}  // namespace nv
