// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A pipe table as source text: its lines split into cells, the column
// alignments of its delimiter row, and two readings of a whole table. The
// editing reading keeps each cell's Markdown ("\|" stays) and pads every
// row to the column count; the display reading (for HTML) unescapes pipes
// and cuts or pads the body rows to the header's width.
//
// Lines end at the syntax core's line terminators (LF, CR, CR LF as one,
// U+0085, U+2028, U+2029), so rows are those the editor shows. Trimming
// removes tabs and the Unicode space separators, never line breaks.
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "Platform/text/Range.h"

namespace nv {

enum class MarkdownTableAlignment : quint8 { none, left, center, right };

// The display reading: header cells and body rows, each exactly as wide as
// the header.
struct MarkdownTable {
  QStringList header;
  std::vector<QStringList> rows;
  friend bool operator==(const MarkdownTable&, const MarkdownTable&) = default;
};

struct MarkdownTableSource {
  // The header row first; the delimiter row is not stored. Every row has one
  // cell per alignment.
  std::vector<QStringList> rows;
  std::vector<MarkdownTableAlignment> alignments;

  friend bool operator==(const MarkdownTableSource&, const MarkdownTableSource&) = default;

  // The cells of one line, walked by grapheme: the line trimmed, one leading
  // "|" and one unescaped trailing "|" dropped, cut at each unescaped "|",
  // each cell trimmed. A backslash escapes the next character; with
  // `unescapingPipes` an escaped pipe loses its backslash. Never empty: a
  // blank line gives one empty cell.
  static QStringList splitCells(QStringView line, bool unescapingPipes);
  // One alignment per cell of the delimiter line: a colon at the start
  // (left), at the end (right), at both or alone (center), or none.
  static std::vector<MarkdownTableAlignment> alignmentsFromDelimiterRow(QStringView line);
  // The editing reading of a table's text; none for fewer than two
  // non-blank lines.
  static std::optional<MarkdownTableSource> parse(QStringView text);
  // The editing reading of `range` of `document`, the range first shortened
  // by its trailing CR and LF units; answers the shortened range too.
  static std::optional<std::pair<platform::Range, MarkdownTableSource>> parse(QStringView document,
                                                                              platform::Range range);
  // The display reading; none for fewer than two non-blank lines.
  static std::optional<MarkdownTable> headerAndRows(QStringView text);
  // The first `count` cells, padded with empty cells to exactly `count`.
  static QStringList paddedCells(const QStringList& cells, qsizetype count);
  // The lines of a table's text that are not blank once trimmed, in order.
  static std::vector<QStringView> nonBlankLines(QStringView text);
};

}  // namespace nv
