// SPDX-License-Identifier: GPL-3.0-or-later
// The types.js of each scaffold set: type annotations for the author's
// editor, never run and never installed.
#include "Editor/plugins/PluginScaffoldTemplates.h"

namespace nv::PluginScaffoldTemplates {

namespace {

// Holds the types.js of each set as a raw literal of JSDoc typedefs, from which typesText() picks
// one by the number of the Set value. A scaffold gets a single types.js, so each literal is
// complete in itself and repeats shared types such as OffsetRange and Edit; a change to one of
// those has to be made in every literal that has it. The typedefs describe to the author's editor
// the same snapshots and results that the sample cases build in C++, and nothing checks that the
// two agree. This first text, for API 1, has neither `params` nor a text result.
constexpr char api1Types[] = R"js(// @ts-check
// Norvel 插件 API 1 的类型注解，只供编辑器检查使用：这里没有会运行的代码，也不会随插件安装。

/**
 * 文本中的一段范围：偏移量以 UTF-16 码元计，区间为半开区间 [start, end)。
 * @typedef {{ start: number, end: number }} OffsetRange
 */

/**
 * 插件的作用范围："selection" 只收到所选文本，"document" 收到整篇文档。
 * @typedef {"selection" | "document"} Scope
 */

/**
 * 插件收到的快照。text 只包含授权给插件的范围，而不是整篇文档（除非作用范围是 "document"）。
 * 在 "selection" 作用范围下，selection 总是从 0 到 text 的长度。
 * @typedef {{ api: 1, scope: Scope, text: string, selection: OffsetRange }} Snapshot
 */

/**
 * 一处替换：用 text 替换快照文本中 [start, end) 的内容；start 等于 end 时是插入。
 * @typedef {{ start: number, end: number, text: string }} Edit
 */

/**
 * 示例命令可能返回的结果。宿主会重新校验所有内容（范围、顺序、大小），之后才会修改文档。
 * @typedef {{ kind: "edits", edits: Edit[] }
 *   | { kind: "noop" }
 *   | { kind: "error", code: "unsupported-input", message: string }} Result
 */

/**
 * command.js 中定义的同步命令函数。
 * @callback RunCommand
 * @param {Snapshot} snapshot
 * @returns {Result}
 */

/**
 * manifest.json 的内容。
 * @typedef {{ format: 1, api: 1, id: string, version: string, name: string, scope: Scope }} Manifest
 */
)js";

// Params is written by hand for the three fields of sampleForm(): an editor that checks types
// accepts "plain" and "upper" for `style` and marks any other value, so a new option or field in
// the form has to be added here too. An author who changes the form in the manifest changes Params
// in the same way. The three field types are told apart by `kind`, which also settles the type of
// `default`: a string for text and dropdown, a boolean for toggle. In `maxLength`, a character
// outside the basic plane counts as two.
constexpr char formTypes[] = R"js(// @ts-check
// Type annotations for Norvel plugin API 2, for your editor only: nothing here
// runs, and this file is not installed with the plugin.

/**
 * A range of the snapshot's text in UTF-16 code units, half-open.
 * @typedef {{ start: number, end: number }} OffsetRange
 */

/** @typedef {"selection" | "document"} Scope */

/**
 * The values of the form, one per field.
 * @typedef {{ prefix: string, style: "plain" | "upper", include_input: boolean }} Params
 */

/**
 * What the command receives: only the authorised text (the selection, or
 * the whole document in document scope).
 * @typedef {{ api: 2, scope: Scope, text: string, selection: OffsetRange, params: Params }} Snapshot
 */

/**
 * Replaces [start, end) of the snapshot's text; an insertion when start equals end.
 * @typedef {{ start: number, end: number, text: string }} Edit
 */

/**
 * The results a command may return; the host validates each one again.
 * @typedef {{ kind: "text", text: string }
 *   | { kind: "edits", edits: Edit[] }
 *   | { kind: "noop" }
 *   | { kind: "error", code: "unsupported-input", message: string }} Result
 */

/**
 * The synchronous command defined in command.js.
 * @callback RunCommand
 * @param {Snapshot} snapshot
 * @returns {Result}
 */

/**
 * A text field; maxLength counts UTF-16 code units.
 * @typedef {{ kind: "text", id: string, label: string, default: string, maxLength: number }} TextField
 */

/** @typedef {{ value: string, label: string }} DropdownOption */

/**
 * A dropdown; its default is the value of one option.
 * @typedef {{ kind: "dropdown", id: string, label: string, default: string, options: DropdownOption[] }} DropdownField
 */

/** @typedef {{ kind: "toggle", id: string, label: string, default: boolean }} ToggleField */

/** @typedef {TextField | DropdownField | ToggleField} FormField */

/** @typedef {{ schema: 1, fields: FormField[] }} Form */

/**
 * The contents of manifest.json.
 * @typedef {{ format: 2, api: 2, id: string, version: string, name: string, scope: Scope, ui: Form }} Manifest
 */
)js";

