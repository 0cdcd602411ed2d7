// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One finding in a list (a quarantined store record, a failed check in the
// developer tool's report): a code of the plugin vocabulary, where it was
// found, and the sentence of the underlying error.
#include <QString>

#include "Editor/plugins/JSONDecoder.h"
#include "Editor/plugins/JSONValue.h"

namespace nv {

class PluginKitError;

struct PluginDiagnostic {
  QString code;
  QString path;  // a JSON Pointer or a file-relative location
  QString message;

  static PluginDiagnostic from(const PluginKitError& error);

  // {"code", "path", "message"}, all strings. Reading takes these three
  // members and ignores any others.
  JSONValue toJSON() const;
  static PluginDiagnostic decode(const JSONDecoder& decoder);

  friend bool operator==(const PluginDiagnostic&, const PluginDiagnostic&) = default;
};

}  // namespace nv
