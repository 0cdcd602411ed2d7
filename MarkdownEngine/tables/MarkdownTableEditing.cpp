// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/tables/MarkdownTableEditing.h"

#include <QStringList>
#include <algorithm>
#include <utility>

#include "MarkdownEngine/tables/MarkdownTableCommand.h"

namespace nv::tableediting {

namespace {

// Edits a table held as rows plus alignments and writes it back as Markdown. apply changes rows
// and alignments together, so that each row stays as wide as the alignment list, and answers the
// caret's new cell, which caretOffset can then locate in the written text. markdown and
// caretOffset use the same list of lines, but caretOffset also counts the row prefix and cell
// separator as fixed widths, so a change to the row layout must reach both. No state is kept
// between calls.
QString tableEditingRowLine(const QStringList& cells) {
  return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |");
}

QString tableEditingDelimiterCell(MarkdownTableAlignment alignment) {
  switch (alignment) {
    case MarkdownTableAlignment::none:
      break;
    case MarkdownTableAlignment::left:
      return QStringLiteral(":---");
    case MarkdownTableAlignment::center:
      return QStringLiteral(":---:");
    case MarkdownTableAlignment::right:
      return QStringLiteral("---:");
  }
  return QStringLiteral("---");
}

// Every row is as wide as the alignments, and there is a header.
bool tableEditingIsWellFormed(const MarkdownTableSource& table) {
  // An empty alignment list is refused too, so a table that passes has at least one column.
  if (table.rows.empty() || table.alignments.empty()) return false;
  const qsizetype columns = qsizetype(table.alignments.size());
  return std::all_of(table.rows.begin(), table.rows.end(),
                     [columns](const QStringList& row) { return row.size() == columns; });
}

QStringList tableEditingEmptyRow(qsizetype columns) {
  QStringList row;
  row.reserve(columns);
  for (qsizetype i = 0; i < columns; ++i) row.append(QString());
  return row;
}

// The lines of the written table: header, delimiter row, body rows.
QStringList tableEditingLines(const MarkdownTableSource& table) {
  QStringList lines;
  if (!table.rows.empty()) lines.append(tableEditingRowLine(table.rows.front()));
  QStringList delimiters;
  for (MarkdownTableAlignment alignment : table.alignments) delimiters.append(tableEditingDelimiterCell(alignment));
  // The delimiter row is written even when there are no rows.
  lines.append(tableEditingRowLine(delimiters));
  for (size_t i = 1; i < table.rows.size(); ++i) lines.append(tableEditingRowLine(table.rows[i]));
  return lines;
}

}  // namespace

QString markdown(const MarkdownTableSource& table, QStringView lineSeparator) {
  return tableEditingLines(table).join(lineSeparator);
}

std::optional<MarkdownTableCell> apply(MarkdownTableSource& table, const MarkdownTableCommand& command, qsizetype row,
                                       qsizetype column) {
  // Each case below either answers nothing before it touches the table or makes its whole change,
  // so a refused command leaves no half-edited table.
  if (!tableEditingIsWellFormed(table)) return std::nullopt;
  const qsizetype rows = qsizetype(table.rows.size());
  const qsizetype columns = qsizetype(table.alignments.size());
  if (row < 0 || row >= rows || column < 0 || column >= columns) return std::nullopt;

  // `at` may equal the column count, which appends. The alignment list grows at the same index, or
  // later columns would take their neighbour's alignment.
  const auto insertColumn = [&](qsizetype at) {
    for (QStringList& cells : table.rows) cells.insert(at, QString());
    table.alignments.insert(table.alignments.begin() + at, MarkdownTableAlignment::none);
  };
  // A column's alignment travels with its cells.
  const auto swapColumns = [&](qsizetype a, qsizetype b) {
    for (QStringList& cells : table.rows) cells.swapItemsAt(a, b);
    std::swap(table.alignments[size_t(a)], table.alignments[size_t(b)]);
  };

  using Tag = MarkdownTableCommand::Tag;
  switch (command.tag()) {
    case Tag::align:
      if (table.alignments[size_t(column)] == command.alignment()) return std::nullopt;
      table.alignments[size_t(column)] = command.alignment();
      return MarkdownTableCell{row, column};
    case Tag::insertRowAbove: {
      // The header must stay first, so from row 0 the new row goes in at 1, just below it. From
      // row 3 it goes in at 3 and the old row 3 becomes row 4.
      const qsizetype at = std::max<qsizetype>(row, 1);
      table.rows.insert(table.rows.begin() + at, tableEditingEmptyRow(columns));
      return MarkdownTableCell{at, column};
    }
    case Tag::insertRowBelow:
      table.rows.insert(table.rows.begin() + row + 1, tableEditingEmptyRow(columns));
      return MarkdownTableCell{row + 1, column};
    case Tag::insertColumnBefore:
      insertColumn(column);
      return MarkdownTableCell{row, column};
    case Tag::insertColumnAfter:
      insertColumn(column + 1);
      return MarkdownTableCell{row, column + 1};
    case Tag::deleteRow:
      if (row < 1) return std::nullopt;
      table.rows.erase(table.rows.begin() + row);
      // The size is read after the erase. Deleting row 3 of 4 gives min(3, 2) = 2, and deleting
      // the sole body row gives min(1, 0) = 0, the header.
      return MarkdownTableCell{std::min(row, qsizetype(table.rows.size()) - 1), column};
    case Tag::deleteColumn:
      if (columns < 2) return std::nullopt;
      for (QStringList& cells : table.rows) cells.removeAt(column);
      table.alignments.erase(table.alignments.begin() + column);
      // `columns` still holds the count from before the removal, so columns - 2 is the new last
      // index: deleting column 2 of 3 puts the caret in column 1.
      return MarkdownTableCell{row, std::min(column, columns - 2)};
    case Tag::moveRowUp:
      // Row 1 would trade places with the header.
      if (row < 2) return std::nullopt;
      std::swap(table.rows[size_t(row)], table.rows[size_t(row - 1)]);
      return MarkdownTableCell{row - 1, column};
    case Tag::moveRowDown:
      if (row < 1 || row >= rows - 1) return std::nullopt;
      std::swap(table.rows[size_t(row)], table.rows[size_t(row + 1)]);
      return MarkdownTableCell{row + 1, column};
    case Tag::moveColumnLeft:
      if (column < 1) return std::nullopt;
      swapColumns(column, column - 1);
      return MarkdownTableCell{row, column - 1};
    case Tag::moveColumnRight:
      if (column >= columns - 1) return std::nullopt;
      swapColumns(column, column + 1);
      return MarkdownTableCell{row, column + 1};
  }
  return std::nullopt;
}

qsizetype caretOffset(const MarkdownTableSource& table, qsizetype row, qsizetype column, QStringView lineSeparator) {
  if (table.rows.empty()) return 0;
  row = std::clamp<qsizetype>(row, 0, qsizetype(table.rows.size()) - 1);
  const QStringList& cells = table.rows[size_t(row)];
  // The inner max keeps the upper bound at 0 for a row without cells, as clamp needs bounds in
  // order.
  column = std::clamp<qsizetype>(column, 0, std::max<qsizetype>(cells.size() - 1, 0));
  // The delimiter line sits between the header and the first body row.
  const qsizetype line = row == 0 ? 0 : row + 1;
  const QStringList lines = tableEditingLines(table);
  qsizetype offset = 0;
  for (qsizetype i = 0; i < line; ++i) offset += lines[i].size() + lineSeparator.size();
  offset += 2;                                                           // "| "
  for (qsizetype i = 0; i < column; ++i) offset += cells[i].size() + 3;  // " | "
  return offset;
}

}  // namespace nv::tableediting
