// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/html/render/HTMLCodeRendering.h"

#include "MarkdownEngine/html/render/HTMLSourceText.h"
#include "Platform/text/HTMLEscape.h"
#include "Platform/text/StringAppend.h"
#include "Platform/text/TextUtil.h"

namespace nv::htmlrendering {

namespace textutil = platform::textutil;

void appendCodeBlockHTML(QString& out, QStringView source, const MarkdownHTMLHooks& hooks) {
  std::vector<QStringView> lines = htmlsource::lines(source);
  if (lines.back().isEmpty()) lines.pop_back();

  std::optional<QString> language;
  // The code lines: a closing fence is dropped; without one every line
  // after the fence line is code.
  const size_t first = 1;
  size_t end = 0;
  if (!lines.empty()) {
    // The fence line: everything after the backtick run is the language.
    QStringView fence = lines.front();
    qsizetype ticks = 0;
    while (ticks < fence.size() && fence[ticks] == u'`') ++ticks;
    const QStringView remainder = textutil::trimmedTabsAndSpaceSeparators(fence.sliced(ticks));
    if (!remainder.isEmpty()) language = remainder.toString();
    end = lines.size();
    if (end > 1 && lines.back().startsWith(u"```")) --end;
  }

  if (hooks.codeBlock) {
    QString joined;
    for (size_t i = first; i < end; ++i) {
      if (i > first) joined += u'\n';
      joined += lines[i];
    }
    if (std::optional<QString> html = hooks.codeBlock(joined, language)) {
      out += *html;
      return;
    }
  }
  if (language) {
    platform::appendUnits(out, u"<pre><code class=\"language-");
    appendHTMLEscaped(out, *language);
    platform::appendUnits(out, u"\">");
  } else {
    platform::appendUnits(out, u"<pre><code>");
  }
  for (size_t i = first; i < end; ++i) {
    if (i > first) platform::appendUnit(out, u'\n');
    appendHTMLEscaped(out, lines[i]);
  }
  platform::appendUnits(out, u"</code></pre>");
}

QString codeBlockHTML(QStringView source, const MarkdownHTMLHooks& hooks) {
  QString out;
  appendCodeBlockHTML(out, source, hooks);
  return out;
}

QString blockMathHTML(QStringView source, const MarkdownHTMLHooks& hooks) {
  const QStringView trimmed = textutil::trimmedWhitespaceAndNewlines(source);
  if (hooks.math) {
    QStringView tex = trimmed;
    if (tex.startsWith(u"$$")) tex = tex.sliced(2);
    if (tex.endsWith(u"$$")) tex.chop(2);
    if (std::optional<QString> html = hooks.math(textutil::trimmedWhitespaceAndNewlines(tex).toString(), true)) {
      return *html;
    }
  }
  return QStringLiteral("<pre>") + htmlEscape(trimmed) + QStringLiteral("</pre>");
}

}  // namespace nv::htmlrendering
