// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspaceui/SidebarIcons.h"

#include <QColor>
#include <QHash>
#include <QSvgRenderer>

#include "Platform/graphics/SvgPixmap.h"

namespace nv::sidebaricons {

namespace {

// Renders a named SVG resource in one tint and keeps the pixmap for later calls with the same
// look.
constexpr int side = 16;

}  // namespace

QPixmap icon(const QString& name, const QColor& tint, qreal devicePixelRatio) {
  static QHash<QString, QPixmap> drawn;
  // The key holds all that the drawing depends on: one icon at ratios 1 and 2 makes two entries.
  const QString key = name + u'|' + tint.name(QColor::HexArgb) + u'|' + QString::number(devicePixelRatio);
  if (const auto found = drawn.constFind(key); found != drawn.constEnd()) return *found;
  QSvgRenderer renderer(QStringLiteral(":/Editor/Sidebar/") + name + QStringLiteral(".svg"));
  const QPixmap pixmap = platform::squareSvgPixmap(renderer, side, devicePixelRatio, tint);
  // A failed drawing is not stored, so a later call tries again.
  if (pixmap.isNull()) return {};
  drawn.insert(key, pixmap);
  return pixmap;
}

}  // namespace nv::sidebaricons
