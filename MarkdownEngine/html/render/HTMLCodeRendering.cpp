// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/html/render/HTMLCodeRendering.h"

#include "MarkdownEngine/html/render/HTMLSourceText.h"
#include "Platform/text/HTMLEscape.h"
#include "Platform/text/StringAppend.h"
#include "Platform/text/TextUtil.h"

namespace nv::htmlrendering {

namespace textutil = platform::textutil;

namespace {

// "<pre><code>", with the language of the fence line when it names one.
void appendCodeOpening(QString& out, QStringView fence) {
  qsizetype ticks = 0;
  while (ticks < fence.size() && fence[ticks] == u'`') ++ticks;
  const QStringView language = textutil::trimmedTabsAndSpaceSeparators(fence.sliced(ticks));
  if (language.isEmpty()) {
    platform::appendUnits(out, u"<pre><code>");
    return;
  }
  platform::appendUnits(out, u"<pre><code class=\"language-");
  appendHTMLEscaped(out, language);
  platform::appendUnits(out, u"\">");
}

}  // namespace

void appendCodeBlockHTML(QString& out, QStringView source, const MarkdownHTMLHooks& hooks) {
  // Lines ended by LF alone, as most are: the code between the fence lines
  // is escaped in one piece, its line ends as they stand.
  if (!hooks.codeBlock && !source.isEmpty() && !source.contains(u'\r')) {
    const QStringView lines = source.endsWith(u'\n') ? source.chopped(1) : source;
    const qsizetype fenceEnd = lines.indexOf(u'\n');
    appendCodeOpening(out, fenceEnd < 0 ? lines : lines.first(fenceEnd));
    if (fenceEnd >= 0) {
      QStringView code = lines.sliced(fenceEnd + 1);
      const qsizetype lastStart = code.lastIndexOf(u'\n') + 1;
      if (code.sliced(lastStart).startsWith(u"```")) code = code.first(std::max<qsizetype>(lastStart - 1, 0));
      appendHTMLEscaped(out, code);
    }
    platform::appendUnits(out, u"</code></pre>");
    return;
  }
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
  appendCodeOpening(out, lines.empty() ? QStringView() : lines.front());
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
