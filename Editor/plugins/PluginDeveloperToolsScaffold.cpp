// SPDX-License-Identifier: GPL-3.0-or-later
// The `scaffold` command: a sample plugin built in a hidden staging folder,
// read back as a package and published under the requested name by one
// rename that never replaces anything.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QUrl>
#include <QUuid>
#include <cerrno>

#include "Editor/plugins/JSONWriter.h"
#include "Editor/plugins/PluginDeveloperTools.h"
#include "Editor/plugins/PluginDirectory.h"
#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginManifest.h"
#include "Editor/plugins/PluginPackage.h"
#include "Editor/plugins/PluginScaffoldTemplates.h"
#include "Editor/plugins/PluginToolCommands.h"
#include "Editor/plugins/StrictJSON.h"
#include "Editor/plugins/ValidatedPluginResult.h"
#include "Platform/posix/SystemCalls.h"
#include "Platform/text/Uuid.h"

namespace nv::plugintool {

namespace {

namespace posix = platform::posix;
using Permission = PluginManifest::Permission;

// Turns the command's options into a manifest before touching the disk, then works through one
// open handle on the parent folder: the existence check, the staging folder, the rename and the
// cleanup are all relative to it. fillStaging picks a template set for the manifest, writes its
// files and reads the result back. Whatever throws between making the staging folder and the
// rename leads to removeStaging, whose list of names has to cover what fillStaging and
// writeExamples create. The published folder is loaded once more by its path, and its content hash
// goes into the report.
constexpr JSONWriteOptions fileEncoding{.pretty = true, .sortedKeys = true, .escapeSlashes = false};

[[noreturn]] void cannotCreate() {
  throw PluginKitError(plugincode::ioFailure, QStringLiteral("Cannot create a new output directory."));
}

// The folder the new plugin goes in. Its handle is opened without following
// a link, whose refusal reads the same for every cause: a folder that is
// missing, is no folder or cannot be read is named as such first.
PluginDirectory openOutputParent(const QString& parent) {
  struct stat status {};
  const QByteArray encoded = QFile::encodeName(parent);
  // lstat describes a link itself, not its target, so a link passes these checks and is refused by
  // the open at the end. An error other than the two below, such as a forbidden parent folder, is
  // also left to that open.
  if (::lstat(encoded.constData(), &status) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      throw PluginKitError(plugincode::ioFailure, QStringLiteral("The folder ") + parent +
                                                      QStringLiteral(" for the new plugin does not exist."));
    }
  } else if (!S_ISLNK(status.st_mode) && !S_ISDIR(status.st_mode)) {
    throw PluginKitError(plugincode::ioFailure,
                         QStringLiteral("The path ") + parent + QStringLiteral(" is not a folder."));
  } else if (S_ISDIR(status.st_mode) && ::access(encoded.constData(), R_OK | X_OK) != 0) {
    // Opening the folder for reading needs R_OK and reaching entries in it needs X_OK. Write
    // permission is not looked at here; without it the mkdirat in scaffold fails.
    throw PluginKitError(plugincode::ioFailure,
                         QStringLiteral("The folder ") + parent + QStringLiteral(" cannot be read."));
  }
  // The checks above only choose a clearer message. The folder may change after them, so this open
  // applies its own conditions.
  return PluginDirectory::open(QUrl::fromLocalFile(parent));
}

PluginManifest sampleManifest(const CommandLine& line) {
  const QString apiOption = line.options.value(QStringLiteral("--api"), QStringLiteral("1"));
  // Compared as text, so that 01 or +1, which toInt would also read as 1, is refused and the
  // conversion below cannot fail.
  if (!QStringList{"1", "2", "3", "4"}.contains(apiOption)) usageError();
  const int api = apiOption.toInt();
  // With --api 3 and no --scope the sample gets document scope, an empty form and workspaceRead;
  // with --api 2 it gets selection scope and the sample form. An explicit --scope wins at every
  // api.
  const QString defaultScope = api >= 3 ? QStringLiteral("document") : QStringLiteral("selection");
  const QString scope = line.options.value(QStringLiteral("--scope"), defaultScope);
  if (scope != QLatin1String("selection") && scope != QLatin1String("document")) usageError();

  PluginManifest::Declaration declaration;
  declaration.id = line.options.value(QStringLiteral("--id"), QStringLiteral("org.example.my-command"));
  declaration.version = QStringLiteral("1.0.0");
  declaration.name = line.options.value(QStringLiteral("--name"), QStringLiteral("My text command"));
  declaration.scope = scope == QLatin1String("document") ? PluginScope::document : PluginScope::selection;
  if (api == 2) declaration.ui = PluginScaffoldTemplates::sampleForm();
  if (api >= 3) declaration.ui = PluginForm::make({});
  if (api == 3) declaration.permissions = std::vector{Permission::workspaceRead};
  if (api == 4) declaration.permissions = std::vector{Permission::workspaceRead, Permission::documentRead};
  declaration.api = api;
  return PluginManifest::make(std::move(declaration));
}

QByteArray encodedCases(const PluginManifest& manifest, PluginScaffoldTemplates::Set set) {
  std::vector<JSONValue> elements;
  for (const PluginDeveloperTools::TestCase& testCase : PluginScaffoldTemplates::sampleCases(set, manifest.scope())) {
    // Checked against the manifest being scaffolded, since its scope and api depend on the
    // options; a case that fails stops the run before cases.json is written.
    PluginDeveloperTools::checkCase(manifest, testCase);
    elements.push_back(testCase.toJSON());
  }
  return writeJSON(JSONValue::array(std::move(elements)), fileEncoding);
}

// The examples plugin, checked as `test` checks its cases before it runs
// them; a fault here is the tool's own.
void writeExamples(const PluginDirectory& staging) {
  const PluginManifest manifest = PluginManifest::decode(QByteArrayView(PluginScaffoldTemplates::examplesManifest()));
  const JSONValue cases =
      readStrictJSON(PluginScaffoldTemplates::examplesCases(), PluginDeveloperTools::casesFileBytes);
  for (const PluginDeveloperTools::TestCase& testCase :
       JSONDecoder(cases).decodeArray<PluginDeveloperTools::TestCase>())
    PluginDeveloperTools::checkCase(manifest, testCase);
  if (::mkdirat(staging.fd(), "examples", 0700) != 0) cannotCreate();
  const PluginDirectory examples = staging.openPackageDirectory(QStringLiteral("examples"));
  examples.createFile(QStringLiteral("manifest.json"), PluginScaffoldTemplates::examplesManifest());
  examples.createFile(QStringLiteral("command.js"), PluginScaffoldTemplates::examplesCommand());
  if (::mkdirat(examples.fd(), "tests", 0700) != 0) cannotCreate();
  // The temporary handle lives to the end of the full expression, so its descriptor is still open
  // while createFile runs.
  examples.openPackageDirectory(QStringLiteral("tests"))
      .createFile(QStringLiteral("cases.json"), PluginScaffoldTemplates::examplesCases());
}

void fillStaging(const PluginDirectory& staging, const QUrl& stagingURL, const PluginManifest& manifest) {
  const PluginScaffoldTemplates::Set set = PluginScaffoldTemplates::choose(manifest);
  const PluginScaffoldTemplates::Texts texts = PluginScaffoldTemplates::texts(set);
  staging.createFile(QStringLiteral("manifest.json"), writeJSON(manifest.toJSON(), fileEncoding));
  staging.createFile(QStringLiteral("command.js"), texts.command);
  staging.createFile(QStringLiteral("AGENTS.md"), texts.agents);
  staging.createFile(QStringLiteral("README.md"), texts.readme);
  staging.createFile(QStringLiteral("types.js"), texts.types);
  if (::mkdirat(staging.fd(), "tests", 0700) != 0) cannotCreate();
  const PluginDirectory tests = staging.openPackageDirectory(QStringLiteral("tests"));
  tests.createFile(QStringLiteral("cases.json"), encodedCases(manifest, set));
  if (set == PluginScaffoldTemplates::Set::hostRequest) writeExamples(staging);
  // The returned package is dropped; the call is here for what it throws. It must stay last, when
  // all files exist, and before the rename in scaffold, so that an unreadable package is never
  // published.
  PluginPackage::read(staging, stagingURL);
}

// Best effort, only the names this command writes: anything else found in
// the staging folder keeps it in place.
void removeStaging(const PluginDirectory& parent, const QString& name) noexcept {
  const QByteArray folderName = QFile::encodeName(name);
  int error = 0;
  const posix::UniqueFd folder = posix::openFileAt(parent.fd(), name, O_RDONLY | O_NOFOLLOW | O_DIRECTORY, 0, error);
  if (folder) {
    // Contents go before their folder, since AT_REMOVEDIR removes only an empty one.
    const posix::UniqueFd tests =
        posix::openFileAt(folder.get(), QStringLiteral("tests"), O_RDONLY | O_NOFOLLOW | O_DIRECTORY, 0, error);
    if (tests) ::unlinkat(tests.get(), "cases.json", 0);
    ::unlinkat(folder.get(), "tests", AT_REMOVEDIR);
    const posix::UniqueFd examples =
        posix::openFileAt(folder.get(), QStringLiteral("examples"), O_RDONLY | O_NOFOLLOW | O_DIRECTORY, 0, error);
    if (examples) {
      const posix::UniqueFd exampleTests =
          posix::openFileAt(examples.get(), QStringLiteral("tests"), O_RDONLY | O_NOFOLLOW | O_DIRECTORY, 0, error);
      if (exampleTests) ::unlinkat(exampleTests.get(), "cases.json", 0);
      ::unlinkat(examples.get(), "tests", AT_REMOVEDIR);
      for (const char* file : {"manifest.json", "command.js"}) ::unlinkat(examples.get(), file, 0);
    }
    ::unlinkat(folder.get(), "examples", AT_REMOVEDIR);
    // A file that fillStaging writes but this list lacks would keep the folder from being removed.
    for (const char* file : {"AGENTS.md", "README.md", "types.js", "manifest.json", "command.js", "command.wasm"}) {
      ::unlinkat(folder.get(), file, 0);
    }
  }
  ::unlinkat(parent.fd(), folderName.constData(), AT_REMOVEDIR);
}

}  // namespace

