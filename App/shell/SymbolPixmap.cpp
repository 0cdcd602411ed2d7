#include "App/shell/SymbolPixmap.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QtMath>

#include "MarkdownEngine/styling/SymbolDrawings.h"

namespace nv {

QPixmap symbolPixmap(QStringView name, const QColor& color, int points, qreal devicePixelRatio) {
  const std::optional<QByteArray> drawing = symboldrawings::svg(name, color);
  if (!drawing) return {};
  QSvgRenderer renderer(*drawing);
  if (!renderer.isValid()) return {};
  const int pixels = qCeil(points * devicePixelRatio);
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
  }
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setDevicePixelRatio(devicePixelRatio);
  return pixmap;
}

}  // namespace nv
