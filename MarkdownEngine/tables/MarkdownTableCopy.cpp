#include "MarkdownEngine/tables/MarkdownTableCopy.h"

#include <QStringList>

#include "MarkdownEngine/html/render/MarkdownHTMLHooks.h"
#include "MarkdownEngine/html/render/MarkdownHTMLRenderer.h"
#include "MarkdownEngine/syntax/directives/DirectiveRegistrySettings.h"

namespace nv::tablecopy {

namespace {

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

QString tableCopyAlignmentAttribute(MarkdownTableAlignment alignment) {
  switch (alignment) {
    case MarkdownTableAlignment::none:
      break;
    case MarkdownTableAlignment::left:
      return QStringLiteral(" style=\"text-align: left\"");
    case MarkdownTableAlignment::center:
      return QStringLiteral(" style=\"text-align: center\"");
    case MarkdownTableAlignment::right:
      return QStringLiteral(" style=\"text-align: right\"");
  }
  return QString();
}

}  // namespace

QString csv(const MarkdownTableSource& table) { return tableCopySeparatedValues(table, u','); }

QString tabSeparatedValues(const MarkdownTableSource& table) { return tableCopySeparatedValues(table, u'\t'); }

QString html(const MarkdownTableSource& table, const std::vector<MarkdownExtensionRef>& extensions,
             const MarkdownHTMLHooks& hooks) {
  MarkdownHTMLRenderer::Env env(extensions, {}, DirectiveRegistrySettings(QStringLiteral("@")));
  env.hooks = hooks;
  const auto cells = [&](const QStringList& row, const QString& tag) {
    QString out;
    for (qsizetype column = 0; column < row.size(); ++column) {
      const MarkdownTableAlignment alignment =
          size_t(column) < table.alignments.size() ? table.alignments[size_t(column)] : MarkdownTableAlignment::none;
      out += QStringLiteral("<") + tag + tableCopyAlignmentAttribute(alignment) + QStringLiteral(">");
      out += MarkdownHTMLRenderer::cellHTML(tableCopyUnescapedPipes(row[column]), env);
      out += QStringLiteral("</") + tag + QStringLiteral(">");
    }
    return out;
  };
  QString out = QStringLiteral("<table><thead><tr>");
  if (!table.rows.empty()) out += cells(table.rows.front(), QStringLiteral("th"));
  out += QStringLiteral("</tr></thead><tbody>");
  for (size_t i = 1; i < table.rows.size(); ++i)
    out += QStringLiteral("<tr>") + cells(table.rows[i], QStringLiteral("td")) + QStringLiteral("</tr>");
  out += QStringLiteral("</tbody></table>");
  return out;
}

}  // namespace nv::tablecopy
