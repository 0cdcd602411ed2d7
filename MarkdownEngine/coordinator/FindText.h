// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text as the reader sees it (the Markdown markup the editor hides left
// out) with the runs that map each visible position back to the source.
// Run i shows source [sourceStarts[i], sourceStarts[i] + lengths[i]) at
// visible [visibleStarts[i], visibleStarts[i] + lengths[i]); runs ascend in
// both texts, and between two runs the source holds hidden markup. A text
// with nothing visible has the single run (0, 0, 0).
#include <QList>
#include <QString>
#include <vector>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "Platform/text/Range.h"

namespace nv {

class MarkdownTokens;

struct NativeTextViewCoordinator::FindText {
  QString text;
  std::vector<qsizetype> visibleStarts;
  std::vector<qsizetype> sourceStarts;
  std::vector<qsizetype> lengths;

  // Builds the visible text of `source` from its sorted, merged hidden ranges.
  static FindText make(QStringView source, const QList<platform::Range>& hidden);
  // The visible pieces of a source range, in order: each run's positive
  // intersection with it.
  static QList<platform::Range> segmentsIntersecting(platform::Range range, const std::vector<qsizetype>& sourceStarts,
                                                     const std::vector<qsizetype>& lengths);
  // The source position shown at visible position `visible`.
  qsizetype sourcePosition(qsizetype visible) const;

  friend bool operator==(const FindText&, const FindText&) = default;
};

// The markup a parse hides from the reader, sorted by location, with
// touching or overlapping ranges merged.
QList<platform::Range> hiddenMarkupRanges(const MarkdownTokens& tokens);
// The markup one token hides, moved by `shift`, appended to `ranges` as it
// comes (some may be empty).
void appendHiddenMarkup(const MarkdownToken& token, qsizetype shift, QList<platform::Range>& ranges);

}  // namespace nv
