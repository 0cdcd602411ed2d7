// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command-line tool for plugin authors: scaffold a sample plugin,
// validate a plugin folder as the application would, run its test cases
// through the host's restricted runtime, and pack an installable copy. It
// never prints, exits or starts a process; it answers one JSON report.
#include <QString>
#include <QStringList>
#include <optional>
#include <stop_token>

#include "Editor/plugins/JSONDecoder.h"
#include "Editor/plugins/JSONValue.h"
#include "Editor/plugins/PluginCLIResponse.h"
#include "Editor/plugins/PluginResult.h"
#include "Editor/plugins/PluginSnapshot.h"

namespace nv {

class PluginExecutor;
class PluginManifest;
struct ValidatedPluginResult;

namespace PluginDeveloperTools {

inline constexpr qsizetype casesFileBytes = 4194304;  // tests/cases.json, read and parsed
inline constexpr qsizetype maxCases = 256;

// One entry of a test-case file.
struct TestCase {
  std::optional<QString> name;  // for the author only
  PluginSnapshot input;
  PluginResult expectedResult = PluginResult::Noop{};
  std::optional<QString> expectedText;

  // {"name", "input", "expectedResult", "expectedText"}, optional ones when
  // present.
  JSONValue toJSON() const;
  // A missing "input" or "expectedResult", or any other key, is "usage";
  // the two members' own decoders report their faults.
  static TestCase decode(const JSONDecoder& decoder);

  friend bool operator==(const TestCase&, const TestCase&) = default;
};

// Runs one command (the arguments after `plugin`) to its end on the calling
// thread; never throws. Without an executor `test` answers
// "runner-unavailable". `stop` reaches the executor.
PluginCLIResponse run(const QStringList& arguments, const PluginExecutor* executor = nullptr,
                      std::stop_token stop = {});

// The checks a case passes before it runs: the manifest accepts its input,
// its expected result validates against that input, and the manifest
// authorises it for the input's event. Returns the validated expectation;
// expectedText is not compared here.
ValidatedPluginResult checkCase(const PluginManifest& manifest, const TestCase& testCase);

// The one message of every command-line error.
const QString& usageMessage();

// The usage a person reads, when the arguments ask for it without "--json":
// "--help" or "-h" alone or as the last argument, or "help" alone or before
// a command. A command's own usage when one is named, else the tool's.
// `program` is how the text names the executable.
std::optional<QString> helpText(const QStringList& arguments, const QString& program);

}  // namespace PluginDeveloperTools

}  // namespace nv
