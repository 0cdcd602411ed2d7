// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The size of the drawn task checkbox, shared by the list styling, the
// fragment that draws the box and the view's hit test.
#include <QFont>

namespace nv {

// Side in points of the square box for `font`: 1.2 times the smaller of the
// width of "[ ]" and the font's line (ascent and descent, at least 1), in
// whole points, and at least 1.
double taskCheckboxSide(const QFont& font);

}  // namespace nv