// WorkspaceLink is split by `status` so that only a resolved link has a `path`; a type checker
// therefore asks the command to test the status before it reads the path. `workspace` is a
// required member, since choose() gives this set only to manifests that read the workspace.
// `params` is an open record of strings and booleans, as no particular form belongs to this text.
// The input of workspaceCases() fits these types: the document Notes.md, two files, one of each
// kind, and an empty list of links.
constexpr char workspaceTypes[] = R"js(// @ts-check
// Type annotations for Norvel plugin API 3, for your editor only: nothing here
// runs, and this file is not installed with the plugin.

/**
 * A range of the snapshot's text in UTF-16 code units, half-open.
 * @typedef {{ start: number, end: number }} OffsetRange
 */

/** @typedef {"selection" | "document"} Scope */

/**
 * A file of the workspace, by its path relative to the workspace folder.
 * @typedef {{ path: string, kind: "document" | "attachment" }} WorkspaceFile
 */

/**
 * A reference of the current document: resolved ones carry the path of the
 * file they lead to.
 * @typedef {{ target: string, kind: "markdown" | "wiki" | "image", status: "resolved", path: string }
 *   | { target: string, kind: "markdown" | "wiki" | "image", status: "missing" | "outsideWorkspace" | "unsupported" }} WorkspaceLink
 */

/**
 * The workspace as the command sees it: the current document's path, every
 * file, and where each reference of the document leads.
 * @typedef {{ document: string, files: WorkspaceFile[], links: WorkspaceLink[] }} Workspace
 */

/**
 * What the command receives.
 * @typedef {{ api: 3, scope: Scope, text: string, selection: OffsetRange, params: Record<string, string | boolean>, workspace: Workspace }} Snapshot
 */

/**
 * Replaces [start, end) of the document's text; an insertion when start equals end.
 * @typedef {{ start: number, end: number, text: string }} Edit
 */

/**
 * The results a command may return; the host validates each one again.
 * @typedef {{ kind: "text", text: string }
 *   | { kind: "edits", edits: Edit[] }
 *   | { kind: "noop" }
 *   | { kind: "error", code: "unsupported-input", message: string }} Result
 */

/**
 * The synchronous command defined in command.js.
 * @callback RunCommand
 * @param {Snapshot} snapshot
 * @returns {Result}
 */
)js";

// The `id` ties the types together: a request carries one, the response to it has the same, and an
// attachment write can name it in `response` in place of Base64 bytes. `workspace` and `event` are
// optional, because the first needs its permission and the second is there only when an event
// started the run. `responses` is required and may be empty, which matches snapshot() setting an
// empty list for API 4. Of the response kinds only `http` has a `status`, so a command has to test
// `kind` before reading it. The request and response kinds are also listed in the README of this
// set and should be kept in step with it.
constexpr char hostRequestTypes[] = R"js(// @ts-check
// Type annotations for Norvel plugin API 4, for your editor only: nothing here
// runs, and this file is not installed with the plugin.

/**
 * A range of the snapshot's text in UTF-16 code units, half-open.
 * @typedef {{ start: number, end: number }} OffsetRange
 */

/** @typedef {"selection" | "document"} Scope */

/**
 * A file of the workspace, by its path relative to the workspace folder.
 * @typedef {{ path: string, kind: "document" | "attachment" }} WorkspaceFile
 */

/**
 * A link of the current document: its target as written, and the file it
 * reaches when it is resolved.
 * @typedef {{ target: string, kind: "markdown" | "wiki" | "image", status: "resolved" | "missing" | "outsideWorkspace" | "unsupported", path?: string }} WorkspaceLink
 */

