/*
 * Draws a named symbol in two steps, first fetching its SVG bytes already in the wanted colour,
 * then rendering them into a square pixmap.
 */
#include "App/shell/SymbolPixmap.h"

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

}  // namespace nv