Report scaffold(const CommandLine& line) {
  const PluginManifest manifest = sampleManifest(line);
  const QUrl output = pathURL(line.positionals[0]);
  const PluginPathParts parts = splitLastComponent(output.toLocalFile());
  const PluginDirectory parent = openOutputParent(parts.parent);
  // This check gives the common case its own code before any work. An entry that appears later is
  // caught by noReplace in the rename.
  if (parent.containsEntry(parts.name)) {
    throw PluginKitError(plugincode::outputExists, QStringLiteral("Scaffold output already exists."));
  }

  // Staging lies beside the target because a rename cannot cross file systems; the random part
  // keeps two runs in one folder apart.
  const QString stagingName = QStringLiteral(".scaffold-") + uuidString(QUuid::createUuid());
  // Outside the try block: when this fails the folder is not ours, so nothing may be removed.
  if (::mkdirat(parent.fd(), QFile::encodeName(stagingName).constData(), 0700) != 0) cannotCreate();
  try {
    const PluginDirectory staging = parent.openPackageDirectory(stagingName);
    const QString stagingPath = parts.parent + QLatin1Char('/') + stagingName;
    fillStaging(staging, QUrl::fromLocalFile(stagingPath), manifest);
    if (posix::renameAt(parent.fd(), stagingName, parent.fd(), parts.name, posix::RenameMode::noReplace) != 0) {
      throw PluginKitError(plugincode::ioFailure, QStringLiteral("Cannot atomically publish output."));
    }
  } catch (...) {
    // The staging handle is already closed by the unwinding. The bare throw passes on the first
    // error, whatever the cleanup managed.
    removeStaging(parent, stagingName);
    throw;
  }
  posix::syncFile(parent.fd());

  // Past the try block, so a failure here leaves the published plugin in place.
  const PluginPackage package = PluginPackage::load(output);
  return {0, {}, package.contentHash(), std::nullopt, {}};
}

}  // namespace nv::plugintool
