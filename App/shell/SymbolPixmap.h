#pragma once
// One of our symbol drawings as a pixmap in one colour, `points` square at
// the view's pixel ratio. Main thread only.
#include <QColor>
#include <QPixmap>
#include <QStringView>

namespace nv {

// A null pixmap for a name that is not a drawing of ours.
QPixmap symbolPixmap(QStringView name, const QColor& color, int points, qreal devicePixelRatio);

}  // namespace nv
