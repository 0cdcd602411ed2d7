// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "Editor/plugins/JSONWriter.h"
#include "Editor/plugins/PluginContributions.h"
#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginForm.h"
#include "Editor/plugins/PluginHostEvent.h"
#include "Editor/plugins/PluginHostRequest.h"
#include "Editor/plugins/PluginHostResponse.h"
#include "Editor/plugins/PluginToolView.h"
#include "Editor/plugins/PluginWorkspaceWrite.h"
#include "tests/support/PluginFailure.h"

namespace nv {

namespace {

// A document that carries one of everything a manifest declares and a run
// exchanges.
struct Exchange {
  // Exchange is an aggregate filled by position in decode() and builtInCode(), so moving a member
  // means reordering both initialisers.
  PluginForm form;
  PluginContributions contributions;
  PluginToolView view;
  std::vector<PluginHostRequest> requests;
  std::vector<PluginHostResponse> responses;
  std::vector<PluginHostEvent> events;
  // A write carries text, base64 bytes or the id of a response. The third one in the document
  // names crop-1, the id shared by the crop request and its asset response; Exchange itself does
  // not check that such ids match.
  std::vector<PluginWorkspaceWrite> writes;

  // Checks the member names first, then hands each part to its own type. The names here, in the
  // member() calls and in toJSON() have to stay in step, or the document no longer survives a
  // round trip.
  static Exchange decode(const JSONDecoder& decoder) {
    checkJSONFields(decoder, {"form", "contributions", "view", "requests", "responses", "events", "writes"});
    // Braced initialisers are evaluated from left to right, so if several parts are broken, the
    // failure reported is that of the earliest one in this list.
    return {decoder.member(u"form").decode<PluginForm>(),
            decoder.member(u"contributions").decode<PluginContributions>(),
            decoder.member(u"view").decode<PluginToolView>(),
            decoder.member(u"requests").decodeArray<PluginHostRequest>(),
            decoder.member(u"responses").decodeArray<PluginHostResponse>(),
            decoder.member(u"events").decodeArray<PluginHostEvent>(),
            decoder.member(u"writes").decodeArray<PluginWorkspaceWrite>()};
  }

  // Keeps the order of the vector, and an empty vector becomes an empty array rather than a
  // missing member.
  template <typename T>
  static JSONValue array(const std::vector<T>& values) {
    JSONValue array = JSONValue::array({});
    for (const T& value : values) array.append(value.toJSON());
    return array;
  }

