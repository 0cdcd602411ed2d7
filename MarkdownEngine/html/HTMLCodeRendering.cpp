/*
 * Turns the Markdown source of a fenced code block or a block formula into HTML. Both functions
 * strip the delimiters and offer the content to the host's hook first. Without a hook, or when it
 * returns nothing, they fall back to an escaped pre element.
 */
#include "MarkdownEngine/html/HTMLCodeRendering.h"

#include <QStringList>

#include "MarkdownEngine/html/HTMLSourceText.h"
#include "MarkdownEngine/syntax/HTMLEscape.h"

namespace nv::htmlrendering {

QString codeBlockHTML(QStringView source, const MarkdownHTMLHooks& hooks) {
  std::vector<QStringView> lines = htmlsource::lines(source);
  // A source that ends in a line break yields an empty last line, which would otherwise hide the
  // closing fence from the check below.
  if (lines.back().isEmpty()) lines.pop_back();

  std::optional<QString> language;
  QStringList code;
  if (!lines.empty()) {
    // The fence line: everything after the backtick run is the language.
    QStringView fence = lines.front();
    qsizetype ticks = 0;
    while (ticks < fence.size() && fence[ticks] == u'`') ++ticks;
    const QStringView remainder = htmlsource::trimmedSpaces(fence.sliced(ticks));
    if (!remainder.isEmpty()) language = remainder.toString();
    // A closing fence is dropped; without one every line is code.
    size_t end = lines.size();
    // The first line is never taken for the closing fence, so a lone fence gives empty code. A js
    // fence, the line x and a closing fence give the code "x" and the language "js".
    if (end > 1 && lines.back().startsWith(u"```")) --end;
    for (size_t i = 1; i < end; ++i) code.append(lines[i].toString());
  }
  const QString joined = code.join(u'\n');

  if (hooks.codeBlock) {
    if (std::optional<QString> html = hooks.codeBlock(joined, language)) return *html;
  }
  if (language) {
    return QStringLiteral("<pre><code class=\"language-") + htmlEscape(*language) + QStringLiteral("\">") +
           htmlEscape(joined) + QStringLiteral("</code></pre>");
  }
  return QStringLiteral("<pre><code>") + htmlEscape(joined) + QStringLiteral("</code></pre>");
}

QString blockMathHTML(QStringView source, const MarkdownHTMLHooks& hooks) {
  const QStringView trimmed = htmlsource::trimmedBlanks(source);
  if (hooks.math) {
    QStringView tex = trimmed;
    // Each delimiter is removed on its own, so an unclosed formula still loses its opening one.
    // The fallback below keeps both, as it escapes the untouched source.
    if (tex.startsWith(u"$$")) tex = tex.sliced(2);
    if (tex.endsWith(u"$$")) tex.chop(2);
    if (std::optional<QString> html = hooks.math(htmlsource::trimmedBlanks(tex).toString(), true)) return *html;
  }
  return QStringLiteral("<pre>") + htmlEscape(trimmed) + QStringLiteral("</pre>");
}

}  // namespace nv::htmlrendering
