#include "Editor/workspaceui/SidebarIcons.h"

#include <QColor>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <QtMath>

namespace nv::sidebaricons {

namespace {

constexpr int side = 16;

}  // namespace

QPixmap icon(const QString& name, const QColor& tint, qreal devicePixelRatio) {
  static QHash<QString, QPixmap> drawn;
  const QString key = name + u'|' + tint.name(QColor::HexArgb) + u'|' + QString::number(devicePixelRatio);
  if (const auto found = drawn.constFind(key); found != drawn.constEnd()) return *found;
  QSvgRenderer renderer(QStringLiteral(":/Editor/Sidebar/") + name + QStringLiteral(".svg"));
  if (!renderer.isValid()) return {};
  const int pixels = qCeil(side * devicePixelRatio);
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    // The drawing's coverage in the one colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), tint);
  }
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setDevicePixelRatio(devicePixelRatio);
  drawn.insert(key, pixmap);
  return pixmap;
}

}  // namespace nv::sidebaricons
