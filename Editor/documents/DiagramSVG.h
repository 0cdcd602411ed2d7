// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Makes the diagram library's SVG self-contained: colour variables replaced
// from the table (or their fallbacks), the root's style turned into
// attributes, bold written as 700, and every line of a multi-line label its
// own text element. Any thread; the patterns are compiled once.
#include <QHash>
#include <QSizeF>
#include <QString>
#include <optional>

namespace nv {

struct ProcessedSVG {
  QString svg;
  QSizeF size;  // as written on the root element
};

// Nothing when the root has no finite width and height above 1, or when a
// variable reference is left that nothing resolves.
std::optional<ProcessedSVG> postProcessSVG(const QString& svg, const QHash<QString, QString>& variables,
                                           const QString& fontFamily);

}  // namespace nv
