// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/plugins/PluginMessageRules.h"

#include <QLatin1StringView>
#include <QStringTokenizer>

#include "Editor/plugins/PluginTextRules.h"
#include "Platform/text/UnicodeScalars.h"

namespace nv {

bool isMessageId(QStringView text) { return isAsciiName(text, 64, QLatin1StringView("_-")); }

bool isMessagePath(QStringView text) {
  if (text.isEmpty() || platform::textutil::utf8Length(text) > 4096 || text.contains(QChar(0))) return false;
  for (const QStringView piece : text.tokenize(u'/')) {
    // Splitting keeps empty pieces, so "/a", "a//b" and "a/" fail on one, while "a/../b" fails on
    // the leading dot.
    if (piece.isEmpty() || piece.startsWith(u'.')) return false;
  }
  return true;
}

std::optional<QByteArray> decodeCanonicalBase64(QStringView text) {
  // Below 0x80 each character becomes exactly one Latin-1 byte, so the comparison with the encoded
  // text further down speaks for the original text.
  for (const QChar c : text) {
    if (c.unicode() >= 0x80) return std::nullopt;
  }
  const QByteArray encoded = text.toLatin1();
  const QByteArray::FromBase64Result decoded =
      QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
  // "QQ==" decodes to "A" and encodes back to itself. "QR==" stands for the same byte with stray
  // bits and would come back as "QQ==", so it is refused.
  if (!decoded || decoded.decoded.toBase64() != encoded) return std::nullopt;
  return decoded.decoded;
}

}  // namespace nv
