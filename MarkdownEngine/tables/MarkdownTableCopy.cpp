// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/tables/MarkdownTableCopy.h"

#include <QStringList>

#include "MarkdownEngine/html/render/HTMLTableRendering.h"
#include "MarkdownEngine/html/render/MarkdownHTMLHooks.h"
#include "MarkdownEngine/syntax/directives/DirectiveRegistrySettings.h"

namespace nv::tablecopy {

namespace {

// Writes a table's rows as separated values or as an HTML table. Each cell first loses the
// backslash before its pipes, so a cell stored as a\|b comes out as a|b. The two separated forms
// share one writer and differ only in the separator, while the HTML form splits off the first row
// as the header and hands the rest to the renderer with the column alignments.
QString tableCopyUnescapedPipes(const QString& cell) {
  QString text = cell;
  return text.replace(QStringLiteral("\\|"), QStringLiteral("|"));
}

// Cells of each row joined by `separator`, rows by LF with a final LF; a
// field holding the separator, a double quote or a LF goes in quotes.
QString tableCopySeparatedValues(const MarkdownTableSource& table, QChar separator) {
  QString text;
  for (const QStringList& row : table.rows) {
    QStringList fields;
    for (const QString& cell : row) {
      QString field = tableCopyUnescapedPipes(cell);
      if (field.contains(separator) || field.contains(u'"') || field.contains(u'\n')) {
        // Inner quotes are doubled before the outer pair goes on; in the other order the enclosing
        // quotes would be doubled too. The field 5" pipe becomes "5"" pipe".
        field.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        field = u'"' + field + u'"';
      }
      fields.append(field);
    }
    text += fields.join(separator);
    text += u'\n';
  }
  return text;
}

}  // namespace

QString csv(const MarkdownTableSource& table) { return tableCopySeparatedValues(table, u','); }

QString tabSeparatedValues(const MarkdownTableSource& table) { return tableCopySeparatedValues(table, u'\t'); }

QString html(const MarkdownTableSource& table, const std::vector<MarkdownExtensionRef>& extensions,
             const MarkdownHTMLHooks& hooks) {
  htmlrendering::Env env(extensions, {}, DirectiveRegistrySettings(QStringLiteral("@")));
  env.hooks = hooks;
  std::vector<QStringList> rows;
  for (const QStringList& row : table.rows) {
    QStringList cells;
    for (const QString& cell : row) cells.append(tableCopyUnescapedPipes(cell));
    rows.push_back(cells);
  }
  // front() and erase() need a row to work on, so a table without rows gets an empty header.
  if (rows.empty()) rows.emplace_back();
  const QStringList header = rows.front();
  rows.erase(rows.begin());
  return htmlrendering::tableHTML(header, rows, table.alignments, env);
}

}  // namespace nv::tablecopy
