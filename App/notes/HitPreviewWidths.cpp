// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/notes/HitPreviewWidths.h"

#include <QFontMetricsF>
#include <algorithm>

namespace nv {

// Measures each preview as a single unwrapped line and returns the widths in hit order, so entry 0
// belongs to hit `from`. The range is not checked against the hits, so `to` must not exceed their
// number.
std::vector<qreal> hitPreviewWidths(const WorkspaceSearch::FileResult& file, const QFont& font, qsizetype from,
                                    qsizetype to) {
  const QFontMetricsF metrics(font);
  if (to < 0) to = file.hits.size();
  std::vector<qreal> widths;
  // A reversed range, such as 5 to 3, reserves 0 instead of a huge unsigned size, and the loop
  // then adds nothing.
  widths.reserve(size_t(std::max<qsizetype>(to - from, 0)));
  for (qsizetype hit = from; hit < to; ++hit) {
    const QString& preview = file.hits[hit].preview;
    qsizetype end = preview.size();
    while (end > 0 && preview[end - 1].isSpace()) --end;
    // Measures the first `end` characters in place, without copying the string: a preview of "ab"
    // and two spaces is measured as 2 characters.
    widths.push_back(metrics.horizontalAdvance(preview, int(end)));
  }
  return widths;
}

}  // namespace nv
