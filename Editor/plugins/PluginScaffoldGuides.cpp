// SPDX-License-Identifier: GPL-3.0-or-later
// The guides of each scaffold set: AGENTS.md, the rules for automated
// authoring assistants, and README.md, for the author.
#include <QCoreApplication>
#include <QFile>

#include "Editor/plugins/PluginScaffoldTemplates.h"

// Where the build installs the program: the guides name it when no program
// runs (otherwise they name the running executable).
#ifndef NORVEL_INSTALLED_PROGRAM
#define NORVEL_INSTALLED_PROGRAM "/usr/local/bin/norvel"
#endif

namespace nv::PluginScaffoldTemplates {

namespace {

// Holds the Markdown guides as raw string literals and hands them out by scaffold set.
// agentsText() and readmeText() each keep a table indexed by the number of the Set value, so both
// tables must follow the order of the enum; the two API 1 sets share their texts. The rules for
// assistants go out as they stand, while a README is copied and has its @NORVEL@ marks replaced
// with the path from installedProgram(), which depends on whether a Qt application object exists
// at that moment. Limits and names are written out as plain text, so nothing here updates them
// when the host changes.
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

// The sample files of the form set have to keep these rules, since the author starts from them.
// sampleForm() does: its ids are ASCII and distinct, each field has a default of its own type, and
// the text default "Note: " takes 6 of its 64 UTF-16 units. formCases() follows the rule on
// `expectedText` by using one string both as the text result and as the expected text.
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

// choose() gives this guide only to an API 3 manifest that reads the workspace, which is why the
// permission is listed among the things to keep: without it the same manifest would be matched
// with another set. The synthetic snapshots it asks for look like the one in workspaceCases(),
// which lists its files by relative path and needs no real folder.
constexpr char workspaceAgents[] = R"md(# Norvel workspace plugin authoring

- Keep `"format": 3` and `"api": 3`, document scope, a form and the `workspace.read` permission.
- The application asks the user before each run.
- The snapshot holds workspace paths relative to the workspace folder and the resolved references of the current document.
- Tests use synthetic workspace snapshots.
- Return a text result, or edits confined to the document.
- Input and output JSON are at most 1 MiB each.
)md";

// The rule to look up the response first is what lets the command finish: each run starts afresh
// with the answers in `responses`, so a command that skipped the check would propose the same
// request again. hostRequestCases() shows both runs. With no responses the expected result is the
// request "other"; with a response of that id it is the text "# Other".
constexpr char hostRequestAgents[] = R"md(# Norvel host request example

- Keep `"format": 4` and `"api": 4` with the `workspace.read` and `document.read` permissions.
- Return one host request with a unique id.
- When run again, look up the response by its id in `responses` before proposing another request.
- The developer tool only runs the script on synthetic inputs and compares the result.
- `examples/` is a plugin that uses every result kind, permission and editor contribution; README.md explains each, and `test examples` runs one case per example.
)md";

// The @NORVEL@ marks must keep exactly this spelling, because readmeText() searches for these
// bytes with case taken into account and would leave any other form in the author's file. The
// literal also holds characters outside ASCII, such as the ellipsis in the menu names. It is a
// plain char array, so source and execution character set both have to be UTF-8 for the result to
// be the UTF-8 that the header promises.
constexpr char api1Readme[] = R"md(# My Norvel command

Edit `command.js` (the command), `manifest.json` (its id, name and scope) and `tests/cases.json` (its test cases). `types.js` describes the snapshot and the results for your editor; it is not installed.

Run these commands from inside this folder (`@NORVEL@` is the Norvel program this folder was made with; `@NORVEL@ plugin --help` explains them):

```sh
@NORVEL@ plugin validate . --json
@NORVEL@ plugin test . --json
@NORVEL@ plugin pack . ../MyCommand.norvelplug --json
```

Each command prints one JSON report. The exit status is 0 for success, 2 when the input or a test is rejected, and 3 for an input/output or runtime failure. `pack` keeps only `manifest.json` and `command.js`.

## Install and run it in Norvel

1. Pack the plugin: `@NORVEL@ plugin pack . ../MyCommand.norvelplug --json`.
2. In Norvel choose Plugins > Manage Plugins…, press Install Plugin… and choose the `MyCommand.norvelplug` folder.
3. Open a document and choose the plugin by its name in the Plugins menu.

To install a changed version, pack it to a new name and install that; Norvel asks before it replaces the old one.
)md";

// The command block, the exit statuses and the install steps are copies of those in the API 1
// README, not shared pieces, so a change to the command line has to be made in each README
// literal. What is particular to this one is the form: its values reach the command as `params`,
// under the field ids that sampleForm() and the Params type in types.js use.
constexpr char formReadme[] = R"md(# My Norvel native form command

