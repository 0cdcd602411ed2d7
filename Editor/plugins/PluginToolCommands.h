// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The commands behind PluginDeveloperTools::run, one file each. A command
// either throws (the report then holds that one error) or answers its own
// report.
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <stop_token>
#include <vector>

#include "Editor/plugins/PluginDiagnostic.h"

class QUrl;

namespace nv {

class PluginExecutor;
class PluginPackage;

namespace plugintool {

struct CommandLine {
  QString command;
  QStringList positionals;
  QMap<QString, QString> options;  // by name with its leading "--"
};

struct Report {
  qint32 exitCode = 0;
  std::vector<PluginDiagnostic> diagnostics;
  std::optional<QString> digest;
  std::optional<qint64> cases;
  // Lines for the author beside the report.
  QStringList notes;
};

// Throws the "usage" error for any fault of the command line.
CommandLine parseCommandLine(const QStringList& arguments);
// Throws the "usage" error with the tool's usage message.
[[noreturn]] void usageError();

// The exit status of a failure with this code: 3 for input/output and
// runtime failures, else 2.
qint32 exitCodeFor(const QString& code);

// A path as given, relative to the working folder, links not resolved.
QUrl pathURL(const QString& path);

// Throw an "io-failure" whose message names the path as given and what is
// wrong with it ("No such folder: …") unless it is a readable folder, or a
// file, that is not a symbolic link.
void checkFolder(const QString& path);
void checkFile(const QString& path);
// The plugin folder at `path`, checked as above, read as a package.
PluginPackage loadPackage(const QString& folder);

Report test(const CommandLine& commandLine, const PluginExecutor* executor, std::stop_token stop);
Report scaffold(const CommandLine& commandLine);

}  // namespace plugintool

}  // namespace nv
