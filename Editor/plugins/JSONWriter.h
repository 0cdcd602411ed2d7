// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes a JSONValue as UTF-8 JSON, byte for byte the same for equal input.
// Compact output has no white space; pretty output puts each element and
// member on its own line, indented by two spaces, with " : " after a key.
// Sorted keys are in the order of their UTF-8 bytes. Strings escape '"', '\'
// and the control characters (\b \f \n \r \t, else \u00XX); everything else
// is written as UTF-8, and "/" is escaped as "\/" when asked. Numbers are
// written as their token text.
#include <QByteArray>

#include "Editor/plugins/JSONValue.h"

namespace nv {

struct JSONWriteOptions {
  bool pretty = false;
  bool sortedKeys = false;
  bool escapeSlashes = true;  // the platform encoder's default
};

QByteArray writeJSON(const JSONValue& value, JSONWriteOptions options = {});

// The bytes writeJSON writes for `text` as a string, its quotes included,
// without writing them.
qsizetype jsonStringSize(const QString& text, JSONWriteOptions options = {});

}  // namespace nv