Edit `command.js` (the command), `manifest.json` (its id, name, scope and form) and `tests/cases.json` (its test cases). The form in `manifest.json` is shown by Norvel itself before each run; its values reach the command as `params`. `types.js` describes the snapshot and the results for your editor; it is not installed.

Run these commands from inside this folder (`@NORVEL@` is the Norvel program this folder was made with; `@NORVEL@ plugin --help` explains them):

```sh
@NORVEL@ plugin validate . --json
@NORVEL@ plugin test . --json
@NORVEL@ plugin pack . ../MyCommand.norvelplug --json
```

Each command prints one JSON report. The exit status is 0 for success, 2 when the input or a test is rejected, and 3 for an input/output or runtime failure. `pack` keeps only `manifest.json` and `command.js`.

The command answers a text result, which Norvel offers to copy, insert or replace with a preview before anything changes.

## Install and run it in Norvel

1. Pack the plugin: `@NORVEL@ plugin pack . ../MyCommand.norvelplug --json`.
2. In Norvel choose Plugins > Manage Plugins…, press Install Plugin… and choose the `MyCommand.norvelplug` folder.
3. Open a document and choose the plugin by its name in the Plugins menu.

To install a changed version, pack it to a new name and install that; Norvel asks before it replaces the old one.
)md";

// One text serves every workspace scaffold, so it names only the id and name as the manifest
// entries to edit. The synthetic workspaces it mentions are of the kind built in workspaceCases():
// a document path, a list of files and an empty list of links, with the expected answer "2" for
// two files.
constexpr char workspaceReadme[] = R"md(# My Norvel workspace command

Edit `command.js` (the command), `manifest.json` (its id and name) and `tests/cases.json` (its test cases, with synthetic workspaces). `types.js` describes the snapshot and the results for your editor; it is not installed.

Run these commands from inside this folder (`@NORVEL@` is the Norvel program this folder was made with; `@NORVEL@ plugin --help` explains them):

```sh
@NORVEL@ plugin validate . --json
@NORVEL@ plugin test . --json
@NORVEL@ plugin pack . ../MyCommand.norvelplug --json
```

Norvel asks before each run whether the plugin may read the workspace's file paths.

## Install and run it in Norvel

1. Pack the plugin: `@NORVEL@ plugin pack . ../MyCommand.norvelplug --json`.
2. In Norvel choose Plugins > Manage Plugins…, press Install Plugin… and choose the `MyCommand.norvelplug` folder.
3. Open a document and choose the plugin by its name in the Plugins menu.

To install a changed version, pack it to a new name and install that; Norvel asks before it replaces the old one.
)md";

// The cells in the fenced samples near the end are separated by real tab characters, which a raw
// literal keeps as they are; turning them into spaces would make the samples break the table rule
// stated just above them. The example names in the tables refer to cases of
// examples/tests/cases.json, so renaming a case there means renaming it here. Case paths count
// from 0: in this set's own tests, `/0` is read-request and `/1` is read-result. The text may not
// contain a closing parenthesis followed directly by md and a quote, which would end the literal.
constexpr char hostRequestReadme[] = R"md(# Read another Norvel document

The command in `command.js` asks Norvel for another document of the workspace and answers its text. Edit `command.js`, `manifest.json` and `tests/cases.json`; `types.js` describes the snapshot, every request, response and result for your editor (it is not installed).

The folder `examples` is a second plugin that uses everything a plugin can do: each result kind, each permission, each editor contribution, the fence formats and a tool view. Every example below is one of its test cases in `examples/tests/cases.json`, named after the example; copy what you need.

## Check, test and pack

Run these commands from inside this folder (`@NORVEL@` is the Norvel program this folder was made with; `@NORVEL@ plugin --help` explains them):

```sh
@NORVEL@ plugin validate . --json
@NORVEL@ plugin test . --json
@NORVEL@ plugin test examples --json
@NORVEL@ plugin pack . ../MyCommand.norvelplug --json
```

Each command prints one JSON report: `"ok"` and a list of `"diagnostics"`, each with a `"code"`, a `"message"` and a `"path"` (for a test case, `/` and its index, counted from 0). The exit status is 0 for success, 2 when the plugin or a test is rejected, and 3 for a file or runtime failure. `test` runs the command in Norvel's restricted runtime and compares its result with the case's `expectedResult` (and `expectedText`, the document after the result, when given). `pack` keeps only `manifest.json` and `command.js`.

