// The guides of each scaffold set: AGENTS.md, the rules for automated
// authoring assistants, and README.md, for the author.
#include "Editor/plugins/PluginScaffoldTemplates.h"

// The installed program, named in the guides' commands; the build sets it
// from the installation prefix.
#ifndef NORVEL_INSTALLED_PROGRAM
#define NORVEL_INSTALLED_PROGRAM "/usr/local/bin/norvel"
#endif

namespace nv::PluginScaffoldTemplates {

namespace {

#define NORVEL_PLUGIN_COMMAND NORVEL_INSTALLED_PROGRAM " plugin"

constexpr char api1Agents[] = R"md(# Norvel v1 plugin authoring

- `command.js` defines one synchronous function `run(snapshot)` that returns one result.
- No imports, modules or packages; no file, network or process access; no timers, promises, clock or random numbers.
- Selection scope receives only the selected fragment, never an empty one; document scope receives the whole text.
- Offsets are UTF-16 code units; ranges are half-open.
- Edits are in ascending order with distinct starts and never overlap; no edit splits a surrogate pair or a CRLF.
- Return `noop` when nothing changes, and an error with code `unsupported-input` for Markdown the command does not support.
- Preserve untouched bytes, spelling, line endings and the final line break.
- A test case needs `input` and `expectedResult`; `expectedText` and `name` are optional.
- `validate` and `pack` never run the script.
- `test` needs the application's restricted runtime and never falls back to another engine.
- Each run has a 2-second deadline, a 32 MiB allocator-accounted heap budget, and 1 MiB limits for input and output JSON.
)md";

constexpr char formAgents[] = R"md(# Norvel v2 plugin authoring

- Keep `"format": 2` and `"api": 2` with `"ui"` schema 1.
- `command.js` defines one synchronous function `run(snapshot)`, under the same rules as API 1: no imports, I/O, timers, promises, clock or random numbers.
- The form is static: text, dropdown and toggle fields, at most 16.
- Field ids and choice values are ASCII and unique; every field has an explicit default of its own type.
- `maxLength` counts UTF-16 code units.
- The host validates every default and the complete `params`; it never coerces or fills in values.
- Showing the form never runs the script; submitting it runs the script once.
- A text result is read-only and offered for Copy, Insert or Replace with a preview before Apply; Replace covers the whole captured scope.
- For a text result, `expectedText` is the output text.
- Edits, noop and error results remain available.
- The limits of API 1 apply, plus text of at most 1 MiB and params JSON of at most 64 KiB.
)md";

constexpr char workspaceAgents[] = R"md(# Norvel workspace plugin authoring

- Keep `"format": 3` and `"api": 3`, document scope, a form and the `workspace.read` permission.
- The application asks the user before each run.
- The snapshot holds workspace paths relative to the workspace folder and the resolved references of the current document.
- Tests use synthetic workspace snapshots.
- Return a text result, or edits confined to the document.
- Input and output JSON are at most 1 MiB each.
)md";

constexpr char hostRequestAgents[] = R"md(# Norvel host request example

- Keep `"format": 4` and `"api": 4` with the `workspace.read` and `document.read` permissions.
- Return one host request with a unique id.
- When run again, look up the response by its id in `responses` before proposing another request.
- The developer tool only runs the script on synthetic inputs and compares the result.
)md";

constexpr char api1Readme[] = R"md(# My Norvel command

Edit `command.js` (the command), `manifest.json` (its id, name and scope) and `tests/cases.json` (its test cases). `types.js` describes the snapshot and the results for your editor; it is not installed.

Run these commands from inside this folder:

```sh
)md" NORVEL_PLUGIN_COMMAND R"md( validate . --json
)md" NORVEL_PLUGIN_COMMAND R"md( test . --json
)md" NORVEL_PLUGIN_COMMAND R"md( pack . ../MyCommand.norvelplug --json
```

Each command prints one JSON report. The exit status is 0 for success, 2 when the input or a test is rejected, and 3 for an input/output or runtime failure. `pack` keeps only `manifest.json` and `command.js`.

To install the packed plugin, choose Plugins > Manage Plugins > Install Plugin and select `MyCommand.norvelplug`.
)md";

constexpr char formReadme[] = R"md(# My Norvel native form command

Edit `command.js` (the command), `manifest.json` (its id, name, scope and form) and `tests/cases.json` (its test cases). The form in `manifest.json` is shown by Norvel itself before each run; its values reach the command as `params`. `types.js` describes the snapshot and the results for your editor; it is not installed.

Run these commands from inside this folder:

```sh
)md" NORVEL_PLUGIN_COMMAND R"md( validate . --json
)md" NORVEL_PLUGIN_COMMAND R"md( test . --json
)md" NORVEL_PLUGIN_COMMAND R"md( pack . ../MyCommand.norvelplug --json
```

Each command prints one JSON report. The exit status is 0 for success, 2 when the input or a test is rejected, and 3 for an input/output or runtime failure. `pack` keeps only `manifest.json` and `command.js`.

The command answers a text result, which Norvel offers to copy, insert or replace with a preview before anything changes.

To install the packed plugin, choose Plugins > Manage Plugins > Install Plugin and select `MyCommand.norvelplug`.
)md";

constexpr char workspaceReadme[] = R"md(# My Norvel workspace command

Edit `command.js` (the command), `manifest.json` (its id and name) and `tests/cases.json` (its test cases, with synthetic workspaces). `types.js` describes the snapshot and the results for your editor; it is not installed.

Run these commands from inside this folder:

```sh
)md" NORVEL_PLUGIN_COMMAND R"md( validate . --json
)md" NORVEL_PLUGIN_COMMAND R"md( test . --json
)md" NORVEL_PLUGIN_COMMAND R"md( pack . ../MyCommand.norvelplug --json
```

To install the packed plugin, choose Plugins > Manage Plugins > Install Plugin and select `MyCommand.norvelplug`.
)md";

constexpr char hostRequestReadme[] = R"md(# Read another Norvel document

The command asks Norvel for another document of the workspace and answers its text. Edit `command.js`, `manifest.json` and `tests/cases.json`; `types.js` describes the snapshot, the responses and the results for your editor.

Check the folder with the `validate`, `test` and `pack` commands of `)md" NORVEL_PLUGIN_COMMAND R"md(`.
)md";

#undef NORVEL_PLUGIN_COMMAND

}  // namespace

// By set, in the order of its cases.
QByteArray agentsText(Set set) {
  static constexpr const char* texts[] = {api1Agents, api1Agents, formAgents, workspaceAgents, hostRequestAgents};
  return texts[int(set)];
}

QByteArray readmeText(Set set) {
  static constexpr const char* texts[] = {api1Readme, api1Readme, formReadme, workspaceReadme, hostRequestReadme};
  return texts[int(set)];
}

QByteArray installedProgram() { return NORVEL_INSTALLED_PROGRAM; }

}  // namespace nv::PluginScaffoldTemplates
