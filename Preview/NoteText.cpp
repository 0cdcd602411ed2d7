// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding a note's first bytes.
#include <QStringDecoder>

#include "Preview/EncodingDetection.h"
#include "Preview/NoteText.h"

namespace nv {

namespace {

constexpr QStringConverter::Flags strictFlags = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

std::optional<QString> decodeStrictly(QByteArrayView bytes, QStringConverter::Encoding encoding) {
  QStringDecoder decoder(encoding, strictFlags);
  QString text = decoder.decode(bytes);
  if (decoder.hasError() || !text.isValidUtf16()) return std::nullopt;
  return text;
}

// UTF-16 after its mark; a cut note first loses the odd byte and the high
// surrogate the cut parted from its pair.
std::optional<QString> decodeUtf16(QByteArrayView bytes, bool cut, QStringConverter::Encoding encoding) {
  if (cut) {
    if (bytes.size() % 2) bytes.chop(1);
    if (bytes.size() >= 2) {
      const auto last = reinterpret_cast<const uchar*>(bytes.data()) + bytes.size() - 2;
      const char16_t unit = encoding == QStringConverter::Utf16LE ? char16_t(last[0] | last[1] << 8)
                                                                  : char16_t(last[0] << 8 | last[1]);
      if (QChar::isHighSurrogate(unit)) bytes.chop(2);
    }
  }
  std::optional<QString> text = decodeStrictly(bytes, encoding);
  if (!text) return std::nullopt;
  qsizetype marks = 0;
  while (marks < text->size() && text->at(marks) == QChar(0xFEFF)) ++marks;
  text->remove(0, marks);
  return text;
}

}  // namespace

QString decodeNoteText(const QByteArray& bytes, bool cut) {
  if (bytes.startsWith("\xFF\xFE")) {
    if (std::optional<QString> text = decodeUtf16(bytes, cut, QStringConverter::Utf16LE)) return *text;
  } else if (bytes.startsWith("\xFE\xFF")) {
    if (std::optional<QString> text = decodeUtf16(bytes, cut, QStringConverter::Utf16BE)) return *text;
  }

  const QByteArrayView content = bytes.startsWith("\xEF\xBB\xBF") ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
  // A cut through a multi-byte sequence leaves at most three bytes of it.
  const qsizetype tails = cut ? std::min<qsizetype>(3, content.size()) : 0;
  for (qsizetype dropped = 0; dropped <= tails; ++dropped) {
    if (std::optional<QString> text = decodeStrictly(content.first(content.size() - dropped), QStringConverter::Utf8)) {
      return *text;
    }
  }
  if (std::optional<QString> text = detectedText(content.toByteArray())) return *text;
  return QString::fromUtf8(content);
}

}  // namespace nv
