// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The strict reader for JSON from plugins and the plugin store. In order, the
// first failure wins: the byte limit ("byte-limit"), UTF-8 ("invalid-utf8"),
// then one forward scan ("invalid-json" for every fault: syntax, a duplicate
// key, nesting deeper than 64, a number outside the JSON grammar). All three
// carry the path "".
//
// White space is exactly space, tab, LF and CR (so a byte-order mark is
// refused). The top-level value has depth 0 and every element or member
// value is one deeper; a value at depth 65 is refused. Scalar tokens run to
// the next white space, ",", "]" or "}" and must be true, false, null or a
// whole JSON number. Strings are decoded strictly: no raw control characters,
// and a \u escape that leaves a lone surrogate is refused, so every string
// read is valid Unicode. Keys repeat when their NFC forms are equal.
#include <QByteArrayView>

#include "Editor/plugins/JSONValue.h"

namespace nv {

inline constexpr int strictJSONMaxDepth = 64;

// Checks the bytes; throws PluginKitError.
void validateStrictJSON(QByteArrayView bytes, qsizetype limit);
// Checks the bytes as validateStrictJSON does and returns the document.
JSONValue readStrictJSON(QByteArrayView bytes, qsizetype limit);

}  // namespace nv
