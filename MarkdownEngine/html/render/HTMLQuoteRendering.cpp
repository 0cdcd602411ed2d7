// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/html/render/HTMLQuoteRendering.h"

#include <QStringList>

#include "MarkdownEngine/html/render/HTMLInlineRendering.h"
#include "MarkdownEngine/html/render/HTMLSourceText.h"
#include "MarkdownEngine/syntax/theme/MarkdownCallout.h"
#include "Platform/text/CharacterSets.h"
#include "Platform/text/HTMLEscape.h"

namespace nv::htmlrendering {

namespace {

namespace charset = platform::charset;

// A quote line without up to three units of indent and every leading ">"
// with one space or tab after it.
QStringView strippedQuoteLine(QStringView line) {
  // A fourth leading space ends marker stripping: for "    > a" i stops at 3 on a space, so the
  // result is " > a" with its marker still in place.
  qsizetype i = 0;
  while (i < 3 && i < line.size() && charset::isSpaceOrTab(line[i].unicode())) ++i;
  // One pass per nesting level: "> > a" goes from 0 to 2 to 4 and leaves "a". Only one space is
  // taken after each marker, so ">  > a" stops at the second space and leaves " > a".
  while (i < line.size() && line[i] == u'>') {
    ++i;
    if (i < line.size() && charset::isSpaceOrTab(line[i].unicode())) ++i;
  }
  return line.sliced(i);
}

}  // namespace

QString quoteHTML(QStringView source, const Env& env) {
  // The lines and their stripped forms are views into `source`; text is first copied in `joined`.
  const std::vector<QStringView> lines = htmlsource::lines(source);
  std::vector<QStringView> stripped;
  stripped.reserve(lines.size());
  for (QStringView line : lines) stripped.push_back(strippedQuoteLine(line));

  // Joins the stripped lines from index `from` on. A bare ">" strips to nothing and is skipped, so
  // the text before and after it ends up on adjacent lines; a line that still holds a space is
  // kept.
  const auto joined = [&](size_t from) {
    QStringList kept;
    for (size_t i = from; i < stripped.size(); ++i) {
      if (!stripped[i].isEmpty()) kept.append(stripped[i].toString());
    }
    return kept.join(u'\n');
  };

  // front() needs at least one line, which htmlsource::lines gives even for an empty source.
  if (const auto header = calloutHeader(stripped.front())) {
    const auto& [kind, title] = *header;
    const QString body = htmlsource::replacingLineEnds(parsedInlineHTML(joined(1), env), u"<br>\n");
    QString html = QStringLiteral("<div class=\"callout callout-") + callout::rawValue(kind) +
                   QStringLiteral("\" style=\"--callout: ") + callout::cssColor(kind) + QStringLiteral("\">") +
                   QStringLiteral("<p class=\"callout-title\">") +
                   htmlEscape(title.isEmpty() ? callout::title(kind) : title) + QStringLiteral("</p>");
    if (!body.isEmpty()) html += QStringLiteral("<p>") + body + QStringLiteral("</p>");
    return html + QStringLiteral("</div>");
  }
  return QStringLiteral("<blockquote>") + parsedInlineHTML(joined(0), env) + QStringLiteral("</blockquote>");
}

}  // namespace nv::htmlrendering