`tests/cases.json` is a list of cases, each `{"name": "…", "input": {…}, "expectedResult": {…}, "expectedText": "…"}`: `input` is the snapshot the command receives (below), `name` and `expectedText` may be left out. When a case fails with `test-mismatch`, `test` also writes to standard error what the command returned, as `/1 returned: {…}` for case 1, so you can compare it with `expectedResult`.

## Install and run it in Norvel

1. Pack the plugin: `@NORVEL@ plugin pack . ../MyCommand.norvelplug --json`.
2. In Norvel choose Plugins > Manage Plugins…, press Install Plugin… and choose the `MyCommand.norvelplug` folder. Norvel shows what the plugin may do before it installs it.
3. Open a document inside a workspace folder and choose the plugin by its name in the Plugins menu. Before each run Norvel shows what the plugin may read, with an Allow and Run button; a press of a tool view's button is a run too. Edits and workspace writes are shown for review, with Apply Changes, before anything changes.
4. Completions, inline styles and fences work as soon as the plugin is installed and enabled, without a run.

To install a changed version, pack it to a new name and install that; Norvel asks before it replaces the old one.

## The command

`command.js` defines one synchronous function `run(snapshot)` and returns one result. It has no imports, timers, promises, clock, random numbers, files or network: it asks Norvel through requests instead. The snapshot holds `api` (4), `scope` ("document"), `text` (the whole document), `selection`, `params` (the form's values), `workspace` (with `workspace.read`: the document's path and the workspace's files), `responses` (Norvel's answers to earlier requests) and, when an event started the run, `event`.

## Results

| `kind` | what Norvel does | example |
|---|---|---|
| `text` | shows the text to copy, insert or replace | `text` |
| `edits` | shows the changes to the document for review, then applies them | `edits` |
| `noop` | tells the user nothing changed | `noop` |
| `error` | shows the message; the code is always `unsupported-input` | `error` |
| `request` | answers the request and runs the command again with the answer in `responses` | `read-document-request`, `read-document-answer` |
| `workspaceWrites` | shows the new and changed files for review, then writes them all; a changed file keeps its permissions, a new one is readable by you only | `write-note`, `write-attachment` |
| `view` | shows a tool view in the window or its sidebar | `view` |

Edits use UTF-16 offsets into `text`, ascending and not overlapping. A request carries an `id`; when the command runs again, find the answer with `snapshot.responses.find((response) => response.id === "…")` before asking anything else.

## Permissions

List them in `"permissions"` of `manifest.json`. A result that needs a permission the manifest does not list is refused.

| permission | allows | example |
|---|---|---|
| `workspace.read` | `workspace` in the snapshot | every example |
| `document.read` | the request `document.read` (answer: `text`) | `read-document-request` |
| `document.write` | `workspaceWrites` of kind `document` (new or changed notes) | `write-note` |
| `attachment.read` | the requests `attachment.read` (answer: `base64`), `attachment.compress` and `attachment.crop` (answer: a picture a write can save with `"response"`) and `attachment.ocr` (the text it recognises) | `read-attachment` |
| `attachment.write` | `workspaceWrites` of kind `attachment`, from `"base64"` or from a `"response"` | `write-attachment` |
| `network.request` | the request `network.request` to the hosts in `"networkHosts"` (HTTPS; answer: `http` with `status`); Norvel asks the user first | `network` |
| `automation.run` | runs started by the events in `"triggers"` (`document.open`, `document.change`, `workspace.change`, `timer`); such runs cannot edit, write, show views or use the network, and Norvel reports the text they answer | `automation` |
| `view.present` | `view` results, and runs started by their buttons (`event.kind` `view.action`) | `view`, `view-refresh` |
| `editor.extend` | the `"contributions"` below | `fence` |

## Editor contributions

With `editor.extend`, `"contributions"` in `manifest.json` adds to the editor while the plugin is enabled (see `examples/manifest.json`). It holds at least one of the four below, and no two entries of a list share their trigger, name or language. A name here is 1 to 32 characters: lower-case ASCII letters and digits, starting with a letter, and hyphens; `validate` answers `invalid-contributions` at `/contributions`, without saying which entry, for any entry that breaks a rule of this section.

