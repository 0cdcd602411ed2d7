// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/PluginScaffoldTemplates.h"

#include "Editor/plugins/PluginForm.h"
#include "Editor/plugins/PluginHostRequest.h"
#include "Editor/plugins/PluginHostResponse.h"
#include "Editor/plugins/PluginManifest.h"
#include "Editor/plugins/PluginWorkspaceSnapshot.h"

namespace nv::PluginScaffoldTemplates {

namespace {

using PluginDeveloperTools::TestCase;
using File = PluginWorkspaceSnapshot::File;

// Chooses the scaffold set for a manifest and supplies its texts, sample form and test cases.
// choose() turns the manifest into a Set, which texts() and sampleCases() take as their key. The
// cases are put together from small helpers: snapshot() fills the input for an API level, the case
// functions add parameters, a workspace or responses, and makeCase() joins it with the expected
// outcome. Expected values are written by hand, so they must change together with the sample
// commands and sampleForm().
TestCase makeCase(QString name, PluginSnapshot input, PluginResult expected, QString expectedText) {
  return {std::move(name), std::move(input), std::move(expected), std::move(expectedText)};
}

// Fills only what the API level has: `params` from 2 up and `responses` at 4, both present but
// empty. A workspace is left to the caller.
PluginSnapshot snapshot(int api, PluginScope scope, QString text, qint64 selectionEnd) {
  PluginSnapshot input;
  input.api = api;
  input.scope = scope;
  input.text = std::move(text);
  input.selection = {0, selectionEnd};
  if (api >= 2) input.params = PluginParameters{};
  if (api == 4) input.responses = std::vector<PluginHostResponse>{};
  return input;
}

PluginResult edit(qint64 start, qint64 end, QString text) {
  return PluginResult::Edits{{PluginEdit{start, end, std::move(text)}}};
}

std::vector<TestCase> api1SelectionCases() {
  const QString kept = QStringLiteral("apple\r\npear");
  // The input has 18 UTF-16 units (5+2+4+2+5) and is replaced whole. The repeated apple goes
  // together with the break before it, so the result still has no final line break.
  return {makeCase("CRLF-no-final-newline", snapshot(1, PluginScope::selection, "apple\r\npear\r\napple", 18),
                   edit(0, 18, kept), kept),
          makeCase("idempotent", snapshot(1, PluginScope::selection, kept, 11), PluginResult::Noop{}, kept)};
}

std::vector<TestCase> api1DocumentCases() {
  // The heading inside the fence must stay out of the contents; Details, at level 2, is indented
  // by two spaces.
  const QString text = QStringLiteral("# Intro\r\n```md\r\n# Fake\r\n```\r\n## Details");
  const QString contents =
      QStringLiteral("<!-- norvel-toc:start -->\r\n- Intro\r\n  - Details\r\n<!-- norvel-toc:end -->\r\n");
  // Start equals end, so this edit is an insertion at the top. The second case feeds its output
  // back and expects no change.
  return {makeCase("CRLF-no-final-newline", snapshot(1, PluginScope::document, text, 0), edit(0, 0, contents),
                   contents + text),
          makeCase("idempotent", snapshot(1, PluginScope::document, contents + text, 0), PluginResult::Noop{},
                   contents + text)};
}

std::vector<TestCase> formCases(PluginScope scope) {
  const QString text = QStringLiteral("Hello\r\nworld");
  const auto input = [&](const QString& prefix, const QString& style, bool includeInput) {
    // In selection scope the selection must span the whole text, here 0 to 12.
    PluginSnapshot withParams = snapshot(2, scope, text, scope == PluginScope::selection ? text.size() : 0);
    // Replaces the empty set from snapshot(). Ids and types must match sampleForm(), and a
    // dropdown carries its value, not its label.
    withParams.params = PluginParameters{{"prefix", PluginParameterValue::string(prefix)},
                                         {"style", PluginParameterValue::string(style)},
                                         {"include_input", PluginParameterValue::boolean(includeInput)}};
    return withParams;
  };
  const auto textCase = [&](QString name, PluginSnapshot given, const QString& output) {
    return makeCase(std::move(name), std::move(given), PluginResult::Text{output}, output);
  };
  // In prefix-only, "Done" keeps its lower-case letters under "upper": the style applies to the
  // input, not to the prefix.
  return {textCase("form-defaults", input("Note: ", "plain", true), "Note: Hello\r\nworld"),
          textCase("uppercase", input("", "upper", true), "HELLO\r\nWORLD"),
          textCase("prefix-only", input("Done", "upper", false), "Done")};
}

std::vector<TestCase> workspaceCases() {
  PluginSnapshot input = snapshot(3, PluginScope::document, "# Notes", 0);
  input.workspace = PluginWorkspaceSnapshot{
      "Notes.md", {{"Notes.md", File::Kind::document}, {"images/cover.jpg", File::Kind::attachment}}, {}};
  // Documents and attachments both count, hence 2.
  return {makeCase("file-count", std::move(input), PluginResult::Text{"2"}, "2")};
}

std::vector<TestCase> hostRequestCases() {
  PluginSnapshot request = snapshot(4, PluginScope::document, "# Notes", 0);
  request.workspace =
      PluginWorkspaceSnapshot{"Notes.md", {{"Notes.md", File::Kind::document}, {"Other.md", File::Kind::document}}, {}};
  // The copy must be made before `request` is moved into its case below.
  PluginSnapshot answered = request;
  // The id must equal that of the request, as the command finds its answer by it.
  answered.responses = std::vector{PluginHostResponse::make("other", PluginHostResponse::Kind::text, "# Other")};
  return {makeCase("read-request", std::move(request),
                   PluginResult::Request{PluginHostRequest::make("other", PluginHostRequest::ReadDocument{"Other.md"})},
                   "# Notes"),
          makeCase("read-result", std::move(answered), PluginResult::Text{"# Other"}, "# Other")};
}

}  // namespace

Set choose(const PluginManifest& manifest) {
  // Tested first, so an API 4 manifest gets this set whatever its form or scope.
  if (manifest.api() == 4) return Set::hostRequest;
  if (manifest.api() == 3 && manifest.readsWorkspace()) return Set::workspace;
  if (!manifest.ui()) return manifest.scope() == PluginScope::selection ? Set::api1Selection : Set::api1Document;
  return Set::form;
}

// The order must follow the members of Texts; all are QByteArray, so the compiler would accept a
// swap.
Texts texts(Set set) { return {commandText(set), agentsText(set), readmeText(set), typesText(set)}; }

PluginForm sampleForm() {
  using Field = PluginFormField;
  // The form-defaults case repeats these defaults.
  return PluginForm::make({
      Field{Field::Text{"prefix", "Prefix", "Note: ", 64}},
      Field{Field::Dropdown{"style", "Style", "plain", {{"plain", "Original"}, {"upper", "Uppercase"}}}},
      Field{Field::Toggle{"include_input", "Include input", true}},
  });
}

std::vector<TestCase> sampleCases(Set set, PluginScope scope) {
  switch (set) {
    case Set::api1Selection:
      return api1SelectionCases();
    case Set::api1Document:
      return api1DocumentCases();
    case Set::form:
      return formCases(scope);
    case Set::workspace:
      return workspaceCases();
    case Set::hostRequest:
      return hostRequestCases();
  }
  // With no default label, compilers can warn about a Set value left out of the switch.
  Q_UNREACHABLE();
}

}  // namespace nv::PluginScaffoldTemplates
