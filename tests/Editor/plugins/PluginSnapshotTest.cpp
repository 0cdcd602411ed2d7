// SPDX-License-Identifier: GPL-3.0-or-later
// The run's input: its own rules in order, its JSON form, and the checks
// against the manifest of the plugin that runs it.
#include <gtest/gtest.h>

#include <functional>

#include "Editor/plugins/JSONWriter.h"
#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginManifest.h"
#include "Editor/plugins/PluginSnapshot.h"
#include "tests/support/PluginFailure.h"

namespace nv {
using nv::testing::decodeFailure;
using nv::testing::failureOf;
using nv::testing::noFailure;
using nv::testing::PluginFailure;

namespace {

using EventKind = PluginHostEvent::Kind;
using Permission = PluginManifest::Permission;

// The smallest valid workspace: its document is also in its file list. The broken workspace case
// below relies on that link and breaks it by renaming the document alone.
PluginWorkspaceSnapshot workspace() {
  return {"today.md", {{"today.md", PluginWorkspaceSnapshot::File::Kind::document}}, {}};
}

// A valid snapshot of each API, document scope over "hello".
PluginSnapshot snapshot(int api) {
  // Callers change one thing in this snapshot, so it must pass validate() as it stands for APIs 1
  // to 4. The selection {1, 3} lies inside the five characters; a test that shortens the text has
  // to set the selection too.
  PluginSnapshot s;
  s.api = api;
  s.text = "hello";
  s.selection = {1, 3};
  if (api >= 2) s.params = PluginParameters{};
  // API 3 requires a workspace. API 4 may go without one, which the manifest checks below use, so
  // it is left unset there.
  if (api == 3) s.workspace = workspace();
  // Present but empty is not the same as absent: API 4 accepts an empty list and refuses a missing
  // one. Cases that append responses also need the optional to hold a value.
  if (api == 4) s.responses = std::vector<PluginHostResponse>{};
  return s;
}

PluginHostResponse response(const QString& id) {
  // Kind and text are fixed, so two responses differ by id alone and a refusal of a repeated one
  // can only come from the id.
  return PluginHostResponse::make(id, PluginHostResponse::Kind::text, "x");
}

// For rows that name just the error code. Rows that also pin the message spell out the failure
// with a third field.
PluginFailure refusedWith(QLatin1StringView code) { return {QString(code), ""}; }

}  // namespace

TEST(PluginSnapshot, ValidateRulesInOrder) {
  // Each row starts from snapshot(api), which is valid, and applies one change, so the failure
  // belongs to that change. The oversized parameters row has a value of 65536 characters, which is
  // 64 KiB before its key and quotes are counted, so the encoded form is over the limit.
  const struct {
    const char* name;
    int api;
    std::function<void(PluginSnapshot&)> change;
    PluginFailure failure;
  } cases[] = {
      {"API 1", 1, [](PluginSnapshot&) {}, noFailure()},
      {"API 2", 2, [](PluginSnapshot&) {}, noFailure()},
      {"API 3", 3, [](PluginSnapshot&) {}, noFailure()},
      {"API 4 with an event", 4, [](PluginSnapshot& s) { s.event = PluginHostEvent::make(EventKind::timer); },
       noFailure()},
      {"API 0", 1, [](PluginSnapshot& s) { s.api = 0; }, refusedWith(plugincode::incompatibleApi)},
      {"API 5", 4, [](PluginSnapshot& s) { s.api = 5; }, refusedWith(plugincode::incompatibleApi)},
      {"API 1 with parameters",
       1,
       [](PluginSnapshot& s) { s.params = PluginParameters{}; },
       {QString(plugincode::invalidParams), "", "API 1 forbids parameters; APIs 2 and 3 require parameters."}},
      {"API 4 without parameters", 4, [](PluginSnapshot& s) { s.params.reset(); },
       refusedWith(plugincode::invalidParams)},
      {"API 2 with a workspace", 2, [](PluginSnapshot& s) { s.workspace = workspace(); },
       refusedWith(plugincode::invalidWorkspace)},
      {"API 3 without a workspace", 3, [](PluginSnapshot& s) { s.workspace.reset(); },
       refusedWith(plugincode::invalidWorkspace)},
      {"API 4 in selection scope", 4, [](PluginSnapshot& s) { s.scope = PluginScope::selection; },
       refusedWith(plugincode::invalidWorkspace)},
      {"API 4 without responses", 4, [](PluginSnapshot& s) { s.responses.reset(); },
       refusedWith(plugincode::invalidResponse)},
      {"API 3 with an event", 3, [](PluginSnapshot& s) { s.event = PluginHostEvent::make(EventKind::timer); },
       refusedWith(plugincode::invalidResponse)},
      {"nine responses", 4,
       [](PluginSnapshot& s) {
         // The ids r0 to r8 are distinct, so the count alone is at fault. The row after this one
         // shows that eight are still accepted.
         for (int i = 0; i < 9; ++i) s.responses->push_back(response(QString("r%1").arg(i)));
       },
       refusedWith(plugincode::invalidResponse)},
      {"eight responses", 4,
       [](PluginSnapshot& s) {
         for (int i = 0; i < 8; ++i) s.responses->push_back(response(QString("r%1").arg(i)));
       },
       noFailure()},
      {"a repeated response id", 4,
       [](PluginSnapshot& s) {
         // Two responses are far below the limit of eight, which leaves the shared id as the
         // reason for the refusal.
         s.responses = {response("a"), response("a")};
       },
       refusedWith(plugincode::invalidResponse)},
      {"a broken workspace", 3, [](PluginSnapshot& s) { s.workspace->document = "other.md"; },
       refusedWith(plugincode::invalidWorkspace)},
      {"oversized parameters",
       2,
       [](PluginSnapshot& s) { s.params->insert("a", PluginParameterValue::string(QString(65536, u'x'))); },
       {QString(plugincode::inputLimit), "", "Parameters exceed 64 KiB."}},
      // The text passes its own test, the encoded snapshot does not.
      {"a text of exactly 1 MiB",
       1,
       [](PluginSnapshot& s) {
         // 1048576 characters of one byte each fill 1 MiB exactly. The braces, keys and selection
         // of the JSON form then push the encoded snapshot over it.
         s.text = QString(1048576, u'a');
         s.selection = {0, 0};
       },
       {QString(plugincode::inputLimit), "", "Input exceeds 1 MiB."}},
      {"a selection between CR and LF", 1,
       [](PluginSnapshot& s) {
         // The offsets are a = 0, CR = 1, LF = 2, b = 3. An end of 2 lies after CR and before LF
         // and would cut one line break in half.
         s.text = "a\r\nb";
         s.selection = {0, 2};
       },
       refusedWith(plugincode::invalidRange)},
      {"a selection inside an emoji", 1,
       [](PluginSnapshot& s) {
         // Offsets count UTF-16 units. The emoji is a surrogate pair at 1 and 2, so an end of 2
         // would split it although it is within the text's length of 3.
         s.text = QString::fromUtf16(u"a\U0001F600");
         s.selection = {0, 2};
       },
       refusedWith(plugincode::invalidRange)},
      {"a selection past the end", 1,
       [](PluginSnapshot& s) {
         // "hello" has length 5, so 6 is the first offset out of range. An end of 5 is accepted in
         // the selection scope row below.
         s.selection = {0, 6};
       },
       refusedWith(plugincode::invalidRange)},
      {"a reversed selection", 1,
       [](PluginSnapshot& s) {
         // Both offsets are within the text; their order alone is wrong.
         s.selection = {3, 1};
       },
       refusedWith(plugincode::invalidRange)},
      {"all of a text ending in CR", 1,
       [](PluginSnapshot& s) {
         // An end of 2 follows a CR, but no LF comes after it, so no line break is split. The CR
         // rule must look at the next character without reading past the end.
         s.text = "a\r";
         s.selection = {0, 2};
       },
       noFailure()},
      {"an empty document", 1,
       [](PluginSnapshot& s) {
         // The selection has to move along with the text: the default {1, 3} would be past the end
         // of an empty document. In document scope an empty text is allowed, unlike in selection
         // scope below.
         s.text.clear();
         s.selection = {0, 0};
       },
       noFailure()},
      {"selection scope over the whole text", 1,
       [](PluginSnapshot& s) {
         s.scope = PluginScope::selection;
         // In selection scope the selection must cover the whole text, here 0 to 5 over "hello".
         s.selection = {0, 5};
       },
       noFailure()},
      {"selection scope over part of it", 1,
       [](PluginSnapshot& s) {
         s.scope = PluginScope::selection;
         // {0, 0} is a valid range, so the range check passes. It does not cover "hello", hence
         // invalidSnapshot and not invalidRange.
         s.selection = {0, 0};
       },
       refusedWith(plugincode::invalidSnapshot)},
      {"selection scope over nothing",
       1,
       [](PluginSnapshot& s) {
         // 0 to 0 does cover the whole of an empty text, so the coverage rule has nothing to
         // refuse. A check for emptiness of its own answers, with its own code and message.
         s.scope = PluginScope::selection;
         s.text.clear();
         s.selection = {0, 0};
       },
       {QString(plugincode::emptySelection), "", "Select nonempty text before running this command."}},
  };
  for (const auto& c : cases) {
    // A fresh snapshot per row keeps one row's change out of the next.
    PluginSnapshot s = snapshot(c.api);
    c.change(s);
    EXPECT_EQ(failureOf([&] { s.validate(); }), c.failure) << c.name;
  }
}

TEST(PluginSnapshot, JSONForms) {
  // API 4 with the optional parts filled in: parameters, workspace, responses and an event with an
  // action. The round trip below then covers them together.
  PluginSnapshot full = snapshot(4);
  full.params = PluginParameters{{"width", PluginParameterValue::string("80")}};
  full.workspace = workspace();
  full.responses = {response("r1")};
  full.event = PluginHostEvent::make(EventKind::viewAction, "refresh");
  for (const PluginSnapshot& s : {snapshot(1), snapshot(2), snapshot(3), snapshot(4), full}) {
    // What is written must decode to an equal snapshot. strictDecode also runs validate(), so the
    // five snapshots have to be valid and not merely well formed.
    const QByteArray json = writeJSON(s.toJSON());
    EXPECT_EQ(strictDecode<PluginSnapshot>(json, 1 << 21), s) << json.constData();
  }
  // The exact bytes pin the order of the keys, the lack of spaces, and that unset optional parts
  // are left out instead of written as null.
  EXPECT_EQ(writeJSON(snapshot(1).toJSON()),
            R"({"api":1,"scope":"document","text":"hello","selection":{"start":1,"end":3}})");

  const QString fields(plugincode::invalidFields);
  // Decoding checks the set of fields against the API before validate() runs. API 1 with
  // parameters therefore gives invalidFields here, while the same snapshot built in memory gives
  // invalidParams above. The API number comes first of all: the API 5 row has no parameters or
  // responses and is still refused for its API. An unknown key inside the selection is reported
  // under the path /selection, one at the top level under an empty path.
  const struct {
    const char* json;
    PluginFailure failure;
  } cases[] = {
      {R"({"api":5,"scope":"document","text":"","selection":{"start":0,"end":0}})",
       {QString(plugincode::incompatibleApi), "", "Only snapshot APIs 1 through 4 are supported."}},
      {R"({"api":1,"scope":"document","text":"","selection":{"start":0,"end":0},"params":{}})", {fields, ""}},
      {R"({"api":2,"scope":"document","text":"","selection":{"start":0,"end":0}})", {fields, ""}},
      {R"({"api":3,"scope":"document","text":"","selection":{"start":0,"end":0},"params":{}})", {fields, ""}},
      {R"({"api":4,"scope":"document","text":"","selection":{"start":0,"end":0},"params":{}})", {fields, ""}},
      {R"({"api":4,"scope":"document","text":"","selection":{"start":0,"end":0},"params":{},"responses":[]})",
       noFailure()},
      {R"({"api":1,"scope":"document","text":"","selection":{"start":0,"end":0,"x":0}})", {fields, "/selection"}},
      // Decoding ends in validate().
      {R"({"api":1,"scope":"document","text":"","selection":{"start":0,"end":1}})",
       {QString(plugincode::invalidRange), ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeFailure<PluginSnapshot>(c.json), c.failure) << c.json;
}

TEST(PluginSnapshot, ManifestChecks) {
  using C = PluginContributions;
  // This manifest names no API, yet the rows below show that it takes an API 3 snapshot and
  // refuses an API 4 one. Its form has one toggle, "all", which the parameters of a run must
  // supply.
  const PluginManifest reader = PluginManifest::make({
      .id = "com.example.links",
      .version = "1.0.0",
      .name = "Links",
      .ui = PluginForm::make({{PluginFormField::Toggle{"all", "All", false}}}),
      .permissions = std::vector{Permission::workspaceRead},
  });
  // It registers the timer as its one trigger and one script block, and has neither workspaceRead
  // nor view.present. The refusals below each rest on one of these limits. A renderBlock event is
  // not among the triggers and is still accepted, because it is checked against the declared
  // blocks.
  const PluginManifest api4 = PluginManifest::make({
      .id = "com.example.blocks",
      .version = "1.0.0",
      .name = "Blocks",
      .ui = PluginForm::make({}),
      .permissions = std::vector{Permission::automation, Permission::editor},
      .api = 4,
      .triggers = std::vector{EventKind::timer},
      .contributions =
          C::make(std::nullopt, std::nullopt, std::vector{C::Block::make("norvel-chart", C::Block::Renderer::script)}),
  });
  // Starts from the valid API 4 snapshot with an empty list of responses, so the event is the sole
  // difference between rows that use it unchanged.
  const auto withEvent = [](EventKind kind, std::optional<QString> action = std::nullopt) {
    PluginSnapshot s = snapshot(4);
    s.event = PluginHostEvent::make(kind, std::move(action));
    return s;
  };
  PluginSnapshot readerRun = snapshot(3);
  // snapshot(3) has empty parameters, which the reader's form refuses in a row below. With the
  // toggle filled in, the run matches.
  readerRun.params = PluginParameters{{"all", PluginParameterValue::boolean(true)}};
  const QString invalidEvent(plugincode::invalidEvent);
  const QString renderMessage = "Invalid fenced block rendering invocation.";
  const struct {
    const char* name;
    // A reference, so both manifests have to outlive the table. The snapshots come from functions
    // instead, and each row builds its own.
    const PluginManifest& manifest;
    std::function<PluginSnapshot()> make;
    PluginFailure failure;
  } cases[] = {
      {"a matching run", reader, [&] { return readerRun; }, noFailure()},
      {"the snapshot's own rules first", reader,
       [&] {
         // An end of 9 is past the five characters. Nothing else is wrong with the run, so the
         // manifest's validate() must apply the snapshot's own rules as well.
         PluginSnapshot s = readerRun;
         s.selection = {0, 9};
         return s;
       },
       refusedWith(plugincode::invalidRange)},
      {"another API",
       reader,
       [] {
         // The parameters are empty here too, which the form would refuse. The reported failure is
         // the API's, so that comparison comes before the form's.
         PluginSnapshot s = snapshot(4);
         s.workspace = workspace();
         return s;
       },
       {QString(plugincode::invalidSnapshot), "", "Snapshot API and scope must match the manifest."}},
      {"parameters the form refuses", reader, [] { return snapshot(3); }, refusedWith(plugincode::invalidParams)},
      {"no workspace for a reader", api4, [] { return snapshot(4); }, noFailure()},
      {"a workspace without the permission",
       api4,
       [] {
         // For API 4 the snapshot's own rules allow a workspace. The manifest does not, as it
         // lacks the permission to read one.
         PluginSnapshot s = snapshot(4);
         s.workspace = workspace();
         return s;
       },
       {QString(plugincode::invalidWorkspace), "", "Snapshot workspace data must match the manifest permission."}},
      {"a registered trigger", api4, [&] { return withEvent(EventKind::timer); }, noFailure()},
      {"an unregistered trigger",
       api4,
       [&] { return withEvent(EventKind::documentOpen); },
       {invalidEvent, "", "The manifest did not register this event."}},
      {"a view action without view.present",
       api4,
       [&] { return withEvent(EventKind::viewAction, "go"); },
       {invalidEvent, ""}},
      {"a script block", api4, [&] { return withEvent(EventKind::renderBlock, "norvel-chart"); }, noFailure()},
      {"another block",
       api4,
       [&] { return withEvent(EventKind::renderBlock, "norvel-other"); },
       {invalidEvent, "", renderMessage}},
      {"a block over 4 KiB",
       api4,
       [&] {
         // 4097 is one byte over 4 KiB. The text is far below the snapshot's own limit of 1 MiB,
         // so the limit for blocks is what refuses it.
         PluginSnapshot s = withEvent(EventKind::renderBlock, "norvel-chart");
         s.text = QString(4097, u'a');
         return s;
       },
       {invalidEvent, "", renderMessage}},
      {"a block with responses",
       api4,
       [&] {
         // The response is valid in itself; a block rendering run must come with an empty list, as
         // in the accepted script block row.
         PluginSnapshot s = withEvent(EventKind::renderBlock, "norvel-chart");
         s.responses = {response("r")};
         return s;
       },
       {invalidEvent, "", renderMessage}},
  };
  for (const auto& c : cases) {
    // Built outside failureOf, so that a failure while making the snapshot is not taken for a
    // refusal by the manifest.
    const PluginSnapshot s = c.make();
    EXPECT_EQ(failureOf([&] { c.manifest.validate(s); }), c.failure) << c.name;
  }
}

}  // namespace nv
