#include "Platform/text/Utf8.h"

namespace nv::platform::utf8 {

namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

bool isValid(QByteArrayView bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const qsizetype size = bytes.size();
  qsizetype i = 0;
  while (i < size) {
    const unsigned char lead = data[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // The lead byte fixes the length and the allowed range of the second
    // byte, which is where overlong forms, surrogates and values above
    // U+10FFFF show (Unicode, table 3-7).
    int length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (size - i < length) return false;
    if (data[i + 1] < low || data[i + 1] > high) return false;
    for (int k = 2; k < length; ++k) {
      if (!isContinuation(data[i + k])) return false;
    }
    i += length;
  }
  return true;
}

std::optional<QString> decode(QByteArrayView bytes) {
  if (!isValid(bytes)) return std::nullopt;
  // Qt's conversion drops a leading byte-order mark; it is a character of
  // the text here, so that decoding and encoding give back every byte.
  if (bytes.startsWith("\xEF\xBB\xBF")) return QChar(0xFEFF) + QString::fromUtf8(bytes.sliced(3));
  return QString::fromUtf8(bytes);
}

}  // namespace nv::platform::utf8
