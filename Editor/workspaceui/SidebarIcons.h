// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sidebar's row icons: our own monochrome drawings ("folder", "icloud",
// "photo", "video", "doc.text") embedded as resources, drawn 16 points
// square in one colour. Main thread only.
#include <QPixmap>
#include <QString>

class QColor;

namespace nv::sidebaricons {

// The drawing in `tint` at the given pixel ratio; a null pixmap for an
// unknown name.
QPixmap icon(const QString& name, const QColor& tint, qreal devicePixelRatio);

}  // namespace nv::sidebaricons
