// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The words a screen reader user hears for a table cell: its text, its
// column's header, its row and column (1-based, the header row being row 1),
// and, on entering a table, the table's size first. Texts go through Qt's
// translation (context "TableCellAnnouncer").
#include <QString>
#include <optional>

#include "MarkdownEngine/tables/TableHitMap.h"

namespace nv {

// `header` is the text of the column's header cell for a body cell; with
// `includesTable` the summary "Table, R rows, C columns. " comes first.
QString tableCellAnnouncement(const TableHitMap::Cell& cell, const std::optional<QString>& header, qsizetype rowCount,
                              qsizetype columnCount, bool includesTable);

}  // namespace nv
