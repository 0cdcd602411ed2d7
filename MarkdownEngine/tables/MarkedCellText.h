// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text an input method is composing inside a table, shown in the cell
// picture: the composed text's attributes laid over the cell units whose
// source lies in the marked range.
#include <QList>
#include <vector>

#include "MarkdownEngine/tables/CellDisplayText.h"
#include "Platform/text/AttributedString.h"

namespace nv::MarkdownStyler {

// `location` is the marked range's offset from the table start, `marked` the
// composed text. The cell string unchanged when the carets are empty or the
// marked range misses the span from the first caret to the last.
platform::AttributedString overlayMarkedAttributes(qsizetype location, qsizetype length,
                                                   const platform::AttributedString& marked,
                                                   const platform::AttributedString& cell,
                                                   const std::vector<CellDisplayUnits::Pair>& units,
                                                   const QList<qsizetype>& carets);

}  // namespace nv::MarkdownStyler
