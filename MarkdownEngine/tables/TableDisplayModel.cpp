// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/tables/TableDisplayModel.h"

#include <algorithm>

#include "Platform/text/CharacterSets.h"
#include "Platform/text/TextUtil.h"

namespace nv::MarkdownStyler {

namespace {

namespace textutil = platform::textutil;

bool isTableWhiteSpace(char16_t unit) { return platform::charset::isTabOrSpaceSeparator(unit); }

QStringView trimmedTableWhiteSpace(QStringView text) { return textutil::trimmedTabsAndSpaceSeparators(text); }

// The lines of `source` that hold more than white space, with the offset of
// their first unit, cut at the text layer's line terminators.
template <typename Visit>
void forEachTableSourceLine(QStringView source, Visit visit) {
  // With a source that ends in a line break, one more pass sees an empty line, which is dropped as
  // blank before the loop ends.
  qsizetype start = 0;
  const qsizetype length = source.size();
  while (start <= length) {
    qsizetype end = start;
    while (end < length && !textutil::isLineTerminator(source[end].unicode())) ++end;
    const QStringView line = source.sliced(start, end - start);
    // Blank lines are not counted, so the delimiter row is the second line with text even if empty
    // lines lie between. Parsing and caret offsets both come through here, which keeps their rows
    // in step.
    if (!trimmedTableWhiteSpace(line).isEmpty()) visit(line, start);
    if (end >= length) break;
    start = end + textutil::lineBreakLength(source, end);
  }
}

// Collects one row's cells from its caret walk.
class RowCaretCollector {
 public:
  RowCaretCollector(QStringView line, qsizetype lineStart) : line_(line), lineStart_(lineStart) {}

  // Each pair is the source span, counted from the line's start, of one unit of cell text. An
  // escaped pipe is a single pair two units wide.
  void addUnit(qsizetype start, qsizetype end) { units_.append({start, end}); }

  // `endPosition`: the pipe that ends the cell, or the end of the walk.
  void finishCell(qsizetype endPosition) {
    // Trims the pairs as the cell text is trimmed. A pair is judged by its first source unit, so
    // an escaped pipe, seen as its backslash, stops the trimming.
    qsizetype first = 0;
    qsizetype last = units_.size();
    while (first < last && isTableWhiteSpace(line_[units_[first].first].unicode())) ++first;
    while (last > first && isTableWhiteSpace(line_[units_[last - 1].first].unicode())) --last;
    CellCarets carets;
    if (first == last) {
      // A cell of white space puts its one caret after the first blank: "|  |" at line start 10
      // gives 12. A cell with nothing between its pipes uses the closing pipe's offset.
      carets.append(lineStart_ + (units_.isEmpty() ? endPosition : units_.first().second));
    } else {
      // Text of n units yields n + 1 carets: "| ab |" at line start 0 gives 2, 3 and 4.
      for (qsizetype i = first; i < last; ++i) carets.append(lineStart_ + units_[i].first);
      carets.append(lineStart_ + units_[last - 1].second);
    }
    row_.append(carets);
    units_.clear();
  }

  // Moves the row out, so call it once, after the last finishCell.
  RowCarets take() { return std::move(row_); }

