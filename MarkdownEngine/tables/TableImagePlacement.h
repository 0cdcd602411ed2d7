// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where image Markdown pasted or dropped into a table's source goes, so that
// the table stays whole: into the cell that holds the selection, on the
// row's own line, or on a line of its own after the table when the
// selection holds no single cell (the delimiter row, a pipe, several cells,
// the end of a row). Pure.
#include <QString>
#include <QStringView>
#include <optional>

#include "Platform/text/Range.h"

namespace nv {

struct TableImagePlacement {
  platform::Range range;  // what the text replaces
  QString text;
};

// `table` is the table's source range in `text`, from the start of its header
// line. None when the selection does not start inside that source (after the
// header line's start, up to the end of its last row).
std::optional<TableImagePlacement> tableImagePlacement(QStringView text, platform::Range table,
                                                       platform::Range selection, const QString& markdown);

}  // namespace nv
