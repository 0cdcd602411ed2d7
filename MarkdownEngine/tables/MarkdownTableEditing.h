// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Rewrites of a table's editing reading: a table command applied to its rows
// and alignments, the table written back as Markdown in one tidy form, and
// where a cell's text starts in that form. Pure; callable from any thread.
#include <QString>
#include <QStringView>
#include <optional>

#include "MarkdownEngine/syntax/tree/MarkdownTableSource.h"

namespace nv {

class MarkdownTableCommand;

// A cell of a table: row 0 is the header, 1 the first body row.
struct MarkdownTableCell {
  qsizetype row = 0;
  qsizetype column = 0;
  friend bool operator==(const MarkdownTableCell&, const MarkdownTableCell&) = default;
};

namespace tableediting {

// Header row, delimiter row ("---", ":---", ":---:" or "---:" per column)
// and body rows, each "| " + cells joined by " | " + " |", joined by
// `lineSeparator` with none after the last. Cells are written as stored:
// not widened, not escaped again; an empty cell is two spaces between pipes.
QString markdown(const MarkdownTableSource& table, QStringView lineSeparator);

// Applies `command` with the caret in (`row`, `column`) and answers the
// cell the caret goes to. None, with the table unchanged, when the command
// cannot act there, would change nothing, or the table or cell is not a
// well-formed one (no rows, a row of another width, a cell outside).
std::optional<MarkdownTableCell> apply(MarkdownTableSource& table, const MarkdownTableCommand& command, qsizetype row,
                                       qsizetype column);

// Where the text of cell (`row`, `column`) starts in
// markdown(table, lineSeparator), in UTF-16 units from the table's start;
// for an empty cell, between its two spaces. The cell is clipped into the table.
qsizetype caretOffset(const MarkdownTableSource& table, qsizetype row, qsizetype column, QStringView lineSeparator);

}  // namespace tableediting
}  // namespace nv
