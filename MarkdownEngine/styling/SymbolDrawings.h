// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small set of symbols the editor draws (callout icons, task boxes,
// fold chevrons, the highlighter and copy buttons), the windows' toolbar
// symbols and what the workspace window shows (the sync warning, picture and
// video marks), the folder search (magnifying glass, clear button, document)
// and the settings window (page tabs, the pop-up menu's chevrons), as SVG
// documents in one colour.
#include <QByteArray>
#include <QColor>
#include <QStringView>
#include <optional>

namespace nv::symboldrawings {

// The drawing named `name` in `color`; nothing for a name not in the set.
std::optional<QByteArray> svg(QStringView name, const QColor& color);

}  // namespace nv::symboldrawings
