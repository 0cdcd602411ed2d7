#include "Platform/pasteboard/RTFWriter.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <algorithm>
#include <cmath>

namespace nv::platform::rtfwriter {
namespace {

constexpr int kTwipsPerPoint = 20;
constexpr int kBodyHalfPoints = 24;
// Half-point sizes of headings of level 1 to 6.
constexpr int kHeadingHalfPoints[6] = {48, 40, 32, 28, 24, 24};
constexpr int kListMarkerTwips = 360;
constexpr int kHexPerLine = 128;

int twips(qreal points) { return int(std::lround(points * kTwipsPerPoint)); }

class Writer {
 public:
  explicit Writer(const QTextDocument& document) : document_(document) {}

  QByteArray run() {
    out_ +=
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1"
        "{\\fonttbl{\\f0\\fswiss\\fcharset0 Helvetica;}{\\f1\\fmodern\\fcharset0 Courier;}}\n"
        "\\f0\\fs";
    out_ += QByteArray::number(kBodyHalfPoints);
    out_ += '\n';
    frame(*document_.rootFrame());
    out_ += "}";
    return out_;
  }

 private:
  void frame(const QTextFrame& frame) {
    for (auto it = frame.begin(); !it.atEnd(); ++it) {
      if (QTextFrame* child = it.currentFrame()) {
        if (auto* table = qobject_cast<QTextTable*>(child)) {
          this->table(*table);
        } else {
          this->frame(*child);
        }
      } else if (it.currentBlock().isValid()) {
        paragraph(it.currentBlock());
      }
    }
  }

  void paragraph(const QTextBlock& block) {
    const QTextBlockFormat format = block.blockFormat();
    out_ += "\\pard";
    int left = twips(format.leftMargin() + format.indent() * document_.indentWidth());
    QTextList* list = block.textList();
    if (list) left += twips(list->format().indent() * document_.indentWidth());
    if (format.topMargin() > 0) out_ += "\\sb" + QByteArray::number(twips(format.topMargin()));
    if (format.bottomMargin() > 0) out_ += "\\sa" + QByteArray::number(twips(format.bottomMargin()));
    if (list) {
      left = std::max(left, kListMarkerTwips);
      out_ += "\\fi-" + QByteArray::number(kListMarkerTwips) + "\\li" + QByteArray::number(left) + "\\tx" +
              QByteArray::number(left) + " ";
      text(listMarker(*list, block));
      out_ += "\\tab";
    } else if (left > 0) {
      out_ += "\\li" + QByteArray::number(left);
    }
    out_ += ' ';
    runs(block, format.headingLevel());
    out_ += "\\par\n";
  }

  static QString listMarker(const QTextList& list, const QTextBlock& block) {
    switch (list.format().style()) {
      case QTextListFormat::ListDisc:
        return QStringLiteral("\u2022");
      case QTextListFormat::ListCircle:
        return QStringLiteral("\u25E6");
      case QTextListFormat::ListSquare:
        return QStringLiteral("\u25AA");
      default:
        return list.itemText(block);
    }
  }

  // Rows as paragraphs, cells separated by tabs.
  void table(const QTextTable& table) {
    for (int row = 0; row < table.rows(); ++row) {
      out_ += "\\pard ";
      bool first = true;
      for (int column = 0; column < table.columns(); ++column) {
        const QTextTableCell cell = table.cellAt(row, column);
        if (!cell.isValid() || cell.row() != row || cell.column() != column) continue;
        if (!first) out_ += "\\tab ";
        first = false;
        bool firstBlock = true;
        for (auto it = cell.begin(); !it.atEnd(); ++it) {
          if (!it.currentBlock().isValid()) continue;
          if (!firstBlock) out_ += "\\line ";
          firstBlock = false;
          runs(it.currentBlock(), it.currentBlock().blockFormat().headingLevel());
        }
      }
      out_ += "\\par\n";
    }
  }

  void runs(const QTextBlock& block, int headingLevel) {
    QString openLink;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      const QTextCharFormat format = fragment.charFormat();
      const QString href = format.isAnchor() ? format.anchorHref() : QString();
      if (href != openLink) {
        if (!openLink.isEmpty()) out_ += "}}";
        if (!href.isEmpty()) {
          out_ += "{\\field{\\*\\fldinst{HYPERLINK \"";
          fieldArgument(href);
          out_ += "\"}}{\\fldrslt";
        }
        openLink = href;
      }
      run(fragment, format, headingLevel);
    }
    if (!openLink.isEmpty()) out_ += "}}";
  }

