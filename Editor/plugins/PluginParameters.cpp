// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/PluginParameters.h"

#include "Editor/plugins/JSONWriter.h"
#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginLimits.h"
#include "Platform/text/UnicodeScalars.h"

namespace nv {

std::optional<bool> PluginParameterValue::asBool() const {
  if (const bool* value = std::get_if<bool>(&value_)) return *value;
  return std::nullopt;
}

// The variant holds either a string or a Boolean, so once asString finds nothing asBool has a
// value and can be dereferenced.
JSONValue PluginParameterValue::toJSON() const {
  if (const QString* text = asString()) return JSONValue::string(*text);
  return JSONValue::boolean(*asBool());
}

PluginParameterValue PluginParameterValue::decode(const JSONDecoder& decoder) {
  switch (decoder.value().type()) {
    case JSONValue::Type::boolean:
      return boolean(decoder.boolean());
    case JSONValue::Type::string:
      return string(decoder.string());
    default:
      throw PluginKitError(plugincode::invalidParams, "Parameters must be strings or booleans.", decoder.pointer());
  }
}

// The map is walked in key order, so equal parameters give the same member order.
JSONValue parametersToJSON(const PluginParameters& parameters) {
  JSONValue object = JSONValue::object({});
  for (auto it = parameters.begin(); it != parameters.end(); ++it) object.insert(it.key(), it.value().toJSON());
  return object;
}

// Each value is read through the decoder of its own member, so that an error points at that member
// and not at the whole object.
PluginParameters decodeParameters(const JSONDecoder& decoder) {
  PluginParameters parameters;
  if (decoder.value().type() != JSONValue::Type::object) decoder.throwShapeError();
  for (const JSONMember& member : decoder.value().members())
    parameters.insert(member.name, decoder.member(member.name).decode<PluginParameterValue>());
  return parameters;
}

// The first count stops at the entry that passes the limit, before any JSON is built. The second
// also covers what the first leaves out: quotes, escapes, punctuation and Booleans. For {"a":true}
// the first counts 1 byte, the second 10. Exactly 64 KiB is still accepted.
void checkParameterSize(const PluginParameters& parameters) {
  const auto fail = [] { throw PluginKitError(plugincode::inputLimit, "Parameters exceed 64 KiB."); };
  qsizetype total = 0;
  for (auto it = parameters.begin(); it != parameters.end(); ++it) {
    total += platform::textutil::utf8Length(it.key());
    if (const QString* text = it.value().asString()) total += platform::textutil::utf8Length(*text);
    if (total > PluginLimits::parameterBytes) fail();
  }
  if (writeJSON(parametersToJSON(parameters)).size() > PluginLimits::parameterBytes) fail();
}

}  // namespace nv
