// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/text/Utf8.h"

#include <QStringDecoder>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <vector>

#include "Platform/runtime/HugePages.h"
#include "Platform/runtime/WorkQueue.h"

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

namespace {

// Below this many bytes a text is checked and decoded on the calling thread.
constexpr qsizetype pieceBytes = 1 << 20;

// The UTF-16 units of well-formed `bytes`: one per sequence, two for the
// four-byte ones.
qsizetype utf16Length(QByteArrayView bytes) {
  qsizetype units = 0;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    units += !isContinuation(byte) + (byte >= 0xF0);
  }
  return units;
}

// A long text cut into pieces that each start at a sequence's first byte,
// checked, measured and decoded side by side into one string: its 20 MB are
// first touched by several threads instead of one.
std::optional<QString> decodeInPieces(QByteArrayView bytes) {
  const qsizetype count = std::min<qsizetype>(bytes.size() / pieceBytes, std::max(QThread::idealThreadCount(), 1));
  std::vector<qsizetype> starts{0};
  for (qsizetype k = 1; k < count; ++k) {
    qsizetype at = std::max(bytes.size() / count * k, starts.back());
    while (at < bytes.size() && isContinuation(static_cast<unsigned char>(bytes[at]))) ++at;
    starts.push_back(at);
  }
  starts.push_back(bytes.size());
  const std::size_t pieces = starts.size() - 1;
  const auto piece = [&](std::size_t k) { return bytes.sliced(starts[k], starts[k + 1] - starts[k]); };
  std::vector<qsizetype> lengths(pieces, 0);
  std::atomic<bool> valid = true;
  workqueue::concurrentPerform(pieces, [&](std::size_t k) {
    if (!isValid(piece(k)))
      valid = false;
    else
      lengths[k] = utf16Length(piece(k));
  });
  if (!valid) return std::nullopt;
  qsizetype total = 0;
  std::vector<qsizetype> offsets;
  for (const qsizetype length : lengths) {
    offsets.push_back(total);
    total += length;
  }
  QString text(total, Qt::Uninitialized);
  QChar* units = text.data();
  adviseHugePages(units, std::size_t(total) * sizeof(QChar));
  workqueue::concurrentPerform(pieces, [&](std::size_t k) {
    // Every U+FEFF stays a character, a leading one too.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    decoder.appendToBuffer(units + offsets[k], piece(k));
  });
  return text;
}

}  // namespace

std::optional<QString> decode(QByteArrayView bytes) {
  if (bytes.size() >= 2 * pieceBytes) return decodeInPieces(bytes);
  if (!isValid(bytes)) return std::nullopt;
  // Qt's conversion drops a leading byte-order mark; it is a character of
  // the text here, so that decoding and encoding give back every byte.
  if (bytes.startsWith("\xEF\xBB\xBF")) return QChar(0xFEFF) + QString::fromUtf8(bytes.sliced(3));
  return QString::fromUtf8(bytes);
}

}  // namespace nv::platform::utf8
