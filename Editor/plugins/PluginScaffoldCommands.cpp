// SPDX-License-Identifier: GPL-3.0-or-later
// The sample command.js of each scaffold set.
#include "Editor/plugins/PluginScaffoldTemplates.h"

namespace nv::PluginScaffoldTemplates {

namespace {

// The line records both API 1 samples read their text by.
constexpr char recordHelpers[] = R"js(/**
 * The text cut after each line feed; the last record has none when the text
 * does not end with one.
 * @param {string} text
 * @returns {string[]}
 */
function records(text) {
  const result = [];
  let start = 0;
  for (let newline = text.indexOf("\n"); newline >= 0; newline = text.indexOf("\n", start)) {
    result.push(text.slice(start, newline + 1));
    start = newline + 1;
  }
  if (start < text.length) result.push(text.slice(start));
  return result;
}

/**
 * @param {string} record
 * @returns {string}
 */
function bodyOf(record) {
  if (record.endsWith("\r\n")) return record.slice(0, -2);
  if (record.endsWith("\n")) return record.slice(0, -1);
  return record;
}

)js";

// Removes repeated lines from the selection.
constexpr char api1SelectionHead[] = R"js(// Removes repeated lines from the selected text, keeping the first of each.

const failure = { kind: "error", code: "unsupported-input", message: "Select nonempty plain text lines." };

)js";
// Works only after the head, which defines failure, and the helpers, which define records and
// bodyOf. Lines are compared without their line break, so "a" ended by CRLF and "a" ended by LF
// count as the same, and repeated blank lines are dropped too. One line that looks like markup
// refuses the whole selection. For "a\nb\na" the kept records join to "a\nb\n"; as the input had
// no final break, that one is cut and the answer is "a\nb". The change is given as a single edit
// over the whole text, since API 1 has no text results.
constexpr char api1Selection[] = R"js(/**
 * Plain text only: nothing that Markdown could read as markup.
 * @param {string} body
 * @returns {boolean}
 */
function isPlainLine(body) {
  if (body.includes("\r") || /[#*`~\[\]<>|\\]/.test(body)) return false;
  const trimmed = body.replace(/^\s+/, "");
  return !/^[-+]\s/.test(trimmed) && !/^\d+[.)]\s/.test(trimmed) && !/^(?:-{3,}|={3,})$/.test(trimmed);
}

/**
 * @param {Snapshot} snapshot
 * @returns {Result}
 */
function run(snapshot) {
  const text = snapshot.text;
  if (snapshot.scope !== "selection" || text.length === 0) return failure;
  const seen = new Set();
  const kept = [];
  for (const record of records(text)) {
    const body = bodyOf(record);
    if (!isPlainLine(body)) return failure;
    if (seen.has(body)) continue;
    seen.add(body);
    kept.push(record);
  }
  let result = kept.join("");
  if (!text.endsWith("\n")) {
    if (result.endsWith("\r\n")) result = result.slice(0, -2);
    else if (result.endsWith("\n")) result = result.slice(0, -1);
  }
  if (result === text) return { kind: "noop" };
  return { kind: "edits", edits: [{ start: 0, end: text.length, text: result }] };
}
)js";

// Writes a table of contents between two marker lines.
constexpr char api1DocumentHead[] = R"js(// Writes a table of contents of the document's headings between two marker
// lines, at the top (after any front matter) or over the previous one.

const failure = {
  kind: "error",
  code: "unsupported-input",
  message: "Use closed fences/front matter, plain ATX headings, and at most one TOC marker pair.",
};
const startMarker = "<!-- norvel-toc:start -->";
const endMarker = "<!-- norvel-toc:end -->";

)js";
// Needs the head's markers and failure, and the helpers. Offsets grow by whole records, line break
// included, so a region covers both marker lines. Lines in a region or a code fence are skipped,
// so an old table or sample code adds no headings. For "# A\n## B\n" the smallest level is 1 and
// the items are "- A" and "  - B", placed between the markers at offset 0. A second run builds the
// same block over the region and answers noop. With markers but no headings, the block is just the
// two markers. Doubtful input is refused rather than guessed at.
constexpr char api1Document[] = R"js(/**
 * @param {Snapshot} snapshot
 * @returns {Result}
 */
