// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/graphics/SvgPixmap.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtMath>

namespace nv::platform {

// Renders the drawing in whole device pixels, optionally recolours it, and only then marks the
// pixmap with its ratio; 15 points at ratio 1.5 become 23 pixels.
QPixmap squareSvgPixmap(QSvgRenderer& renderer, int points, qreal devicePixelRatio, std::optional<QColor> tint) {
  if (!renderer.isValid()) return {};
  const int pixels = qCeil(points * devicePixelRatio);
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    if (tint) {
      // SourceIn keeps the tint only where the drawing left alpha, scaled by it, so soft edges
      // survive and empty areas stay transparent.
      painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
      painter.fillRect(image.rect(), *tint);
    }
  }
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setDevicePixelRatio(devicePixelRatio);
  return pixmap;
}

}  // namespace nv::platform
