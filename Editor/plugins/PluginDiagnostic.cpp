// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/PluginDiagnostic.h"

#include "Editor/plugins/PluginKitError.h"

namespace nv {

// Copies code, path and message out of an error into a plain value and turns that value to and
// from a JSON object; decode reads the same three keys that toJSON writes.
PluginDiagnostic PluginDiagnostic::from(const PluginKitError& error) {
  return {error.code(), error.path(), error.message()};
}

JSONValue PluginDiagnostic::toJSON() const {
  return JSONValue::object(
      {{"code", JSONValue::string(code)}, {"path", JSONValue::string(path)}, {"message", JSONValue::string(message)}});
}

PluginDiagnostic PluginDiagnostic::decode(const JSONDecoder& decoder) {
  return {decoder.member(u"code").string(), decoder.member(u"path").string(), decoder.member(u"message").string()};
}

}  // namespace nv
