// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/chrome/SymbolPixmap.h"

#include <QPixmapCache>
#include <QSvgRenderer>

#include "MarkdownEngine/styling/SymbolDrawings.h"
#include "Platform/graphics/SvgPixmap.h"

namespace nv {

// Draws a symbol once per name, colour with alpha, size and pixel ratio, and keeps it in Qt's
// shared pixmap cache, which may drop entries, so a later call can draw it again. An unknown name
// gives a null pixmap that is not cached. The icon is built from the same pixmaps and is null if
// either of them is.
QPixmap symbolPixmap(QStringView name, const QColor& color, int points, qreal devicePixelRatio) {
  // Lists of rows draw the same symbol many times: each picture is drawn once.
  const QString key =
      QStringLiteral("nv-symbol:%1:%2:%3:%4").arg(name).arg(color.rgba(), 0, 16).arg(points).arg(devicePixelRatio);
  QPixmap pixmap;
  if (QPixmapCache::find(key, &pixmap)) return pixmap;
  const std::optional<QByteArray> drawing = symboldrawings::svg(name, color);
  if (!drawing) return {};
  QSvgRenderer renderer(*drawing);
  pixmap = platform::squareSvgPixmap(renderer, points, devicePixelRatio);
  QPixmapCache::insert(key, pixmap);
  return pixmap;
}

QIcon symbolIcon(QStringView name, const QColor& color, int points) {
  QIcon icon;
  for (const qreal ratio : {1.0, 2.0}) {
    const QPixmap pixmap = symbolPixmap(name, color, points, ratio);
    if (pixmap.isNull()) return {};
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace nv
