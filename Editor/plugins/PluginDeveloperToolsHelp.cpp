// SPDX-License-Identifier: GPL-3.0-or-later
// The usage a person reads: the tool's commands, and each command's
// arguments and options.
#include "Editor/plugins/PluginDeveloperTools.h"

namespace nv::PluginDeveloperTools {

namespace {

// Picks and fills in the help text a person reads. helpText() decides from the arguments alone
// whether help is wanted, chooses the general text or that of one command, and puts the program's
// name into it; otherwise it returns nothing. The texts restate option names, defaults and exit
// codes that other code decides, so they have to be changed together with it.
constexpr char overview[] = R"(Usage: %1 plugin COMMAND ARGUMENTS... [--json]

Tools for writing Norvel plugins:
  scaffold FOLDER               create a new plugin with a guide, types and tests
  validate FOLDER               check a plugin folder as Norvel does when installing it
  test FOLDER                   run the plugin's test cases in Norvel's restricted runtime
  pack FOLDER OUTPUT.norvelplug write the installable copy of a plugin

Each command prints one JSON report on standard output and exits with 0 on
success, 2 when the arguments, the plugin or a test are rejected, and 3 for a
file or runtime failure. --json may be given and changes nothing.

Run "%1 plugin COMMAND --help" for the options of one command.
)";

// The options named here have to match those optionsOf() allows for scaffold, or the parser
// rejects what the help offers.
constexpr char scaffoldHelp[] =
    R"(Usage: %1 plugin scaffold FOLDER [--id ID] [--name NAME] [--scope selection|document] [--api 1|2|3|4] [--json]

Creates FOLDER (it must not exist yet; its parent must) holding a sample plugin:
manifest.json, command.js, README.md (the guide), AGENTS.md, types.js and
tests/cases.json.

  --id ID        the plugin's id, lower-case words joined by dots (default org.example.my-command)
  --name NAME    the name the Plugins menu shows (default "My text command")
  --scope S      what the command receives: the selection, or the whole document
                 (default selection for API 1 and 2, document for API 3 and 4)
  --api N        the plugin API: 1 text edits, 2 a form, 3 workspace reads,
                 4 host requests, workspace writes, editor contributions,
                 fence renderers and tool views (default 1)
)";

constexpr char validateHelp[] = R"(Usage: %1 plugin validate FOLDER [--json]

Checks the plugin in FOLDER as Norvel checks it when installing it: manifest.json
and command.js are read and checked, nothing is run. The report's "digest" is
the plugin's content hash.
)";

// The default file and the "/0" form of the path are both set in test().
constexpr char testHelp[] = R"(Usage: %1 plugin test FOLDER [--cases FILE] [--json]

Runs each test case of FOLDER/tests/cases.json (or FILE) through the plugin in
Norvel's restricted runtime and compares its result with the case's
"expectedResult" (and "expectedText" when given). Every failing case is one
diagnostic whose "path" starts with the case's index, as in "/0".

  --cases FILE   the test cases to run instead of FOLDER/tests/cases.json
)";

constexpr char packHelp[] = R"(Usage: %1 plugin pack FOLDER OUTPUT.norvelplug [--json]

Checks the plugin in FOLDER as validate does and writes its installable copy to
OUTPUT.norvelplug, a new folder holding manifest.json and command.js only.
Install it in Norvel with Plugins > Manage Plugins > Install Plugin.
)";

bool asksForHelp(const QString& argument) {
  return argument == QLatin1String("--help") || argument == QLatin1String("-h");
}

}  // namespace

std::optional<QString> helpText(const QStringList& arguments, const QString& program) {
  // "--json" anywhere wins over a request for help, so "pack --help --json" returns nothing here.
  if (arguments.contains(QStringLiteral("--json"))) return std::nullopt;
  // The size is tested first, which keeps an empty list from being indexed.
  const bool alone = arguments.size() == 1 && (asksForHelp(arguments[0]) || arguments[0] == QLatin1String("help"));
  // "-h" only right after the command: further on it may be an option's value.
  const bool afterCommand =
      (arguments.size() == 2 && (asksForHelp(arguments[1]) || arguments[0] == QLatin1String("help"))) ||
      (arguments.size() > 2 && arguments.last() == QLatin1String("--help"));
  // Past this line there is at least one argument, so arguments[0] below exists.
  if (!alone && !afterCommand) return std::nullopt;
  // "help pack" takes the second word and "pack --help" the first; both give "pack".
  const QString command = arguments[0] == QLatin1String("help") && arguments.size() == 2 ? arguments[1] : arguments[0];
  // Stays in place when no command matches, as for a lone "--help" or an unknown name.
  const char* text = overview;
  if (command == QLatin1String("scaffold")) text = scaffoldHelp;
  if (command == QLatin1String("validate")) text = validateHelp;
  if (command == QLatin1String("test")) text = testHelp;
  if (command == QLatin1String("pack")) text = packHelp;
  // arg() replaces every "%1", so the general text may use it twice. A new text has to contain
  // "%1" and no other percent sign followed by a digit, which arg() could take for a place marker.
  return QString::fromUtf8(text).arg(program);
}

}  // namespace nv::PluginDeveloperTools
