// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/PluginHostResponse.h"

#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginMessageRules.h"
#include "Platform/text/UnicodeScalars.h"

namespace nv {

namespace {

// Checks the host's answers and converts them to and from JSON. decode() reads the kind first,
// since "status" is expected for http alone, and passes what it read to make(). There the id, the
// size, the status and the value's own form are tested before any member is set, so a refused
// answer leaves no half-filled object.
void requireResponse(bool rule) {
  if (!rule) throw PluginKitError(plugincode::invalidResponse, "Invalid plugin host response.");
}

}  // namespace

PluginHostResponse PluginHostResponse::make(QString id, Kind kind, QString value, std::optional<qint64> status) {
  requireResponse(isMessageId(id));
  // Measured on the text as sent: 524288 characters of Base64 carry at most 393216 bytes.
  requireResponse(platform::textutil::utf8Length(value) <= valueBytes);
  if (kind == Kind::http) {
    // Presence is tested before the dereference; 404 passes, 99 and 600 do not.
    requireResponse(status && *status >= 100 && *status <= 599);
  } else {
    requireResponse(!status);
  }
  if (kind == Kind::asset) requireResponse(value == u"image/jpeg" || value == u"image/png");
  // The decoded bytes are dropped; the response keeps the Base64 text.
  if (kind == Kind::base64) requireResponse(decodeCanonicalBase64(value).has_value());
  PluginHostResponse response;
  response.id_ = std::move(id);
  response.kind_ = kind;
  response.value_ = std::move(value);
  response.status_ = status;
  return response;
}

JSONValue PluginHostResponse::toJSON() const {
  JSONValue object = JSONValue::object({{"id", JSONValue::string(id_)},
                                        {"kind", JSONValue::string(rawValue(kind_))},
                                        {"value", JSONValue::string(value_)}});
  if (status_) object.insert("status", JSONValue::integer(*status_));
  return object;
}

PluginHostResponse PluginHostResponse::decode(const JSONDecoder& decoder) {
  const Kind kind = decodeRawValue<Kind>(decoder.member(u"kind"));
  if (kind == Kind::http) {
    checkJSONFields(decoder, {"id", "kind", "value", "status"});
  } else {
    checkJSONFields(decoder, {"id", "kind", "value"});
  }
  QString id = decoder.member(u"id").string();
  QString value = decoder.member(u"value").string();
  std::optional<qint64> status;
  if (kind == Kind::http) status = decoder.member(u"status").integer();
  return make(std::move(id), kind, std::move(value), status);
}

}  // namespace nv
