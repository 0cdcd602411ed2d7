// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/html/render/HTMLTableRendering.h"

#include <QRegularExpression>

#include "MarkdownEngine/html/render/HTMLInlineRendering.h"
#include "MarkdownEngine/html/render/HTMLSourceText.h"
#include "MarkdownEngine/syntax/tree/MarkdownTableSource.h"
#include "Platform/text/HTMLEscape.h"
#include "Platform/text/TextUtil.h"

namespace nv::htmlrendering {

namespace {

// "<br>", "<BR/>", "<br />" and the like; absent if it cannot be compiled.
const QRegularExpression* lineBreakTag() {
  // Static, so the pattern is compiled once, on the first call, and the returned pointer stays
  // valid for later cells.
  static const QRegularExpression expression(
      QStringLiteral("<br\\s*/?>"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
  return expression.isValid() ? &expression : nullptr;
}

// The delimiter row: the second line that is not blank, with the lines
// ending where the table's rows end.
std::vector<MarkdownTableAlignment> alignments(QStringView source) {
  const std::vector<QStringView> lines = MarkdownTableSource::nonBlankLines(source);
  // Without a second line there is no delimiter row, and the empty list leaves the columns
  // unaligned.
  if (lines.size() < 2) return {};
  return MarkdownTableSource::alignmentsFromDelimiterRow(lines[1]);
}

// The attribute for a cell of `column`, with a leading space so that it can follow "<td" or "<th"
// directly; empty when there is nothing to align.
QString alignmentAttribute(const std::vector<MarkdownTableAlignment>& alignments, qsizetype column) {
  // A row may have more cells than the delimiter row has columns; with two alignments, column 2
  // gets no attribute. The cast keeps the comparison signed.
  if (column >= qsizetype(alignments.size())) return {};
  switch (alignments[size_t(column)]) {
    case MarkdownTableAlignment::none:
      return {};
    case MarkdownTableAlignment::left:
      return QStringLiteral(" style=\"text-align: left\"");
    case MarkdownTableAlignment::center:
      return QStringLiteral(" style=\"text-align: center\"");
    case MarkdownTableAlignment::right:
      return QStringLiteral(" style=\"text-align: right\"");
  }
  return {};
}

}  // namespace

QString tableHTML(QStringView source, const Env& env) {
  // The header and rows are read here, while the alignments come from a second reading of the same
  // source below.
  const std::optional<MarkdownTable> table = MarkdownTableSource::headerAndRows(source);
  if (!table) {
    // The fallback shows the source itself, so it is escaped and not parsed as Markdown.
    return QStringLiteral("<pre>") + htmlEscape(platform::textutil::trimmedNewlines(source)) + QStringLiteral("</pre>");
  }
  return tableHTML(table->header, table->rows, alignments(source), env);
}

QString tableHTML(const QStringList& header, const std::vector<QStringList>& rows,
                  const std::vector<MarkdownTableAlignment>& columnAlignments, const Env& env) {
  QString html = QStringLiteral("<table><thead><tr>");
  for (qsizetype column = 0; column < header.size(); ++column) {
    html += QStringLiteral("<th") + alignmentAttribute(columnAlignments, column) + u'>' +
            tableCellHTML(header[column], env) + QStringLiteral("</th>");
  }
  html += QStringLiteral("</tr></thead><tbody>");
  // Each row writes just the cells it has: a row shorter than the header is not padded, and a
  // longer one keeps its extra cells.
  for (const QStringList& row : rows) {
    html += QStringLiteral("<tr>");
    for (qsizetype column = 0; column < row.size(); ++column) {
      html += QStringLiteral("<td") + alignmentAttribute(columnAlignments, column) + u'>' +
              tableCellHTML(row[column], env) + QStringLiteral("</td>");
    }
    html += QStringLiteral("</tr>");
  }
  return html + QStringLiteral("</tbody></table>");
}

QString tableCellHTML(const QString& cell, const Env& env) {
  QString markdown = cell;
  // Break tags become line ends before parsing and line ends become "<br>" afterwards, so "a<BR
  // />b" is parsed as "a\nb" and its break comes out in one spelling. Without a usable pattern the
  // tags go to the parser as written.
  if (const QRegularExpression* tag = lineBreakTag()) markdown.replace(*tag, QStringLiteral("\n"));
  // This replaces every LF in the rendered cell, whether it came from a tag or from the cell's own
  // text, so no LF from a cell can break the table's single line of HTML.
  return parsedInlineHTML(markdown, env).replace(u'\n', QStringLiteral("<br>"));
}

}  // namespace nv::htmlrendering