- `"completions"` (up to 16): `{"trigger": ";task", "insert": "- [ ] ", "label": "Task line"}`. The trigger is `;` and 1 to 32 lower-case letters, digits, `_` or `-`, starting with a letter; `insert` is at most 4096 bytes and may hold line breaks; `label` is at most 120 bytes on one line. Typing the trigger shows the label in the editor's completion list; Tab or Return replaces the trigger with `insert`.
- `"inline"` (up to 8): `{"name": "due", "style": "badge"}`. Text written `%%due:Friday%%` shows `Friday` as a badge; the styles are `accent`, `badge`, `muted` and `command` (a link that runs the plugin when clicked).
- `"shortcut"`: `{"key": "j", "modifiers": ["command", "option"]}`. One lower-case letter or digit; the modifiers are `command` (Ctrl), `option` (Alt), `control` (Meta) and `shift`, and must hold `command` with `option` or `control`. The plugin's item in the Plugins menu gets the shortcut unless the editor or another plugin has it; the Plugins window says why it was refused.
- `"blocks"` (up to 8): `{"language": "norvel-steps", "renderer": "table"}`. The language is `norvel-` followed by a name (`norvel-steps`, not `steps`). A fenced block in that language is drawn instead of shown as code once the caret is outside it; with the caret inside, its text shows for editing. The renderers and the body each takes:

  - `text`: 1 to 16 lines of text, drawn as written.
  - `table`: 1 to 16 lines; cells are separated by tabs; the first line is the header with 1 to 8 cells and every line has as many; a cell has at most 80 bytes.
  - `barChart`: 1 to 16 lines, each a label of at most 80 bytes, one tab and a number not below zero.
  - `script`: the command runs with `event` `{"kind": "render.block", "action": "<language>"}`, the block's body as `text` and no workspace, and answers a `text` result of at most 16 lines, which is drawn (example `fence`). It runs in the background, without asking; until it answers, the block shows as code.

  A body of at most 4096 bytes is drawn; one the renderer cannot read shows the line at fault and what it should hold under the block. For example, with tabs between the cells:

```norvel-steps
Step	Owner
Draft	Ann
Review	Bo
```

```norvel-chart
Drafts	3
Reviews	1.5
```

## Tool views

A `view` result shows a small view: `{"title": "…", "placement": "sidebar" or "window", "sections": […]}`. A section is `{"kind": "text", "text": "…"}`, `{"kind": "table", "columns": […], "rows": [[…]]}` or `{"kind": "action", "id": "refresh", "label": "Refresh"}`. Pressing a button runs the command again, after the same Allow and Run as any run, with `event` `{"kind": "view.action", "action": "refresh"}` and the current document (example `view-refresh`); answer with a new view, edits or writes (which need their own permissions, such as `document.write`).
)md";

}  // namespace

// By set, in the order of its cases.
QByteArray agentsText(Set set) {
  // The entry for a set stands at the position of its enum value: api1Selection is 0 and
  // hostRequest is 4, so the latter reads the fifth entry. A value added in the middle of Set
  // shifts the later ones, and the tables here, in readmeText() and in typesText() then need a new
  // entry at the same place. The pointers can be constexpr because the literals are arrays with
  // static storage.
  static constexpr const char* texts[] = {api1Agents, api1Agents, formAgents, workspaceAgents, hostRequestAgents};
  // The index is not checked, so `set` must be one of the declared values. The return converts the
  // pointer to a QByteArray, which copies the bytes up to the terminating null; the caller may
  // change its copy without touching the literal. No marks are replaced, as the agents texts hold
  // none.
  return texts[int(set)];
}

// The result depends on the process as well as on `set`: a running application yields its own
// path, and a process without an application object yields the installed one. A comparison with a
// stored README has to allow for that difference.
QByteArray readmeText(Set set) {
  // Both API 1 sets can share a README because its text leaves the scope to the manifest and
  // describes no particular sample command. The order must match the enum, as in agentsText().
  static constexpr const char* texts[] = {api1Readme, api1Readme, formReadme, workspaceReadme, hostRequestReadme};
  // The explicit QByteArray makes a copy that replace() can change in place, since the literal
  // itself is constant. Every occurrence is replaced and the inserted path is not searched again.
  // For a program at /opt/norvel/bin/norvel the first command becomes `/opt/norvel/bin/norvel
  // plugin validate . --json`.
  return QByteArray(texts[int(set)]).replace("@NORVEL@", installedProgram());
}

// The path is worked out on each call and not stored, so a call made before the application object
// exists does not fix the answer for later ones.
QByteArray installedProgram() {
  // The check has to come first: without an application object applicationFilePath() gives a
  // warning and an empty string, and the commands in the README would then begin with `plugin`.
  // encodeName() turns the path into the bytes Qt uses for file names on the platform, so a folder
  // name outside ASCII still leads to the program.
  if (QCoreApplication::instance()) return QFile::encodeName(QCoreApplication::applicationFilePath());
  // The macro must expand to a string literal, from which the QByteArray is built here. A build
  // that installs elsewhere defines it before this file is compiled; otherwise the default at the
  // top applies. The path is not looked up, so it may name a program that is not there yet.
  return NORVEL_INSTALLED_PROGRAM;
}

}  // namespace nv::PluginScaffoldTemplates
