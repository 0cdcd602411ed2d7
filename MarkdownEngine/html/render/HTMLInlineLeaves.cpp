// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/html/render/HTMLInlineLeaves.h"

#include <cmath>

#include "MarkdownEngine/html/render/HTMLSourceText.h"
#include "MarkdownEngine/syntax/tree/ImageEmbedReference.h"
#include "Platform/text/HTMLEscape.h"
#include "Platform/text/LinkDetector.h"
#include "Platform/text/NumberText.h"
#include "Platform/text/StringAppend.h"
#include "Platform/text/Uuid.h"

namespace nv::htmlrendering {

namespace {

using htmlsource::slice;

// Turns text and childless inline nodes into HTML by slicing the source text, letting the host's
// hooks replace addresses, and escaping what is written here. Both image functions follow one
// path: ask imageSource, go to unavailableImage if the source ends up empty and that hook is set,
// otherwise build the element with imageElement. That helper escapes source and alt text but
// inserts its attributes argument as given, so callers must pass finished markup.
QString imageElement(const QString& source, const QString& alt, const QString& attributes = QString()) {
  return QStringLiteral("<img src=\"") + htmlEscape(source) + QStringLiteral("\" alt=\"") + htmlEscape(alt) +
         QStringLiteral("\"") + attributes + QStringLiteral(">");
}

}  // namespace

QString autolinkedHTML(QStringView text) {
  QString html;
  appendAutolinkedHTML(html, text);
  return html;
}

void appendAutolinkedHTML(QString& html, QStringView text) {
  // Most text between two spans is a few units: no address fits there.
  if (text.size() < platform::linkdetector::shortestMatch) {
    appendHTMLEscaped(html, text);
    return;
  }
  // Everything before this position is already written. In 20 units with a link at 4 of length 11,
  // units 0 to 3 go out as text, 4 to 14 as the anchor and 15 to 19 after the loop. The range test
  // below keeps slices within bounds and stops overlapping matches from writing text twice.
  qsizetype position = 0;
  for (const platform::LinkMatch& match : platform::linkdetector::matches(text)) {
    // A match without an address goes out with the plain text after it.
    if (!match.url || match.range.location < position || match.range.end() > text.size()) continue;
    appendHTMLEscaped(html, text.sliced(position, match.range.location - position));
    platform::appendUnits(html, u"<a href=\"");
    appendHTMLEscaped(html, *match.url);
    platform::appendUnits(html, u"\">");
    appendHTMLEscaped(html, text.sliced(match.range.location, match.range.length));
    platform::appendUnits(html, u"</a>");
    position = match.range.end();
  }
  appendHTMLEscaped(html, text.sliced(position));
}

QString imageHTML(const InlineNode& image, QStringView text, const MarkdownHTMLHooks& hooks) {
  QString source = slice(text, image.url()).toString();
  const QString alt = slice(text, image.alt()).toString();
  if (hooks.imageSource) {
    // A hook result of nullopt keeps the written reference, while an empty string replaces it and
    // so selects the unavailable image.
    if (std::optional<QString> replaced = hooks.imageSource(source)) source = std::move(*replaced);
  }
  if (source.isEmpty() && hooks.unavailableImage) return hooks.unavailableImage(alt);
  return imageElement(source, alt);
}

QString wikiLinkHTML(const InlineNode& link, QStringView text, const MarkdownHTMLHooks& hooks) {
  const QString name = slice(text, link.name()).toString();
  QString target = name;
  QString display = name;
  if (link.id()) {
    const QString id = slice(text, *link.id()).toString();
    // The hook gets name and id together: the name Note with the id draft gives the target
    // Note|draft and shows draft, while a UUID as id is passed the same way but leaves Note on
    // display.
    target += u'|' + id;
    // An id that is no node identifier is an alias, shown in the name's place.
    if (!id.isEmpty() && !parseStrictUuid(id)) display = id;
  }
  if (hooks.wikiLinkDestination) {
    if (const std::optional<QString> href = hooks.wikiLinkDestination(target)) {
      return QStringLiteral("<a href=\"") + htmlEscape(*href) + QStringLiteral("\">") + htmlEscape(display) +
             QStringLiteral("</a>");
    }
  }
  return htmlEscape(name);
}

QString imageEmbedHTML(const InlineNode& embed, QStringView text, const MarkdownHTMLHooks& hooks) {
  const QString content = slice(text, embed.target()).toString();
  const std::optional<ImageEmbedReference> reference = ImageEmbedReference::make(content);
  // Content that does not parse is not offered to imageSource; without the other hook it serves as
  // both source and alt text.
  if (!reference) {
    if (hooks.unavailableImage) return hooks.unavailableImage(content);
    return imageElement(content, content);
  }
  QString source = reference->name;
  if (hooks.imageSource) {
    if (std::optional<QString> replaced = hooks.imageSource(reference->name)) source = std::move(*replaced);
  }
  if (source.isEmpty() && hooks.unavailableImage) return hooks.unavailableImage(reference->name);
  // The leading space is needed because imageElement puts this directly after the closing quote of
  // the alt text.
  const QString width =
      reference->requestedWidth
          ? QStringLiteral(" width=\"") + htmlEscape(widthText(*reference->requestedWidth)) + QStringLiteral("\"")
          : QString();
  return imageElement(source, reference->name, width);
}

QString widthText(double width) {
  // Whole numbers that fit a signed 64-bit integer lose the ".0"; the rest
  // (fractions, huge values, infinity) keep the shortest exact form.
  constexpr double limit = 9223372036854775808.0;  // 2^63
  // The range test must come before the cast, since converting a double outside the range of
  // qint64 is undefined. 120.0 gives 120; 120.5 differs from its truncated value and goes to
  // formatDouble, as do infinity and NaN.
  if (std::isfinite(width) && width == std::trunc(width) && width > -limit && width < limit) {
    return QString::number(static_cast<qint64>(width));
  }
  return platform::formatDouble(width);
}

}  // namespace nv::htmlrendering
