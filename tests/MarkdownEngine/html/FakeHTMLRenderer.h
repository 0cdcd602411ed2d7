#pragma once
// Stands in for the HTML renderer in pasteboard tests: a few Markdown forms
// written the way the renderer writes them. "# x" a heading, "---" a rule,
// "- [ ] x" and "- [x] x" task items in consecutive lines one list, other
// lines paragraphs; "![alt](src)" images ask the image source hook.
#include <QRegularExpression>
#include <QStringList>

#include "MarkdownEngine/html/MarkdownHTMLHooks.h"
#include "MarkdownEngine/syntax/HTMLEscape.h"

namespace nv::testing {

inline QString fakeInlines(const QString& text, const MarkdownHTMLHooks& hooks) {
  static const QRegularExpression image(QStringLiteral("!\\[([^\\]]*)\\]\\(([^)]*)\\)"));
  QString html;
  qsizetype position = 0;
  for (auto it = image.globalMatch(text); it.hasNext();) {
    const auto match = it.next();
    html += htmlEscape(QStringView(text).mid(position, match.capturedStart() - position));
    QString source = match.captured(2);
    if (hooks.imageSource) {
      if (auto replaced = hooks.imageSource(source)) source = *replaced;
    }
    html += QStringLiteral("<img src=\"%1\" alt=\"%2\">").arg(htmlEscape(source), htmlEscape(match.captured(1)));
    position = match.capturedEnd();
  }
  return html + htmlEscape(QStringView(text).mid(position));
}

inline QString fakeHTML(const QString& markdown, const MarkdownHTMLHooks& hooks) {
  QStringList blocks;
  QStringList items;
  auto flush = [&] {
    if (!items.isEmpty()) blocks << QStringLiteral("<ul>\n") + items.join(QLatin1Char('\n')) + QStringLiteral("\n</ul>");
    items.clear();
  };
  for (const QString& line : markdown.split(QLatin1Char('\n'))) {
    if (line.startsWith(QLatin1String("- [ ] ")) || line.startsWith(QLatin1String("- [x] "))) {
      const bool done = line[3] == QLatin1Char('x');
      items << QStringLiteral("<li>") +
                   (done ? QStringLiteral("<input type=\"checkbox\" checked disabled> ")
                         : QStringLiteral("<input type=\"checkbox\" disabled> ")) +
                   fakeInlines(line.mid(6), hooks) + QStringLiteral("</li>");
      continue;
    }
    flush();
    if (line.trimmed().isEmpty()) continue;
    if (line == QLatin1String("---")) {
      blocks << QStringLiteral("<hr>");
    } else if (line.startsWith(QLatin1String("# "))) {
      blocks << QStringLiteral("<h1>") + fakeInlines(line.mid(2), hooks) + QStringLiteral("</h1>");
    } else {
      blocks << QStringLiteral("<p>") + fakeInlines(line, hooks) + QStringLiteral("</p>");
    }
  }
  flush();
  return blocks.join(QLatin1Char('\n'));
}

}  // namespace nv::testing