  void run(const QTextFragment& fragment, const QTextCharFormat& format, int headingLevel) {
    out_ += '{';
    const qsizetype start = out_.size();
    if (headingLevel > 0) {
      out_ += "\\b\\fs" + QByteArray::number(kHeadingHalfPoints[std::min(headingLevel, 6) - 1]);
    } else if (format.fontWeight() >= QFont::DemiBold) {
      out_ += "\\b";
    }
    if (format.fontItalic()) out_ += "\\i";
    if (format.fontUnderline() || format.isAnchor()) out_ += "\\ul";
    if (format.fontStrikeOut()) out_ += "\\strike";
    if (isMonospace(format)) out_ += "\\f1";
    if (out_.size() > start) out_ += ' ';
    if (format.isImageFormat()) {
      for (qsizetype i = 0; i < fragment.length(); ++i) picture(format.toImageFormat());
    } else {
      text(fragment.text());
    }
    out_ += '}';
  }

  static bool isMonospace(const QTextCharFormat& format) {
    if (format.fontFixedPitch()) return true;
    const QStringList families = format.fontFamilies().toStringList();
    for (const QString& family : families) {
      if (family.compare(QLatin1String("monospace"), Qt::CaseInsensitive) == 0 ||
          family.startsWith(QLatin1String("courier"), Qt::CaseInsensitive)) {
        return true;
      }
    }
    return false;
  }

  void text(QStringView text) {
    for (QChar c : text) {
      const char16_t unit = c.unicode();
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
        case u'\n':
        case 0x2028:
          out_ += "\\line ";
          break;
        case 0x00A0:
          out_ += "\\~";
          break;
        case 0xFFFC:  // an object the document does not describe
          break;
        default:
          if (unit < 0x20) break;
          if (unit < 0x80) {
            out_ += char(unit);
          } else {
            out_ += "\\u" + QByteArray::number(qint16(unit)) + '?';
          }
      }
    }
  }

  // Inside the quoted argument of a field instruction; the two characters
  // that would end or escape it are percent-encoded.
  void fieldArgument(const QString& argument) {
    QString encoded = argument;
    encoded.replace(QLatin1Char('\\'), QLatin1String("%5C")).replace(QLatin1Char('"'), QLatin1String("%22"));
    text(encoded);
  }

  void picture(const QTextImageFormat& format) {
    const QVariant resource = document_.resource(QTextDocument::ImageResource, QUrl(format.name()));
    QByteArray bytes;
    if (resource.userType() == QMetaType::QByteArray) {
      bytes = resource.toByteArray();
    } else if (resource.canConvert<QImage>()) {
      bytes = png(resource.value<QImage>());
    }
    if (bytes.isEmpty()) return;
    const bool isPNG = bytes.startsWith("\x89PNG\r\n\x1a\n");
    const bool isJPEG = bytes.startsWith("\xFF\xD8\xFF");
    if (!isPNG && !isJPEG) bytes = png(QImage::fromData(bytes));
    if (bytes.isEmpty()) return;
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    const QSize pixels = reader.size();
    if (!pixels.isValid() || pixels.isEmpty()) return;
    // A pixel is a point unless the document asks for another size.
    const qreal width = format.width() > 0 ? format.width() : pixels.width();
    const qreal height = format.height() > 0  ? format.height()
                         : format.width() > 0 ? pixels.height() * format.width() / pixels.width()
                                              : pixels.height();
    out_ += "{\\pict";
    out_ += isJPEG ? "\\jpegblip" : "\\pngblip";
    out_ += "\\picw" + QByteArray::number(pixels.width()) + "\\pich" + QByteArray::number(pixels.height());
    out_ += "\\picwgoal" + QByteArray::number(twips(width)) + "\\pichgoal" + QByteArray::number(twips(height));
    const QByteArray hex = bytes.toHex();
    for (qsizetype i = 0; i < hex.size(); i += kHexPerLine) {
      out_ += '\n';
      out_ += hex.mid(i, kHexPerLine);
    }
    out_ += "}";
  }

  static QByteArray png(const QImage& image) {
    if (image.isNull()) return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return {};
    return bytes;
  }

  const QTextDocument& document_;
  QByteArray out_;
};

}  // namespace

QByteArray rtf(const QTextDocument& document) { return Writer(document).run(); }

}  // namespace nv::platform::rtfwriter
