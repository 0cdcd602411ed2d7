// SPDX-License-Identifier: GPL-3.0-or-later
// The process-wide caches of the syntax-tree styler: text widths, and the
// symbol and text pictures that directive presentations show.
#include <QPainter>
#include <cmath>

#include "MarkdownEngine/styling/BaseStyle.h"
#include "MarkdownEngine/styling/MarkdownASTStyler.h"
#include "MarkdownEngine/styling/SymbolDrawings.h"
#include "Platform/layout/TextMeasure.h"
#include "Platform/runtime/CountLimitedCache.h"
#include "Platform/text/NumberText.h"

namespace nv::MarkdownASTStyler {

using platform::CountLimitedCache;
using platform::PictureRef;

namespace {

// Measures text and makes symbol and text pictures, keeping the results in two process-wide
// caches. Each request is turned into a string key, looked up, and measured or drawn only on a
// miss. The caches are function-local statics, created on first use.
CountLimitedCache<QString, double>& widthCache() {
  static CountLimitedCache<QString, double> cache(4096);
  return cache;
}

CountLimitedCache<QString, PictureRef>& imageCache() {
  static CountLimitedCache<QString, PictureRef> cache(512);
  return cache;
}

// Qt reports a point size of -1 for a font set in pixels, so the pixel size stands in for it.
double pointSize(const QFont& font) { return font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize(); }

// Names the face (family, weight, slant, stretch, spacing) together with
// its size, as a PostScript name and a size would.
QString fontName(const QFont& font) { return font.key(); }

// The parts joined by "|".
QString joined(std::initializer_list<QStringView> parts) {
  QString key;
  bool first = true;
  for (QStringView part : parts) {
    if (!first) key += u'|';
    key += part;
    first = false;
  }
  return key;
}

QString describe(const platform::Color& color) {
  if (const auto system = color.systemColor())
    return QStringLiteral("system(%1,%2)").arg(int(*system)).arg(platform::formatDouble(color.alphaComponent()));
  // HexArgb keeps the alpha, so tints that differ only in opacity get separate keys.
  return color.toQColor().name(QColor::HexArgb);
}

}  // namespace

double textWidth(QStringView text, const QFont& font) {
  const QString key = joined({fontName(font), platform::formatDouble(pointSize(font)), text});
  // The test asks whether an entry exists, not what number it holds: a cached width of 0 is a hit.
  if (const auto width = widthCache().value(key)) return *width;
  const double width = platform::textmeasure::advance(text.toString(), font);
  widthCache().insert(key, width);
  return width;
}

PictureRef symbolImage(QStringView name, const std::optional<platform::Color>& tint, const QFont& font) {
  const double size = pointSize(font);
  // The leading "sym" keeps these keys apart from the "txt" keys in the shared cache. "-" marks a
  // missing tint, so an untinted symbol and one tinted black have separate entries although both
  // are drawn in black.
  const QString key =
      joined({u"sym", name, platform::formatDouble(size), tint ? describe(*tint) : QStringLiteral("-")});
  if (const auto image = imageCache().value(key)) return *image;
  const auto drawing = symboldrawings::svg(name, tint ? tint->toQColor() : QColor(Qt::black));
  // Both null returns come before the insert, so a failed symbol is not cached and the next call
  // tries it again.
  if (!drawing) return nullptr;
  PictureRef image = platform::Picture::fromSvg(*drawing, QSizeF(size, size));
  if (!image) return nullptr;
  imageCache().insert(key, image);
  return image;
}

PictureRef textImage(QStringView text, const QFont& font) {
  if (text.isEmpty()) return nullptr;
  const QString key = joined({u"txt", text, fontName(font), platform::formatDouble(pointSize(font))});
  if (const auto image = imageCache().value(key)) return *image;
  const QString string = text.toString();
  // One line's advance and height, as the string would be drawn.
  const QSizeF measured(platform::textmeasure::advance(string, font), naturalLineHeight(font));
  // The negated comparisons also turn away a NaN measurement, which a plain "<= 0" would let
  // through.
  if (!(measured.width() > 0) || !(measured.height() > 0)) return nullptr;
  // Rounded up so that no fraction is cut off: text 20.3 wide and 15.6 high gets a picture of 21
  // by 16.
  const QSizeF size(std::ceil(measured.width()), std::ceil(measured.height()));
  PictureRef image =
      platform::Picture::fromDrawing(size, [string, font, size](QPainter& painter, const QRectF& target) {
        // The target's corner becomes the origin and the drawing is stretched to fill it: a 21 by
        // 16 picture in a 42 by 32 target is scaled by 2 both ways. Text, font and size are
        // captured by value, so the drawing does not rest on this call's locals.
        painter.translate(target.topLeft());
        painter.scale(target.width() / size.width(), target.height() / size.height());
        platform::textmeasure::drawString(painter, QPointF(0, 0), string, font, QColor(Qt::black));
      });
  imageCache().insert(key, image);
  return image;
}

qsizetype textWidthCacheCount() { return widthCache().count(); }
qsizetype imageCacheCount() { return imageCache().count(); }

}  // namespace nv::MarkdownASTStyler