function run(snapshot) {
  const text = snapshot.text;
  if (snapshot.scope !== "document" || /\r(?!\n)/.test(text)) return failure;
  const lines = records(text);
  const lineBreak = /\r?\n/.exec(text);
  const ending = lineBreak ? lineBreak[0] : "\n";

  // Front matter: the table goes after it.
  let index = 0;
  let insertAt = 0;
  let afterFrontMatterBreak = true;
  if (lines.length > 0 && bodyOf(lines[0]) === "---") {
    let offset = lines[0].length;
    for (index = 1; index < lines.length; index++) {
      const body = bodyOf(lines[index]);
      offset += lines[index].length;
      if (body === "---" || body === "...") break;
    }
    if (index === lines.length) return failure;
    afterFrontMatterBreak = lines[index].endsWith("\n");
    insertAt = offset;
    index += 1;
  }

  let offset = insertAt;
  let regionStart = -1;
  /** @type {OffsetRange | null} */
  let region = null;
  /** @type {{ marker: string, length: number } | null} */
  let fence = null;
  /** @type {{ level: number, title: string }[]} */
  const headings = [];
  for (; index < lines.length; index++) {
    const body = bodyOf(lines[index]);
    const lineStart = offset;
    offset += lines[index].length;
    if (regionStart >= 0) {
      if (body === startMarker) return failure;
      if (body === endMarker) {
        region = { start: regionStart, end: offset };
        regionStart = -1;
      }
      continue;
    }
    if (fence) {
      const close = /^ {0,3}(`+|~+)[ \t]*$/.exec(body);
      if (close && close[1][0] === fence.marker && close[1].length >= fence.length) fence = null;
      continue;
    }
    if (body === startMarker) {
      if (region) return failure;
      regionStart = lineStart;
      continue;
    }
    if (body === endMarker) return failure;
    const open = /^ {0,3}(`{3,}|~{3,})(.*)$/.exec(body);
    if (open) {
      if (open[1][0] === "`" && open[2].includes("`")) return failure;
      fence = { marker: open[1][0], length: open[1].length };
      continue;
    }
    const heading = /^(#{1,6})(?:[ \t]+(.*))?$/.exec(body);
    if (heading) {
      const title = (heading[2] || "").replace(/[ \t]+$/, "").replace(/(?:^|[ \t]+)#+$/, "").trim();
      if (title === "" || /[#*_`~\[\]<>\\!]/.test(title)) return failure;
      headings.push({ level: heading[1].length, title });
      continue;
    }
    if (/^ {1,3}#{1,6}(?:[ \t]|$)/.test(body) || /^(?:=+|-+)[ \t]*$/.test(body)) return failure;
  }
  if (regionStart >= 0 || fence) return failure;
  if (headings.length === 0 && !region) return { kind: "noop" };

  const smallest = Math.min(...headings.map((h) => h.level));
  const items = headings.map((h) => "  ".repeat(h.level - smallest) + "- " + h.title);
  let block = [startMarker, ...items, endMarker].join(ending);
  const target = region || { start: insertAt, end: insertAt };
  if (region) {
    if (text.slice(region.start, region.end).endsWith("\n")) block += ending;
  } else {
    block += ending;
    if (insertAt > 0 && !afterFrontMatterBreak) block = ending + block;
  }
  if (text.slice(target.start, target.end) === block) return { kind: "noop" };
  return { kind: "edits", edits: [{ start: target.start, end: target.end, text: block }] };
}
)js";

// Reads params.prefix, params.include_input and params.style, so the form's field names have to
// match these. With prefix "> ", style "upper" and the text "abc" the answer is "> ABC"; with the
// input switched off it is just "> ". Capitals apply to the document's text, not to the prefix.
// The answer is a text result, so it needs API 2 or later.
constexpr char formCommand[] = R"js(// Answers the form's prefix, followed by the text when "Include input" is on,
// in capitals when the style is "upper".

/**
 * @param {Snapshot} snapshot
 * @returns {Result}
 */
function run(snapshot) {
  const params = snapshot.params;
  let body = "";
  if (params.include_input) body = params.style === "upper" ? snapshot.text.toUpperCase() : snapshot.text;
  return { kind: "text", text: params.prefix + body };
}
)js";

// Counts every entry of the file list, attachments as well as documents and the open document
// itself. The number is turned into a string because a text result carries a string. It reads
// snapshot.workspace directly, so the run has to be given a workspace.
constexpr char workspaceCommand[] = R"js(// Answers the number of files in the workspace.

/**
 * @param {Snapshot} snapshot
 * @returns {Result}
 */
function run(snapshot) {
  return { kind: "text", text: String(snapshot.workspace.files.length) };
}
)js";

// Takes two runs. In the first no response has the id "other", so it picks the first document that
// isn't the open one and asks for it. In the next run the answer is among the responses and its
// value becomes the text. The answer has to be looked for first: otherwise the script would send
// the same id again, which the result validator refuses as not fresh. Without a workspace, or with
// no second document in it, the script answers a plain sentence instead of a request.
constexpr char hostRequestCommand[] =
    R"js(// Asks the host for another document of the workspace, then answers its text.

/**
 * @param {Snapshot} snapshot
 * @returns {Result}
 */
function run(snapshot) {
  const answer = snapshot.responses.find((response) => response.id === "other");
  if (answer) return { kind: "text", text: answer.value };
  const workspace = snapshot.workspace;
  const other = workspace
    ? workspace.files.find((file) => file.kind === "document" && file.path !== workspace.document)
    : undefined;
  if (!other) return { kind: "text", text: "No other documents in this workspace." };
  return { kind: "request", request: { id: "other", kind: "document.read", path: other.path } };
}
)js";

}  // namespace

// Gives the complete script for a set as a byte array of its own. The switch has no default, so
// compilers that check enum switches can point out a set that has no case yet.
QByteArray commandText(Set set) {
  switch (set) {
    case Set::api1Selection:
      // The head comes first so that its comment opens the script and its constants are set before
      // run is called. The QByteArray around the first piece is needed: + cannot join two char
      // arrays, but it can append one to a QByteArray.
      return QByteArray(api1SelectionHead) + recordHelpers + api1Selection;
    case Set::api1Document:
      // Built like the selection sample with the same helpers, so a change to recordHelpers
      // reaches both scripts and has to suit both.
      return QByteArray(api1DocumentHead) + recordHelpers + api1Document;
    case Set::form:
      // This sample and the two below are complete in one literal, which converts to QByteArray up
      // to its terminating null.
      return formCommand;
    case Set::workspace:
      return workspaceCommand;
    case Set::hostRequest:
      return hostRequestCommand;
  }
  // Reached only by a value outside the enum. In release builds the compiler may assume this never
  // happens, so a new set must get its case above.
  Q_UNREACHABLE();
}

}  // namespace nv::PluginScaffoldTemplates
