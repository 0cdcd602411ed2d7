// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspace/CloudRevision.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <charconv>
#include <chrono>

#include "Platform/text/Uuid.h"

namespace nv {

namespace {

// Seconds between the Unix epoch and 2001-01-01 00:00:00 UTC.
constexpr double referenceDateOffset = 978307200.0;

// Works on single UTF-8 bytes. That is sound because the bytes of a multi-byte sequence are all
// 0x80 or above and match no escape case, so they pass through unchanged.
void appendString(QByteArray& out, const QString& text) {
  out += '"';
  for (const char c : text.toUtf8()) {
    // `char` may be signed, and a byte such as 0xC3 would then be negative and pass for a control
    // character below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '/':
        out += "\\/";
        break;  // as the platform's encoder writes it
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out += QByteArray::number(byte, 16).rightJustified(2, '0');
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// Without a precision, to_chars gives the fewest digits that read back to the same double, and
// `fixed` keeps exponents out. It writes no terminating NUL, so the length comes from the end
// pointer.
QByteArray shortestNumber(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return QByteArray(buffer, result.ptr - buffer);
}

std::optional<QUuid> uuidMember(const QJsonValue& value) {
  return value.isString() ? parseStrictUuid(value.toString()) : std::nullopt;
}

}  // namespace

// Built by hand because QJsonObject sorts its keys, which would lose this order. The "/"
// characters of Base64 are escaped like those of the path, and the JSON parser undoes that on
// reading.
QByteArray CloudRevision::encoded() const {
  QByteArray out = "{\"slot\":";
  appendString(out, uuidString(slot));
  out += ",\"id\":";
  appendString(out, uuidString(id));
  out += ",\"writer\":";
  appendString(out, uuidString(writer));
  out += ",\"ancestors\":[";
  for (qsizetype i = 0; i < ancestors.size(); ++i) {
    if (i) out += ',';
    appendString(out, uuidString(ancestors[i]));
  }
  out += "],\"path\":";
  appendString(out, path);
  out += ",\"modified\":" + shortestNumber(modified) + ",\"data\":";
  appendString(out, QString::fromLatin1(data.toBase64()));
  out += '}';
  return out;
}

std::optional<CloudRevision> CloudRevision::decode(const QByteArray& json) {
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
  if (parseError.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  const QJsonObject object = document.object();
  CloudRevision revision;
  const auto slot = uuidMember(object.value(u"slot"));
  const auto id = uuidMember(object.value(u"id"));
  const auto writer = uuidMember(object.value(u"writer"));
  const QJsonValue ancestors = object.value(u"ancestors");
  const QJsonValue path = object.value(u"path");
  const QJsonValue modified = object.value(u"modified");
  const QJsonValue data = object.value(u"data");
  // A missing key reads as an undefined value, which fails these type tests just as a wrong type
  // does.
  if (!slot || !id || !writer || !ancestors.isArray() || !path.isString() || !modified.isDouble() || !data.isString()) {
    return std::nullopt;
  }
  for (const QJsonValue& ancestor : ancestors.toArray()) {
    const auto uuid = uuidMember(ancestor);
    if (!uuid) return std::nullopt;
    revision.ancestors.append(*uuid);
  }
  // Aborting on errors makes damaged Base64 fail the record; the default would skip bad characters
  // and yield other bytes.
  const auto bytes =
      QByteArray::fromBase64Encoding(data.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!bytes) return std::nullopt;
  revision.slot = *slot;
  revision.id = *id;
  revision.writer = *writer;
  revision.path = path.toString();
  revision.modified = modified.toDouble();
  revision.data = *bytes;
  return revision;
}

double CloudRevision::now() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  // Shifts the Unix time to the 2001 reference date: 978307201 seconds become 1.
  return std::chrono::duration<double>(sinceEpoch).count() - referenceDateOffset;
}

}  // namespace nv