  // The keys are listed in the order the document has them, which is not alphabetical. The byte
  // comparison at the end of the round-trip test depends on that order.
  JSONValue toJSON() const {
    return JSONValue::object({{"form", form.toJSON()},
                              {"contributions", contributions.toJSON()},
                              {"view", view.toJSON()},
                              {"requests", array(requests)},
                              {"responses", array(responses)},
                              {"events", array(events)},
                              {"writes", array(writes)}});
  }
};

// Written the way the writer writes it, so the bytes compare too.
const QByteArray document =
    R"({"form":{"schema":1,"fields":[)"
    R"({"kind":"text","id":"title","label":"Title","default":"Notes","maxLength":40},)"
    R"({"kind":"dropdown","id":"style","label":"Style","default":"short",)"
    R"("options":[{"value":"short","label":"Short"},{"value":"long","label":"Long"}]},)"
    R"({"kind":"toggle","id":"dry_run","label":"Dry run","default":false}]},)"
    R"("contributions":{"shortcut":{"key":"j","modifiers":["command","option","shift"]},)"
    R"("completions":[{"trigger":";today","insert":"- [ ] \t","label":"Today"}],)"
    R"("blocks":[{"language":"norvel-chart","renderer":"script"}],)"
    R"("inline":[{"name":"tag","style":"accent"}]},)"
    R"("view":{"title":"Summary","placement":"window","sections":[{"kind":"text","text":"Done.\n"},)"
    R"({"kind":"table","columns":["File","Words"],"rows":[["a.md","12"],["b.md",""]]},)"
    R"({"kind":"action","id":"open-all","label":"Open all"}]},)"
    R"("requests":[{"id":"doc","kind":"document.read","path":"notes\/a.md"},)"
    R"({"id":"img","kind":"attachment.read","path":"assets\/a.png"},)"
    R"({"id":"small","kind":"attachment.compress","path":"assets\/a.png","quality":0.75},)"
    R"({"id":"crop-1","kind":"attachment.crop","path":"assets\/a.png","x":10,"y":20,"width":300,"height":200},)"
    R"({"id":"ocr","kind":"attachment.ocr","path":"scan.jpg"},)"
    R"({"id":"api","kind":"network.request","url":"https:\/\/api.example.com\/v1","method":"POST","body":"{}",)"
    R"("headers":{"Accept":"application\/json","Content-Type":"application\/json"}}],)"
    R"("responses":[{"id":"doc","kind":"text","value":"# A\n"},{"id":"img","kind":"base64","value":"iVBORw=="},)"
    R"({"id":"api","kind":"http","value":"{\"ok\":true}","status":201},)"
    R"({"id":"crop-1","kind":"asset","value":"image\/png"}],)"
    R"("events":[{"kind":"document.open"},{"kind":"document.change"},{"kind":"workspace.change"},{"kind":"timer"},)"
    R"({"kind":"view.action","action":"open-all"},{"kind":"render.block","action":"norvel-chart"}],)"
    R"("writes":[{"path":"notes\/b.md","kind":"document","text":"# B\n"},)"
    R"({"path":"assets\/b.png","kind":"attachment","base64":"iVBORw=="},)"
    R"({"path":"assets\/c.png","kind":"attachment","response":"crop-1"}]})";

// Builds the document's values through the make functions, so an edit to either one needs the same
// edit in the other. Two inputs are deliberately out of the written order: the modifiers go in as
// shift, command, option and come out as command, option, shift, and Content-Type is given before
// Accept but written after it. The comparisons hold only if both are put in a fixed order.
Exchange builtInCode() {
  using Field = PluginFormField;
  using C = PluginContributions;
  using View = PluginToolView;
  using Request = PluginHostRequest;
  using Response = PluginHostResponse;
  using Event = PluginHostEvent;
  using Write = PluginWorkspaceWrite;
  // Four raw bytes, 89 50 4E 47 in hexadecimal. The first three encode to iVBO and the last to
  // Rw==, which gives the iVBORw== in the document's second write. The escape ends at the P
  // because that is not a hexadecimal digit.
  const QByteArray png("\x89PNG", 4);
  return {
      PluginForm::make({{Field::Text{"title", "Title", "Notes", 40}},
                        {Field::Dropdown{"style", "Style", "short", {{"short", "Short"}, {"long", "Long"}}}},
                        {Field::Toggle{"dry_run", "Dry run", false}}}),
      C::make(C::Shortcut::make(
                  "j", {C::Shortcut::Modifier::shift, C::Shortcut::Modifier::command, C::Shortcut::Modifier::option}),
              std::vector{C::Completion::make(";today", "- [ ] \t", "Today")},
              std::vector{C::Block::make("norvel-chart", C::Block::Renderer::script)},
              std::vector{C::Inline::make("tag", C::Inline::Style::accent)}),
      View::make("Summary", View::Placement::window,
                 {View::Text{"Done.\n"}, View::Table{{"File", "Words"}, {{"a.md", "12"}, {"b.md", ""}}},
                  View::Action{"open-all", "Open all"}}),
      {Request::make("doc", Request::ReadDocument{"notes/a.md"}),
       Request::make("img", Request::ReadAttachment{"assets/a.png"}),
       Request::make("small", Request::Compress{"assets/a.png", 0.75}),
       Request::make("crop-1", Request::Crop{"assets/a.png", 10, 20, 300, 200}),
       Request::make("ocr", Request::RecognizeText{"scan.jpg"}),
       Request::make("api", Request::Network{"https://api.example.com/v1",
                                             "POST",
                                             "{}",
                                             {{"Content-Type", "application/json"}, {"Accept", "application/json"}}})},
      {Response::make("doc", Response::Kind::text, "# A\n"), Response::make("img", Response::Kind::base64, "iVBORw=="),
       Response::make("api", Response::Kind::http, "{\"ok\":true}", 201),
       Response::make("crop-1", Response::Kind::asset, "image/png")},
      {Event::make(Event::Kind::documentOpen), Event::make(Event::Kind::documentChange),
       Event::make(Event::Kind::workspaceChange), Event::make(Event::Kind::timer),
       Event::make(Event::Kind::viewAction, "open-all"), Event::make(Event::Kind::renderBlock, "norvel-chart")},
      {Write::make("notes/b.md", Write::Document{"# B\n"}), Write::make("assets/b.png", Write::Attachment{png}),
       Write::make("assets/c.png", Write::AttachmentResult{"crop-1"})},
  };
}

// Writes `value`, reads it back as a T and compares.
template <typename T>
void expectRoundTrip(const T& value, const T& built) {
  // The part is written without the surrounding Exchange, so reading it back shows that its type
  // can also decode as a document of its own.
  const QByteArray written = writeJSON(value.toJSON());
  EXPECT_EQ(strictDecode<T>(written, 1 << 20), value) << written.toStdString();
  // Equal values could still be written differently, for example with list items in another order,
  // so the bytes from both origins are compared as well.
  EXPECT_EQ(written, writeJSON(built.toJSON()));
}

template <typename T>
void expectRoundTrips(const std::vector<T>& values, const std::vector<T>& built) {
  // The loop indexes both vectors by the size of the first, so a shorter second one would be read
  // past its end. The assertion leaves this helper only, and the caller goes on to the next part.
  ASSERT_EQ(values.size(), built.size());
  for (size_t i = 0; i < values.size(); ++i) expectRoundTrip(values[i], built[i]);
}

}  // namespace

