#include "MarkdownEngine/html/HTMLListRendering.h"

#include <QStringList>
#include <algorithm>

#include "MarkdownEngine/html/HTMLInlineRendering.h"

namespace nv::htmlrendering {

namespace {

enum class Kind { none, unordered, ordered };

// One level of nesting being rendered. Levels nest as deep as the indents
// go, so they live on an explicit stack.
struct Level {
  qint64 indent;
  QStringList parts;
  // Rendered items of the current list.
  QStringList run;
  Kind kind = Kind::none;

  void flush() {
    if (kind == Kind::none || run.isEmpty()) return;
    const bool ordered = kind == Kind::ordered;
    parts.append((ordered ? QStringLiteral("<ol>\n") : QStringLiteral("<ul>\n")) + run.join(u'\n') +
                 (ordered ? QStringLiteral("\n</ol>") : QStringLiteral("\n</ul>")));
    run.clear();
  }

  QString finish() {
    flush();
    return parts.join(u'\n');
  }

  // A finished deeper level goes inside the item before it, or stands alone
  // when there is none.
  void nest(const QString& nested) {
    if (!run.isEmpty() && run.last().endsWith(QStringLiteral("</li>"))) {
      QString& last = run.last();
      last.chop(5);
      last += u'\n' + nested + QStringLiteral("\n</li>");
    } else {
      flush();
      parts.append(nested);
    }
  }
};

QString itemHTML(const ListItem& item, QStringView text, const MarkdownHTMLRenderer::Env& env) {
  QString html = QStringLiteral("<li>");
  if (item.checkbox) {
    html += item.checked ? QStringLiteral("<input type=\"checkbox\" checked disabled> ")
                         : QStringLiteral("<input type=\"checkbox\" disabled> ");
  }
  appendInlinesHTML(html, item.inlines.data(), item.inlines.size(), text, env, true);
  html += u"</li>";
  return html;
}

}  // namespace

QString listHTML(const std::vector<ListItem>& items, QStringView text, const MarkdownHTMLRenderer::Env& env) {
  qint64 base = 0;
  if (!items.empty()) {
    base = std::min_element(items.begin(), items.end(), [](const ListItem& a, const ListItem& b) {
             return a.indent < b.indent;
           })->indent;
  }
  std::vector<Level> levels;
  levels.push_back(Level{base, {}, {}});
  size_t position = 0;
  for (;;) {
    Level& level = levels.back();
    if (position < items.size() && items[position].indent >= level.indent) {
      const ListItem& item = items[position];
      if (item.indent > level.indent) {
        levels.push_back(Level{item.indent, {}, {}});
        continue;
      }
      const Kind kind = item.ordered ? Kind::ordered : Kind::unordered;
      if (level.kind != kind) {
        level.flush();
        level.kind = kind;
      }
      level.run.append(itemHTML(item, text, env));
      ++position;
      continue;
    }
    // The items are used up, or the next one belongs to an outer level.
    QString html = level.finish();
    levels.pop_back();
    if (levels.empty()) return html;
    levels.back().nest(html);
  }
}

}  // namespace nv::htmlrendering