 private:
  QStringView line_;
  qsizetype lineStart_;
  QList<std::pair<qsizetype, qsizetype>> units_;
  RowCarets row_;
};

// Only cell texts are fitted to the column count. Caret lists are not, so a row can have more or
// fewer of them than it has cells.
QStringList fittedRow(QStringList cells, qsizetype columns) {
  if (cells.size() > columns) cells.resize(columns);
  while (cells.size() < columns) cells.append(QString());
  return cells;
}

}  // namespace

std::optional<ParsedTable> parseTable(QStringView source) {
  QList<QStringView> lines;
  forEachTableSourceLine(source, [&](QStringView line, qsizetype) { lines.append(line); });
  if (lines.size() < 2) return std::nullopt;
  ParsedTable table;
  table.header = splitTableRow(lines[0]);
  table.alignments = parseAlignments(lines[1]);
  if (table.header.isEmpty() || table.alignments.isEmpty()) return std::nullopt;
  // Body rows never widen the table. With 2 header cells and 3 delimiter cells there are 3
  // columns: the header gains an empty cell and a body row of 4 loses its last.
  const qsizetype columns = std::max(table.header.size(), table.alignments.size());
  table.header = fittedRow(std::move(table.header), columns);
  while (table.alignments.size() < columns) table.alignments.append(TableAlignment::left);
  for (qsizetype i = 2; i < lines.size(); ++i) table.rows.append(fittedRow(splitTableRow(lines[i]), columns));
  return table;
}

QStringList splitTableRow(QStringView line) {
  QStringView rest = trimmedTableWhiteSpace(line);
  if (rest.startsWith(u'|')) rest = rest.sliced(1);
  if (rest.endsWith(u'|')) {
    const qsizetype pipe = rest.size() - 1;
    const qsizetype before = textutil::previousGraphemeBoundary(rest, pipe);
    // The closing pipe stays when the character before it is a lone backslash. The test for 0
    // covers a line such as "||", where only this pipe is left and nothing precedes it.
    if (pipe == 0 || rest.sliced(before, pipe - before) != u"\\") rest = rest.first(pipe);
  }

  QStringList cells;
  QString cell;
  bool escaped = false;
  // The walk goes by grapheme, so a pipe or backslash has its special meaning only when it is a
  // whole character, not when a combining mark is attached.
  const std::vector<qsizetype> bounds = textutil::graphemeBoundaries(rest);
  for (size_t i = 0; i + 1 < bounds.size(); ++i) {
    const QStringView character = rest.sliced(bounds[i], bounds[i + 1] - bounds[i]);
    if (escaped) {
      // The backslash was held back until now; it is dropped only before a pipe, so "a\|b\*"
      // becomes "a|b\*".
      if (character != u"|") cell += u'\\';
      cell += character;
      escaped = false;
    } else if (character == u"\\") {
      // A backslash in last place has nothing to escape and is written at once; held back, it
      // would be lost when the loop ends.
      if (i + 2 == bounds.size())
        cell += u'\\';
      else
        escaped = true;
    } else if (character == u"|") {
      cells.append(trimmedTableWhiteSpace(cell).toString());
      cell.clear();
    } else {
      cell += character;
    }
  }
  // The last cell has no pipe after it. Appending it even when empty is what guarantees at least
  // one cell.
  cells.append(trimmedTableWhiteSpace(cell).toString());
  return cells;
}

QList<TableAlignment> parseAlignments(QStringView line) {
  QList<TableAlignment> alignments;
  for (const QString& cell : splitTableRow(line)) {
    const QStringView text = trimmedTableWhiteSpace(cell);
    // Only the outer colons are read and dashes are not checked: ":" alone is center, while ":--"
    // and "abc" are left.
    if (text.endsWith(u':'))
      alignments.append(text.startsWith(u':') ? TableAlignment::center : TableAlignment::right);
    else
      alignments.append(TableAlignment::left);
  }
  return alignments;
}

TableCarets tableCaretOffsets(QStringView source) {
  QList<std::pair<QStringView, qsizetype>> lines;
  forEachTableSourceLine(source, [&](QStringView line, qsizetype start) { lines.append({line, start}); });
  TableCarets carets;
  if (lines.size() < 2) return carets;
  carets.header = rowCaretOffsets(lines[0].first, lines[0].second);
  for (qsizetype i = 2; i < lines.size(); ++i) carets.rows.append(rowCaretOffsets(lines[i].first, lines[i].second));
  return carets;
}

// Follows the same pipe and backslash rules as splitTableRow but records source offsets instead of
// building text. A change to the rules in one must be made in the other, or carets drift from the
// cells.
RowCarets rowCaretOffsets(QStringView line, qsizetype lineStart) {
  qsizetype start = 0;
  qsizetype end = line.size();
  while (start < end && isTableWhiteSpace(line[start].unicode())) ++start;
  if (start == end) return {};
  while (end > start && isTableWhiteSpace(line[end - 1].unicode())) --end;
  if (line[start] == u'|') ++start;
  // The bounds checks keep a lone "|" from being dropped twice and the look-behind from reaching
  // before the start. Such a line still gives one cell, with its caret after the pipe.
  if (start < end && line[end - 1] == u'|' && !(end - 1 > start && line[end - 2] == u'\\')) --end;

  RowCaretCollector collector(line, lineStart);
  qsizetype i = start;
  while (i < end) {
    const char16_t unit = line[i].unicode();
    if (unit == u'\\' && i + 1 < end) {
      if (line[i + 1] == u'|') {
        // The caret steps over both units at once: "a\|b" at line start 0 gives 0, 1, 3 and 4.
        collector.addUnit(i, i + 2);
      } else {
        // Both units are consumed together, so the second of two backslashes does not escape a
        // pipe that follows it.
        collector.addUnit(i, i + 1);
        collector.addUnit(i + 1, i + 2);
      }
      i += 2;
    } else if (unit == u'|') {
      collector.finishCell(i);
      ++i;
    } else {
      collector.addUnit(i, i + 1);
      ++i;
    }
  }
  collector.finishCell(end);
  return collector.take();
}

}  // namespace nv::MarkdownStyler