// Compares the parsed and the built values in three steps: part by part, so that a mismatch names
// the part; through a write and a second read; and finally as the bytes of the whole document.
TEST(PluginDocuments, EveryValueReadsWritesAndBuildsTheSame) {
  const Exchange read = strictDecode<Exchange>(document, 1 << 20);
  const Exchange built = builtInCode();
  EXPECT_EQ(read.form, built.form);
  EXPECT_EQ(read.contributions, built.contributions);
  EXPECT_EQ(read.view, built.view);
  // This covers header order too, since the document lists Accept first and the code lists
  // Content-Type first.
  EXPECT_EQ(read.requests, built.requests);
  EXPECT_EQ(read.responses, built.responses);
  EXPECT_EQ(read.events, built.events);
  EXPECT_EQ(read.writes, built.writes);

  // The parsed value is the one written and read again; the built value only has to produce the
  // same bytes.
  expectRoundTrip(read.form, built.form);
  expectRoundTrip(read.contributions, built.contributions);
  expectRoundTrip(read.view, built.view);
  expectRoundTrips(read.requests, built.requests);
  expectRoundTrips(read.responses, built.responses);
  expectRoundTrips(read.events, built.events);
  expectRoundTrips(read.writes, built.writes);
  // The round trips compare written forms with each other, so both could drift together. This
  // holds the writer to fixed text, including its escaping of slashes as in notes\/b.md.
  EXPECT_EQ(writeJSON(built.toJSON()), document);

  // The form's defaults pass its own check.
  EXPECT_NO_THROW(read.form.validate(read.form.defaults()));
}

// Breaks one thing at a time in a document that is otherwise accepted, so the expected failure
// does not depend on which part is decoded first.
TEST(PluginDocuments, NestedErrorsPointIntoTheDocument) {
  using nv::testing::decodeFailure;
  using nv::testing::PluginFailure;
  // Works on a copy, so no case sees the edit of another. QByteArray replaces every occurrence, so
  // the search text has to be unique in the document. Text that is not found leaves the document
  // valid, and the case then fails for want of an error.
  const auto replaced = [](const char* from, const char* to) { return QByteArray(document).replace(from, to); };
  // Positions count from zero: /form/fields/2 is the toggle, the third field, and /requests/4 is
  // the ocr request, the fifth. How deep the location goes depends on the rule: a bad response
  // kind is traced to the member itself, /responses/3/kind, while a trigger without its semicolon
  // is reported for /contributions as a whole.
  const struct {
    const char* name;
    QByteArray json;
    PluginFailure expected;
  } cases[] = {
      {"unknown field kind",
       replaced(R"("kind":"toggle")", R"("kind":"slider")"),
       {plugincode::invalidForm, "/form/fields/2", "Unknown form field kind."}},
      {"contribution rule",
       replaced(R"("trigger":";today")", R"("trigger":"today")"),
       {plugincode::invalidContributions, "/contributions"}},
      {"tool view rule", replaced(R"("rows":[["a.md","12"],)", R"("rows":[["a.md"],)"), {plugincode::invalidView, ""}},
      {"extra request member",
       replaced(R"("path":"scan.jpg")", R"("path":"scan.jpg","quality":1)"),
       {plugincode::invalidFields, "/requests/4"}},
      {"response kind outside the four",
       replaced(R"("kind":"asset")", R"("kind":"file")"),
       {plugincode::invalidJson, "/responses/3/kind"}},
      {"write with both payloads",
       replaced(R"("response":"crop-1")", R"("response":"crop-1","base64":"")"),
       {plugincode::invalidFields, "/writes/2"}},
  };
  // A mismatch does not stop the loop, so one run reports every failing case by name.
  for (const auto& c : cases) EXPECT_EQ(decodeFailure<Exchange>(c.json), c.expected) << c.name;
}

}  // namespace nv
