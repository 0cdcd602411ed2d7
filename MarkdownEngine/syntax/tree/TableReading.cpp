/*
 * Turns the source text of a pipe table into header, body rows and alignments. The text is cut
 * into non-blank lines, and each goes through one row splitter: the first as header, the second
 * only for its cell count, the rest as body rows. Alignments are read by a separate call, for
 * which the caller must pick out the delimiter row. The functions share no state, and rows are
 * scanned by UTF-16 unit.
 */
#include "MarkdownEngine/syntax/tree/TableReading.h"

#include "Platform/text/TextUtil.h"

namespace nv {

namespace {

using platform::textutil::trimmedSpacesAndTabs;

void pad(QStringList& cells, qsizetype count) {
  while (cells.size() < count) cells.append(QString());
}

}  // namespace

QStringList splitTableRow(QStringView row, bool unescapingPipes) {
  QStringView s = trimmedSpacesAndTabs(row);
  if (s.startsWith(u'|')) s = s.mid(1);
  if (s.endsWith(u'|') && !(s.size() >= 2 && s[s.size() - 2] == u'\\')) s.chop(1);
  QStringList cells;
  // A blank row has no cells at all, while a row of only "|" is also empty by now but still counts
  // as one empty cell.
  if (s.isEmpty() && trimmedSpacesAndTabs(row).isEmpty()) return cells;
  QString cell;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    if (c == u'|' && (i == 0 || s[i - 1] != u'\\')) {
      cells.append(trimmedSpacesAndTabs(cell).toString());
      cell.clear();
      continue;
    }
    // Only the backslash is skipped. The next pass still sees it in front of the pipe, so the pipe
    // is added as text and does not cut: "a\|b" gives "a|b".
    if (unescapingPipes && c == u'\\' && i + 1 < s.size() && s[i + 1] == u'|') continue;
    cell.append(c);
  }
  cells.append(trimmedSpacesAndTabs(cell).toString());
  return cells;
}

std::optional<MarkdownTable> readMarkdownTable(QStringView text) {
  // Lines end at any line terminator, CR LF counting as one, so that CR LF
  // documents read like LF ones.
  std::vector<QStringView> lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i <= text.size();) {
    // One step past the last character counts as a break, which flushes a final line that has no
    // terminator.
    const qsizetype breakLength = i < text.size() ? platform::textutil::lineBreakLength(text, i) : 1;
    if (breakLength == 0) {
      ++i;
      continue;
    }
    const QStringView line = text.mid(start, i - start);
    if (!trimmedSpacesAndTabs(line).isEmpty()) lines.push_back(line);
    i += breakLength;
    start = i;
  }
  if (lines.size() < 2) return std::nullopt;
  MarkdownTable table;
  table.header = splitTableRow(lines[0], true);
  // The delimiter row serves only for its cell count here. Two header cells over three delimiter
  // cells make three columns.
  const qsizetype columns = std::max(table.header.size(), splitTableRow(lines[1], false).size());
  pad(table.header, columns);
  for (size_t i = 2; i < lines.size(); ++i) {
    QStringList cells = splitTableRow(lines[i], true);
    // Longer body rows lose their extra cells and shorter ones are padded, so each row ends up
    // exactly as wide as the header.
    if (cells.size() > columns) cells = cells.mid(0, columns);
    pad(cells, columns);
    table.rows.push_back(std::move(cells));
  }
  return table;
}

std::vector<MarkdownTableAlignment> readTableAlignments(QStringView delimiterRow) {
  std::vector<MarkdownTableAlignment> alignments;
  for (const QString& cell : splitTableRow(delimiterRow, false)) {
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

}  // namespace nv