/**
 * @typedef {{ document: string, files: WorkspaceFile[], links: WorkspaceLink[] }} Workspace
 */

/**
 * The host's answer to an earlier request, found by its id: a text (a
 * document, recognised text), Base64 bytes (an attachment), an HTTPS body
 * with its status, or a picture that a workspace write can save.
 * @typedef {{ id: string, kind: "text", value: string }
 *   | { id: string, kind: "base64", value: string }
 *   | { id: string, kind: "http", value: string, status: number }
 *   | { id: string, kind: "asset", value: string }} Response
 */

/**
 * What started the run, when it was not the user's command.
 * @typedef {{ kind: "document.open" | "document.change" | "workspace.change" | "timer" }
 *   | { kind: "view.action", action: string }
 *   | { kind: "render.block", action: string }} HostEvent
 */

/**
 * What the command receives; responses is empty on the first run.
 * @typedef {{ api: 4, scope: Scope, text: string, selection: OffsetRange, params: Record<string, string | boolean>, workspace?: Workspace, responses: Response[], event?: HostEvent }} Snapshot
 */

/** @typedef {{ id: string, kind: "document.read", path: string }} ReadDocumentRequest */
/** @typedef {{ id: string, kind: "attachment.read", path: string }} ReadAttachmentRequest */
/**
 * Quality from 0 to 1.
 * @typedef {{ id: string, kind: "attachment.compress", path: string, quality: number }} CompressAttachmentRequest
 */
/** @typedef {{ id: string, kind: "attachment.crop", path: string, x: number, y: number, width: number, height: number }} CropAttachmentRequest */
/** @typedef {{ id: string, kind: "attachment.ocr", path: string }} RecognizeTextRequest */
/**
 * HTTPS to one of the manifest's networkHosts; no body with GET.
 * @typedef {{ id: string, kind: "network.request", url: string, method: "GET" | "POST", body?: string, headers?: Record<string, string> }} NetworkRequest
 */

/**
 * @typedef {ReadDocumentRequest | ReadAttachmentRequest | CompressAttachmentRequest | CropAttachmentRequest
 *   | RecognizeTextRequest | NetworkRequest} Request
 */

/**
 * Replaces [start, end) of the document's text; an insertion when start equals end.
 * @typedef {{ start: number, end: number, text: string }} Edit
 */

/**
 * A new or changed file of the workspace, by its relative path: a document's
 * text, or an attachment's bytes in Base64 or from the response with that id.
 * @typedef {{ kind: "document", path: string, text: string }
 *   | { kind: "attachment", path: string, base64: string }
 *   | { kind: "attachment", path: string, response: string }} WorkspaceWrite
 */

/**
 * @typedef {{ kind: "text", text: string }
 *   | { kind: "table", columns: string[], rows: string[][] }
 *   | { kind: "action", id: string, label: string }} ViewSection
 */

/**
 * @typedef {{ title: string, placement?: "window" | "sidebar", sections: ViewSection[] }} ToolView
 */

/**
 * Every result a command may return; the host validates each one again.
 * @typedef {{ kind: "text", text: string }
 *   | { kind: "edits", edits: Edit[] }
 *   | { kind: "noop" }
 *   | { kind: "error", code: "unsupported-input", message: string }
 *   | { kind: "request", request: Request }
 *   | { kind: "workspaceWrites", writes: WorkspaceWrite[] }
 *   | { kind: "view", view: ToolView }} Result
 */

/**
 * The synchronous command defined in command.js.
 * @callback RunCommand
 * @param {Snapshot} snapshot
 * @returns {Result}
 */
)js";

}  // namespace

// Serves as the `types` part of texts(). Both API 1 sets get the same text, since its Scope type
// covers selection and document alike. The table has to grow with the enum: a value added after
// hostRequest would have the number 5 and needs a sixth entry here, or the lookup would read
// beyond the table.
QByteArray typesText(Set set) {
  // By set, in the order of its cases.
  static constexpr const char* texts[] = {api1Types, api1Types, formTypes, workspaceTypes, hostRequestTypes};
  // The cast is needed because a scoped enum does not convert to an index by itself. Building the
  // QByteArray copies the text up to its terminating null, so the caller owns the bytes. They go
  // out unchanged: the types name no program path, so the replacement that readmeText() makes has
  // no counterpart here.
  return texts[int(set)];
}

}  // namespace nv::PluginScaffoldTemplates
