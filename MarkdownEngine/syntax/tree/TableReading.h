#pragma once
// Reading a pipe table's text into header cells, body rows and column
// alignments.
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace nv {

enum class MarkdownTableAlignment { none, left, center, right };

struct MarkdownTable {
  QStringList header;
  std::vector<QStringList> rows;
  friend bool operator==(const MarkdownTable&, const MarkdownTable&) = default;
};

// The cells of one row: trimmed of spaces and tabs, one leading "|" and one
// unescaped trailing "|" removed, cut at every "|" without a backslash
// before it. With `unescapingPipes`, "\|" becomes "|" in the cell text.
QStringList splitTableRow(QStringView row, bool unescapingPipes);

// Header and rows of a table block, padded to the column count (the wider
// of the header and the delimiter row); nothing for fewer than two lines.
std::optional<MarkdownTable> readMarkdownTable(QStringView text);

// One alignment per cell of the delimiter row.
std::vector<MarkdownTableAlignment> readTableAlignments(QStringView delimiterRow);

}  // namespace nv
