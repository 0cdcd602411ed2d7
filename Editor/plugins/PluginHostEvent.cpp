// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/PluginHostEvent.h"

#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginMessageRules.h"

namespace nv {

// Builds plugin events from a kind and an optional action, and converts them to and from JSON.
// decode() reads the kind first because it settles whether "action" is an expected member, then
// ends in make(), which takes an action exactly for the kinds that carry one. toJSON() leaves out
// an absent action, so a timer event becomes {"kind": "timer"}.
PluginHostEvent PluginHostEvent::make(Kind kind, std::optional<QString> action) {
  const bool valid = hasAction(kind) ? action && isMessageId(*action) : !action;
  if (!valid) throw PluginKitError(plugincode::invalidEvent, "Invalid plugin event.");
  PluginHostEvent event;
  event.kind_ = kind;
  event.action_ = std::move(action);
  return event;
}

JSONValue PluginHostEvent::toJSON() const {
  JSONValue object = JSONValue::object({{"kind", JSONValue::string(rawValue(kind_))}});
  if (action_) object.insert("action", JSONValue::string(*action_));
  return object;
}

PluginHostEvent PluginHostEvent::decode(const JSONDecoder& decoder) {
  const Kind kind = decodeRawValue<Kind>(decoder.member(u"kind"));
  if (!hasAction(kind)) {
    checkJSONFields(decoder, {"kind"});
    return make(kind);
  }
  checkJSONFields(decoder, {"kind", "action"});
  return make(kind, decoder.member(u"action").string());
}

}  // namespace nv
