// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/text/PercentEncoding.h"

#include <QByteArray>

#include "Platform/text/Utf8.h"

namespace nv::platform::percent {

namespace {

// Turns text into percent-escaped UTF-8 and back. Encoding walks the bytes of the text; decoding
// gathers plain stretches and escaped bytes in one buffer and reads it as UTF-8 at the end.
// hexValue gives -1 for a non-digit, which makes decoding fail.
int hexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

bool isAsciiAlphanumeric(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

QString encoded(QStringView text, QStringView keep) {
  static constexpr char digits[] = "0123456789ABCDEF";
  const QByteArray bytes = text.toUtf8();
  QString out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // The range check comes first so that a byte of a multi-byte character cannot match a Latin-1
    // character in `keep`.
    if (byte < 0x80 && (isAsciiAlphanumeric(c) || keep.contains(QChar(byte)))) {
      out += QChar(byte);
    } else {
      out += u'%';
      out += QChar(digits[byte >> 4]);
      out += QChar(digits[byte & 0xF]);
    }
  }
  return out;
}

std::optional<QString> decoded(QStringView text) {
  if (!text.contains(u'%')) return text.toString();
  QByteArray bytes;
  bytes.reserve(text.size());
  qsizetype plainStart = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != u'%') continue;
    bytes += text.mid(plainStart, i - plainStart).toUtf8();
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hexValue(text[i + 1].unicode());
    const int low = hexValue(text[i + 2].unicode());
    if (high < 0 || low < 0) return std::nullopt;
    bytes += char(high * 16 + low);
    // Both digits are skipped, so a decoded "%" starts no new escape: "%2541" gives "%41".
    i += 2;
    plainStart = i + 1;
  }
  bytes += text.mid(plainStart).toUtf8();
  // Decoding waits until here because one character may span several escapes, as in "%C3%A9".
  return utf8::decode(bytes);
}

}  // namespace nv::platform::percent
