// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/PluginResult.h"

#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Platform/text/UnicodeScalars.h"

namespace nv {

namespace {

// Keeps the order of the items; T needs a const toJSON().
template <typename T>
JSONValue arrayOf(const std::vector<T>& items) {
  std::vector<JSONValue> elements;
  elements.reserve(items.size());
  for (const T& item : items) elements.push_back(item.toJSON());
  return JSONValue::array(std::move(elements));
}

}  // namespace

// Accepts a single code, unsupportedInput, and checks it before the message. The length is counted
// before control and format characters are removed, so a message one character over the limit is
// refused even if removal would have shortened it enough.
PluginResult::Error PluginResult::Error::make(const QString& code, const QString& message) {
  if (code != plugincode::unsupportedInput)
    throw PluginKitError(plugincode::invalidResult, "Unknown author error code.");
  if (platform::textutil::scalarCount(message) > authorMessageScalars) {
    throw PluginKitError(plugincode::invalidText, "Display text exceeds its character limit.");
  }
  return {code, platform::textutil::removeCcCf(message)};
}

// One overload for each alternative of the variant, picked by std::visit. The kind strings and
// member names have to match those decode reads, or a written result could not be read back.
JSONValue PluginResult::toJSON() const {
  struct Writer {
    JSONValue operator()(const Text& text) const {
      return JSONValue::object({{"kind", JSONValue::string("text")}, {"text", JSONValue::string(text.text)}});
    }
    JSONValue operator()(const Edits& edits) const {
      return JSONValue::object({{"kind", JSONValue::string("edits")}, {"edits", arrayOf(edits.edits)}});
    }
    JSONValue operator()(const Error& error) const {
      return JSONValue::object({{"kind", JSONValue::string("error")},
                                {"code", JSONValue::string(error.code)},
                                {"message", JSONValue::string(error.message)}});
    }
    JSONValue operator()(const Request& request) const {
      return JSONValue::object({{"kind", JSONValue::string("request")}, {"request", request.request.toJSON()}});
    }
    JSONValue operator()(const WorkspaceWrites& writes) const {
      return JSONValue::object({{"kind", JSONValue::string("workspaceWrites")}, {"writes", arrayOf(writes.writes)}});
    }
    JSONValue operator()(const View& view) const {
      return JSONValue::object({{"kind", JSONValue::string("view")}, {"view", view.view.toJSON()}});
    }
    JSONValue operator()(const Noop&) const { return JSONValue::object({{"kind", JSONValue::string("noop")}}); }
  };
  return std::visit(Writer{}, value);
}

// Reads kind first, since it decides which members belong to the object. Each branch checks the
// field names before it reads the payload; a kind that matches no branch is refused at the end.
PluginResult PluginResult::decode(const JSONDecoder& decoder) {
  const QString kind = decoder.member(u"kind").string();
  if (kind == u"noop") {
    checkJSONFields(decoder, {"kind"});
    return Noop{};
  }
  if (kind == u"text") {
    checkJSONFields(decoder, {"kind", "text"});
    return Text{decoder.member(u"text").string()};
  }
  if (kind == u"edits") {
    checkJSONFields(decoder, {"kind", "edits"});
    // Every element goes through the decoder of PluginEdit, so one bad edit fails the whole
    // result.
    return Edits{decoder.member(u"edits").decodeArray<PluginEdit>()};
  }
  if (kind == u"error") {
    checkJSONFields(decoder, {"kind", "code", "message"});
    const QString code = decoder.member(u"code").string();
    // Called only to throw: an unknown code is reported before message is read, so a missing or
    // mistyped message cannot hide it behind another error.
    if (code != plugincode::unsupportedInput) Error::make(code, {});
    // Goes through make, so the stored message has its length checked and may be shorter than the
    // one in the JSON.
    return Error::make(code, decoder.member(u"message").string());
  }
  if (kind == u"request") {
    checkJSONFields(decoder, {"kind", "request"});
    return Request{decoder.member(u"request").decode<PluginHostRequest>()};
  }
  if (kind == u"workspaceWrites") {
    checkJSONFields(decoder, {"kind", "writes"});
    return WorkspaceWrites{decoder.member(u"writes").decodeArray<PluginWorkspaceWrite>()};
  }
  if (kind == u"view") {
    checkJSONFields(decoder, {"kind", "view"});
    return View{decoder.member(u"view").decode<PluginToolView>()};
  }
  throw PluginKitError(plugincode::invalidResult, "Unknown result kind.");
}

}  // namespace nv
