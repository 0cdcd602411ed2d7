// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/styling/TaskCheckbox.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

#include "MarkdownEngine/styling/MarkdownASTStyler.h"

namespace nv {

// Measures the font and the literal "[ ]" to size the box. With ascent 12.3, descent 3.2 and width
// 14, the line rounds up to 16 and the side is min(16, 19) = 16.
double taskCheckboxSide(const QFont& font) {
  const QFontMetricsF metrics(font);
  const double ascent = std::max<double>(metrics.ascent(), 0);
  const double descent = std::max<double>(metrics.descent(), 0);
  const double line = std::max(std::ceil(ascent + descent), 1.0);
  const double width = MarkdownASTStyler::textWidth(u"[ ]", font);
  return std::max(std::min(std::floor(1.2 * width), std::floor(1.2 * line)), 1.0);
}

}  // namespace nv
