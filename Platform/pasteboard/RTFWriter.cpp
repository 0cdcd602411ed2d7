// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/pasteboard/RTFWriter.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cmath>

#include "Platform/text/ControlPictures.h"

namespace nv::platform {
namespace {

constexpr int kTwipsPerPoint = 20;
constexpr int kBodyHalfPoints = 24;
// Half-point sizes of headings of level 1 to 6.
constexpr int kHeadingHalfPoints[6] = {48, 40, 32, 28, 24, 24};
constexpr int kHexPerLine = 128;

QByteArray parameter(qint64 value) {
  return QByteArray::number(std::clamp<qint64>(value, -RTFWriter::kLargestParameter - 1, RTFWriter::kLargestParameter));
}

QByteArray png(const QImage& image) {
  if (image.isNull()) return {};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return {};
  return bytes;
}

}  // namespace

RTFWriter::RTFWriter() {
  out_ +=
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1"
      "{\\fonttbl{\\f0\\fswiss\\fcharset0 Helvetica;}{\\f1\\fmodern\\fcharset0 Courier;}}\n"
      "\\f0\\fs";
  out_ += QByteArray::number(kBodyHalfPoints);
  out_ += '\n';
}

void RTFWriter::beginParagraph(const RTFParagraphStyle& style) {
  out_ += "\\pard";
  if (style.spaceBefore > 0) out_ += "\\sb" + parameter(style.spaceBefore);
  if (style.spaceAfter > 0) out_ += "\\sa" + parameter(style.spaceAfter);
  if (!style.listMarker.isEmpty()) {
    // Past the largest indent, deeper items keep the largest.
    const QByteArray left = parameter(std::max(style.leftIndent, kListMarkerWidth));
    out_ += "\\fi-" + QByteArray::number(kListMarkerWidth) + "\\li" + left + "\\tx" + left + ' ';
    escaped(style.listMarker);
    out_ += "\\tab";
  } else if (style.leftIndent > 0) {
    out_ += "\\li" + parameter(style.leftIndent);
  }
  out_ += ' ';
}

void RTFWriter::endParagraph() { out_ += "\\par\n"; }

void RTFWriter::text(QStringView text, const RTFCharacterStyle& style) {
  out_ += '{';
  const qsizetype start = out_.size();
  if (style.headingLevel > 0) {
    out_ += "\\b\\fs" + QByteArray::number(kHeadingHalfPoints[std::min(style.headingLevel, 6) - 1]);
  } else if (style.bold) {
    out_ += "\\b";
  }
  if (style.italic) out_ += "\\i";
  if (style.underline) out_ += "\\ul";
  if (style.strikeOut) out_ += "\\strike";
  if (style.monospace) out_ += "\\f1";
  if (out_.size() > start) out_ += ' ';
  escaped(text);
  out_ += '}';
}

void RTFWriter::lineBreak() { out_ += "\\line "; }

void RTFWriter::tab() { out_ += "\\tab "; }

// The target goes inside the quoted argument of a field instruction; the two
// characters that would end or escape it are percent-encoded.
void RTFWriter::beginLink(const QString& target) {
  QString encoded = target;
  encoded.replace(QLatin1Char('\\'), QLatin1String("%5C")).replace(QLatin1Char('"'), QLatin1String("%22"));
  out_ += "{\\field{\\*\\fldinst{HYPERLINK \"";
  escaped(encoded);
  out_ += "\"}}{\\fldrslt";
}

void RTFWriter::endLink() { out_ += "}}"; }

bool RTFWriter::picture(const QByteArray& data) {
  QByteArray bytes = data;
  const bool isPNG = bytes.startsWith("\x89PNG\r\n\x1a\n");
  const bool isJPEG = bytes.startsWith("\xFF\xD8\xFF");
  if (!isPNG && !isJPEG) bytes = png(QImage::fromData(bytes));
  if (bytes.isEmpty()) return false;
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer);
  const QSize pixels = reader.size();
  if (!pixels.isValid() || pixels.isEmpty()) return false;
  // A pixel is a point; a picture too large for the format is scaled down
  // whole, so it keeps its shape.
  const qreal scale =
      std::min(1.0, qreal(kLargestParameter) / (qreal(std::max(pixels.width(), pixels.height())) * kTwipsPerPoint));
  out_ += "{\\pict";
  out_ += isJPEG ? "\\jpegblip" : "\\pngblip";
  out_ += "\\picw" + parameter(pixels.width()) + "\\pich" + parameter(pixels.height());
  out_ += "\\picwgoal" + parameter(std::lround(pixels.width() * kTwipsPerPoint * scale));
  out_ += "\\pichgoal" + parameter(std::lround(pixels.height() * kTwipsPerPoint * scale));
  const QByteArray hex = bytes.toHex();
  for (qsizetype i = 0; i < hex.size(); i += kHexPerLine) {
    out_ += '\n';
    out_ += hex.mid(i, kHexPerLine);
  }
  out_ += "}";
  return true;
}

QByteArray RTFWriter::finish() {
  out_ += "}";
  return std::move(out_);
}

void RTFWriter::escaped(QStringView text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    char16_t unit = text[i].unicode();
    if (const char16_t picture = controlpictures::standIn(unit)) unit = picture;
    // A surrogate pair is written as its two units; half of one stands for nothing.
    if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
      out_ += "\\u" + QByteArray::number(qint16(unit)) + "\\'3f";
      unit = text[++i].unicode();
    } else if (QChar::isSurrogate(unit)) {
      unit = QChar::ReplacementCharacter;
    }
    switch (unit) {
      case u'\\':
      case u'{':
      case u'}':
        out_ += '\\';
        out_ += char(unit);
        break;
      case u'\t':
        out_ += "\\tab ";
        break;
      case u'\r':
        if (i + 1 < text.size() && text[i + 1] == u'\n') break;
        [[fallthrough]];
      case u'\n':
      case 0x2028:
        out_ += "\\line ";
        break;
      case 0x00A0:
        out_ += "\\~";
        break;
      case 0xFFFC:  // an object with nothing to show for it
        out_ += ' ';
        break;
      default:
        if (unit < 0x80) {
          out_ += char(unit);
        } else {
          // A reader that knows Unicode skips the one fallback character;
          // as a hex escape it cannot be mistaken for a following letter.
          out_ += "\\u" + QByteArray::number(qint16(unit)) + "\\'3f";
        }
    }
  }
}

}  // namespace nv::platform
