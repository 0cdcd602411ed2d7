// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/tree/MarkdownTableSource.h"

#include <algorithm>

#include "Platform/text/TextUtil.h"

namespace nv {

namespace {

// Trimming for the whole table goes through here, so blank-line detection and cell contents agree
// on what counts as empty. Line breaks are kept, because nonBlankLines has already cut them off.
QStringView tableSourceTrimmed(QStringView text) { return platform::textutil::trimmedTabsAndSpaceSeparators(text); }

}  // namespace

QStringList MarkdownTableSource::splitCells(QStringView line, bool unescapingPipes) {
  const QStringView trimmedLine = tableSourceTrimmed(line);
  // Working by grapheme cluster means a pipe that carries a combining mark is one cluster, differs
  // from a plain "|" and so does not cut a cell.
  const std::vector<qsizetype> bounds = platform::textutil::graphemeBoundaries(trimmedLine);
  // Clusters [first, last) of the boundaries; cluster i spans bounds[i] to bounds[i + 1].
  const auto cluster = [&](size_t i) { return trimmedLine.sliced(bounds[i], bounds[i + 1] - bounds[i]); };
  size_t first = 0;
  // There is one more boundary than there are clusters, so this is the cluster count and serves as
  // an exclusive end.
  size_t last = bounds.size() - 1;
  if (first < last && cluster(first) == u"|") ++first;
  // The inner test looks one cluster back only while that cluster is still inside the row. For
  // "||" the first pipe is already dropped, so the second goes too and one empty cell remains.
  if (first < last && cluster(last - 1) == u"|" && !(last - 1 > first && cluster(last - 2) == u"\\")) --last;

  QStringList cells;
  QString cell;
  bool escaped = false;
  for (size_t i = first; i < last; ++i) {
    const QStringView c = cluster(i);
    if (escaped) {
      escaped = false;
      // The backslash was appended when it was met, so the pipe's arrival is the moment to take it
      // back. "a\|b" becomes "a|b" here, and stays "a\|b" when pipes are not unescaped.
      if (unescapingPipes && c == u"|") cell.chop(1);
      cell += c;
      continue;
    }
    if (c == u"\\") {
      escaped = true;
      cell += c;
      continue;
    }
    if (c == u"|") {
      cells.append(tableSourceTrimmed(cell).toString());
      cell.clear();
      continue;
    }
    cell += c;
  }
  // No pipe closes the last cell, so it is added after the loop. This also gives an empty row its
  // single empty cell.
  cells.append(tableSourceTrimmed(cell).toString());
  return cells;
}

std::vector<MarkdownTableAlignment> MarkdownTableSource::alignmentsFromDelimiterRow(QStringView line) {
  std::vector<MarkdownTableAlignment> alignments;
  // Only the first and last characters count: ":--" is left, "--:" right, ":-:" center. Dashes are
  // not checked, so the caller must pass the delimiter row itself.
  for (const QString& cell : splitCells(line, false)) {
    const bool starts = cell.startsWith(u':');
    const bool ends = cell.endsWith(u':');
    if (starts && ends) {
      alignments.push_back(MarkdownTableAlignment::center);
    } else if (starts) {
      alignments.push_back(MarkdownTableAlignment::left);
    } else if (ends) {
      alignments.push_back(MarkdownTableAlignment::right);
    } else {
      alignments.push_back(MarkdownTableAlignment::none);
    }
  }
  return alignments;
}

std::vector<QStringView> MarkdownTableSource::nonBlankLines(QStringView text) {
  std::vector<QStringView> lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i <= text.size();) {
    // The end of the text counts as a break of length one, so a last line without a terminator is
    // flushed by the same code. "a", CR LF, "b" gives "a" at position 1, restarts at 3 and gives
    // "b" at 4. The views point into the given text, which must outlive them.
    const qsizetype breakLength = i < text.size() ? platform::textutil::lineBreakLength(text, i) : 1;
    if (breakLength == 0) {
      ++i;
      continue;
    }
    const QStringView line = text.sliced(start, i - start);
    if (!tableSourceTrimmed(line).isEmpty()) lines.push_back(line);
    i += breakLength;
    start = i;
  }
  return lines;
}

std::optional<MarkdownTableSource> MarkdownTableSource::parse(QStringView text) {
  const std::vector<QStringView> lines = nonBlankLines(text);
  if (lines.size() < 2) return std::nullopt;
  MarkdownTableSource table;
  table.alignments = alignmentsFromDelimiterRow(lines[1]);
  if (table.alignments.empty()) return std::nullopt;
  table.rows.push_back(splitCells(lines[0], false));
  for (size_t i = 2; i < lines.size(); ++i) table.rows.push_back(splitCells(lines[i], false));
  // The widest line sets the width, so the padding below never cuts a cell. With two header cells,
  // two delimiter cells and a body row of three, every row becomes three wide and the third
  // alignment is none.
  qsizetype columns = qsizetype(table.alignments.size());
  for (const QStringList& row : table.rows) columns = std::max(columns, row.size());
  for (QStringList& row : table.rows) row = paddedCells(row, columns);
  table.alignments.resize(size_t(columns), MarkdownTableAlignment::none);
  return table;
}

std::optional<std::pair<platform::Range, MarkdownTableSource>> MarkdownTableSource::parse(QStringView document,
                                                                                          platform::Range range) {
  if (range.location < 0 || range.location > document.size()) return std::nullopt;
  // The location is checked first, so the upper bound cannot be negative. A negative length
  // becomes zero, and one past the document is cut to its end.
  range.length = std::clamp<qsizetype>(range.length, 0, document.size() - range.location);
  while (range.length > 0 && (document[range.end() - 1] == u'\r' || document[range.end() - 1] == u'\n')) --range.length;
  std::optional<MarkdownTableSource> table = parse(document.sliced(range.location, range.length));
  if (!table) return std::nullopt;
  return std::pair(range, std::move(*table));
}

std::optional<MarkdownTable> MarkdownTableSource::headerAndRows(QStringView text) {
  const std::vector<QStringView> lines = nonBlankLines(text);
  if (lines.size() < 2) return std::nullopt;
  MarkdownTable table;
  table.header = splitCells(lines[0], true);
  // Body rows have no say in the width here, unlike in parse. A header of two cells, a delimiter
  // row of three and a body row of four give three columns: the header is padded and the fourth
  // body cell is lost.
  const qsizetype columns = std::max(table.header.size(), splitCells(lines[1], true).size());
  table.header = paddedCells(table.header, columns);
  for (size_t i = 2; i < lines.size(); ++i) table.rows.push_back(paddedCells(splitCells(lines[i], true), columns));
  return table;
}

QStringList MarkdownTableSource::paddedCells(const QStringList& cells, qsizetype count) {
  QStringList padded = cells.mid(0, count);
  while (padded.size() < count) padded.append(QString());
  return padded;
}

}  // namespace nv
