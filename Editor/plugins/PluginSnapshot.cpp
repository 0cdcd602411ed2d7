// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/PluginSnapshot.h"

#include <QSet>

#include "Editor/plugins/JSONWriter.h"
#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginLimits.h"
#include "Platform/text/UnicodeScalars.h"

namespace nv {

namespace {

// Checks snapshots and turns them into JSON and back. decode() reads the API number first, because
// it settles which members belong to the input, then fills the members and ends in validate().
// toJSON() writes whatever is set without checking it. validate() throws at the first broken rule
// and measures the encoded size through toJSON(), so a member added there counts toward the limit
// as well.
void require(bool rule, QLatin1StringView code, const char* message) {
  if (!rule) throw PluginKitError(code, message);
}

bool hasUniqueIds(const std::vector<PluginHostResponse>& responses) {
  QSet<QString> ids;
  for (const PluginHostResponse& response : responses) {
    if (ids.contains(response.id())) return false;
    ids.insert(response.id());
  }
  return true;
}

}  // namespace

bool isTextRange(QStringView text, qint64 start, qint64 end) {
  // The bounds come first, so the boundary lookups see only offsets from 0 to the text's length.
  // An empty range passes. In "a", CR, LF, "b" the offsets 0, 1, 3 and 4 are accepted, while 2
  // would split the CR LF.
  if (start < 0 || start > end || end > text.size()) return false;
  return platform::textutil::isBoundary(text, qsizetype(start)) && platform::textutil::isBoundary(text, qsizetype(end));
}

JSONValue PluginSelection::toJSON() const {
  return JSONValue::object({{"start", JSONValue::integer(start)}, {"end", JSONValue::integer(end)}});
}

// Takes the two numbers as they come: their order and bounds can be judged only against the text,
// which validate() does.
PluginSelection PluginSelection::decode(const JSONDecoder& decoder) {
  checkJSONFields(decoder, {"start", "end"});
  return {decoder.member(u"start").integer(), decoder.member(u"end").integer()};
}

void PluginSnapshot::validate() const {
  require(api >= 1 && api <= 4, plugincode::incompatibleApi, "Only snapshot APIs 1 through 4 are supported.");
  // The message predates API 4, which also requires parameters; callers
  // compare it as it stands.
  require(api == 1 ? !params : params.has_value(), plugincode::invalidParams,
          "API 1 forbids parameters; APIs 2 and 3 require parameters.");
  // APIs 1 and 2 take no workspace, whatever the scope; API 3 needs one together with the document
  // scope; API 4 needs the document scope but may leave the workspace out. A selection scope is
  // therefore possible with APIs 1 and 2 only.
  const bool workspaceFits = api <= 2   ? !workspace
                             : api == 3 ? workspace && scope == PluginScope::document
                                        : scope == PluginScope::document;
  require(workspaceFits, plugincode::invalidWorkspace, "Invalid scope for a workspace snapshot.");
  // API 4 has to carry a list even when there are no answers yet: an empty one passes, an absent
  // one fails. Below API 4 neither a list nor an event may be present. The first branch need not
  // look at the event, as it already demands API 4.
  const bool responsesFit = responses
                                ? api == 4 && qsizetype(responses->size()) <= maxResponses && hasUniqueIds(*responses)
                                : api != 4 && !event;
  require(responsesFit, plugincode::invalidResponse, "Only API 4 can receive up to eight unique host responses.");
  if (workspace) workspace->validate();
  if (params) checkParameterSize(*params);
  require(platform::textutil::utf8Length(text) <= PluginLimits::textBytes, plugincode::inputLimit,
          "Input exceeds 1 MiB.");
  // The JSON's size without writing the text twice: the rest of it written
  // with an empty text, and the text's escaped size.
  PluginSnapshot withoutText = *this;
  // The emptied copy still encodes an empty string, whose size is taken off before that of the
  // real text is added. If the copy takes 100 bytes, 2 of them for the empty text, and the real
  // text takes 50, the result is 100 - 2 + 50 = 148.
  withoutText.text.clear();
  const qsizetype jsonSize = writeJSON(withoutText.toJSON()).size() - jsonStringSize(QString()) + jsonStringSize(text);
  require(jsonSize <= PluginLimits::jsonBytes, plugincode::inputLimit, "Input exceeds 1 MiB.");
  require(isTextRange(text, selection.start, selection.end), plugincode::invalidRange,
          "Range is outside input or splits a surrogate pair or CRLF.");
  if (scope == PluginScope::selection) {
    require(!text.isEmpty(), plugincode::emptySelection, "Select nonempty text before running this command.");
    // Offsets count from the start of the fragment, not of the document it was taken from: a
    // fragment of 5 UTF-16 units must have the range 0 to 5.
    require(selection.start == 0 && selection.end == text.size(), plugincode::invalidSnapshot,
            "Selection scope must contain exactly the selected fragment.");
  }
}

JSONValue PluginSnapshot::toJSON() const {
  JSONValue object = JSONValue::object({{"api", JSONValue::integer(api)},
                                        {"scope", JSONValue::string(rawValue(scope))},
                                        {"text", JSONValue::string(text)},
                                        {"selection", selection.toJSON()}});
  if (params) object.insert("params", parametersToJSON(*params));
  if (workspace) object.insert("workspace", workspace->toJSON());
  // A list without elements is written as an empty array, which keeps it distinct from no list at
  // all; validate() treats the two differently.
  if (responses) {
    std::vector<JSONValue> elements;
    for (const PluginHostResponse& response : *responses) elements.push_back(response.toJSON());
    object.insert("responses", JSONValue::array(std::move(elements)));
  }
  if (event) object.insert("event", event->toJSON());
  return object;
}

PluginSnapshot PluginSnapshot::decode(const JSONDecoder& decoder) {
  PluginSnapshot snapshot;
  const qint64 api = decoder.member(u"api").integer();
  // Checked while still 64 bits wide: 4294967297 would become 1 in the cast to int and pass as API
  // 1.
  require(api >= 1 && api <= 4, plugincode::incompatibleApi, "Only snapshot APIs 1 through 4 are supported.");
  snapshot.api = int(api);
  QStringList fields = {"api", "scope", "text", "selection"};
  if (api >= 2) fields.append("params");
  if (api == 3) fields.append("workspace");
  if (api == 4) {
    fields.append("responses");
    // These two may be absent at API 4, so they join the expected fields only when the input has
    // them. The finished list then also decides which members are read below.
    if (decoder.optionalMember(u"workspace")) fields.append("workspace");
    if (decoder.optionalMember(u"event")) fields.append("event");
  }
  checkJSONFields(decoder, fields);
  snapshot.scope = decodeRawValue<PluginScope>(decoder.member(u"scope"));
  snapshot.text = decoder.member(u"text").string();
  snapshot.selection = decoder.member(u"selection").decode<PluginSelection>();
  if (fields.contains("params")) snapshot.params = decodeParameters(decoder.member(u"params"));
  if (fields.contains("workspace")) snapshot.workspace = decoder.member(u"workspace").decode<PluginWorkspaceSnapshot>();
  if (fields.contains("responses")) snapshot.responses = decoder.member(u"responses").decodeArray<PluginHostResponse>();
  if (fields.contains("event")) snapshot.event = decoder.member(u"event").decode<PluginHostEvent>();
  snapshot.validate();
  return snapshot;
}

}  // namespace nv
