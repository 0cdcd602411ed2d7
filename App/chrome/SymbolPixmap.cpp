// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/chrome/SymbolPixmap.h"

#include <QSvgRenderer>

#include "MarkdownEngine/styling/SymbolDrawings.h"
#include "Platform/graphics/SvgPixmap.h"

namespace nv {

QPixmap symbolPixmap(QStringView name, const QColor& color, int points, qreal devicePixelRatio) {
  const std::optional<QByteArray> drawing = symboldrawings::svg(name, color);
  if (!drawing) return {};
  QSvgRenderer renderer(*drawing);
  return platform::squareSvgPixmap(renderer, points, devicePixelRatio);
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
