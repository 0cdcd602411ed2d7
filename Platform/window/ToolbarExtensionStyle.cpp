// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/window/ToolbarExtensionStyle.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

namespace nv::platform {

namespace {

// A double chevron pointing right (a horizontal toolbar) or down.
QPixmap extensionChevron(bool horizontal, const QColor& colour, int side) {
  QPixmap pixmap(side, side);
  // A new pixmap's contents are undefined, so it is cleared before anything is drawn.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!horizontal) {
    // Turning by 90 degrees about the origin moves the drawing left of the pixmap, and the shift
    // brings it back: (x, y) lands on (side - y, x). At side 16 the first tip, (7.04, 8), lands on
    // (8, 7.04) and points down.
    painter.translate(side, 0);
    painter.rotate(90);
  }
  // The stroke scales with the side: 2 pixels at 16, 4 at 32.
  QPen pen(colour, side / 8.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  const qreal s = side;
  // The two strokes span 0.22 to 0.44 and 0.52 to 0.74 of the side, leaving a gap between them.
  for (qreal left : {0.22 * s, 0.52 * s}) {
    QPainterPath path;
    path.moveTo(left, 0.25 * s);
    path.lineTo(left + 0.22 * s, 0.5 * s);
    path.lineTo(left, 0.75 * s);
    painter.drawPath(path);
  }
  return pixmap;
}

}  // namespace

QIcon ToolbarExtensionStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                          const QWidget* widget) const {
  if (icon != SP_ToolBarHorizontalExtensionButton && icon != SP_ToolBarVerticalExtensionButton)
    return QProxyStyle::standardIcon(icon, option, widget);
  // Without a widget the default palette, the application's, gives the colour. It is drawn into
  // the pixmaps, so a later palette change needs a new icon.
  const QColor colour = (widget ? widget->palette() : QPalette()).color(QPalette::ButtonText);
  QIcon chevron;
  for (int side : {16, 32})
    chevron.addPixmap(extensionChevron(icon == SP_ToolBarHorizontalExtensionButton, colour, side));
  return chevron;
}

}  // namespace nv::platform
