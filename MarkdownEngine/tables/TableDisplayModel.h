// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The display reading of a Markdown table: the cell texts, column alignments
// and body rows that the table picture is drawn from, and the source offset
// of every caret position inside every cell. It never changes text, takes
// any second line as the delimiter row and pads or cuts rows to the column
// count; the editing reading of a table's source is a separate one.
//
// Offsets count UTF-16 units from the start of the text given. Lines end at
// the text layer's line terminators (LF, CR, CR LF as one, U+0085, U+2028,
// U+2029); white space is tab and the space separators.
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace nv::MarkdownStyler {

// An unaligned column reads as left.
enum class TableAlignment { left, center, right };

struct ParsedTable {
  // Each holds exactly the column count, at least 1. Cell texts are trimmed
  // of white space, "\|" has become "|", other backslashes stay.
  QStringList header;
  QList<TableAlignment> alignments;
  QList<QStringList> rows;

  friend bool operator==(const ParsedTable&, const ParsedTable&) = default;
};

// One cell's caret positions: the source offset where each unit of its
// trimmed text begins (an escaped pipe at its backslash), then the end of
// the last unit; a single entry for an empty cell.
using CellCarets = QList<qsizetype>;
using RowCarets = QList<CellCarets>;

struct TableCarets {
  RowCarets header;
  QList<RowCarets> rows;  // the body rows; the delimiter row has none
  friend bool operator==(const TableCarets&, const TableCarets&) = default;
};

// Nothing when the text has fewer than two non-blank lines, or when its
// header or delimiter row holds no cell.
std::optional<ParsedTable> parseTable(QStringView source);
// The trimmed cells of one line (at least one), split at unescaped pipes;
// an outer pipe at either end is dropped.
QStringList splitTableRow(QStringView line);
// One per delimiter cell: ":…:" center, "…:" right, anything else left.
QList<TableAlignment> parseAlignments(QStringView line);
// One caret list per cell of the header and of every body row; empty lists
// with fewer than two non-blank lines.
TableCarets tableCaretOffsets(QStringView source);
// The caret lists of one row's cells, `lineStart` added; none for a blank
// line.
RowCarets rowCaretOffsets(QStringView line, qsizetype lineStart);

}  // namespace nv::MarkdownStyler
