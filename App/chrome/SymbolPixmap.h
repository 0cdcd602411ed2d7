// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One of our symbol drawings as a pixmap in one colour, `points` square at
// the view's pixel ratio. Main thread only.
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QStringView>

namespace nv {

// A null pixmap for a name that is not a drawing of ours.
QPixmap symbolPixmap(QStringView name, const QColor& color, int points, qreal devicePixelRatio);
// The same drawing as an icon for buttons, drawn at 1x and 2x; a null icon
// for a name that is not a drawing of ours.
QIcon symbolIcon(QStringView name, const QColor& color, int points);

}  // namespace nv
