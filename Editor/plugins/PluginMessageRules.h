// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rules shared by host requests, responses, events and workspace writes.
#include <QByteArray>
#include <QStringView>
#include <optional>

namespace nv {

// ^[a-z][a-z0-9_-]{0,63}\z: request and response ids, event actions.
bool isMessageId(QStringView text);

// A workspace-relative path as a plugin may name it: 1 to 4096 UTF-8 bytes,
// no NUL, and every piece between "/" non-empty and not starting with "."
// (so no leading, trailing or doubled "/", no "." or "..", no hidden names).
// A syntactic test only.
bool isMessagePath(QStringView text);

// The bytes of canonical standard Base64 (RFC 4648 alphabet, padded, nothing
// else), or nothing: the text must decode strictly and encode back to exactly
// itself, so stray bits in the last character and missing padding fail. The
// empty text is the empty bytes.
std::optional<QByteArray> decodeCanonicalBase64(QStringView text);

}  // namespace nv
