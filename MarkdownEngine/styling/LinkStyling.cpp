// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/styling/LinkStyling.h"

#include "MarkdownEngine/styling/MarkdownASTStyler.h"
#include "MarkdownEngine/syntax/model/InlineNode.h"
#include "MarkdownEngine/syntax/tree/LinkDestination.h"

namespace nv::MarkdownASTStyler {

namespace {

using platform::AttrKey;
using platform::Range;

bool isASCIILetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// "mailto:", "tel:" and the like; "host:8080" is a host with a port.
bool startsWithScheme(QStringView text) {
  if (text.isEmpty() || !isASCIILetter(text[0])) return false;
  for (qsizetype i = 1; i < text.size(); ++i) {
    const QChar c = text[i];
    // The first colon decides: "mailto:a" has a scheme, while "localhost:8080" has none and gets
    // the prefix.
    if (c == u':') return i + 1 >= text.size() || !(text[i + 1] >= u'0' && text[i + 1] <= u'9');
    if (!isASCIILetter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.') return false;
  }
  return false;
}

QVariant colorValue(const platform::Color& color) { return QVariant::fromValue(color); }

}  // namespace

std::optional<QUrl> linkURL(QStringView written) {
  const QString destination = linkdestination::address(written);
  const bool prefixed = !destination.contains(u"://") && !startsWithScheme(destination);
  const QString address = prefixed ? QStringLiteral("https://") + destination : destination;
  const QUrl url(address, QUrl::StrictMode);
  if (url.isValid()) return url;
  // "../notes.md" and "./notes.md" make no host name behind "https://": such a
  // destination stays the relative reference it is, for the host to resolve.
  if (!prefixed) return std::nullopt;
  const QUrl relative(destination, QUrl::StrictMode);
  if (!relative.isValid() || !relative.scheme().isEmpty()) return std::nullopt;
  return relative;
}

void styleLink(const InlineNode& node, const Ctx& ctx, AttributeRuns& runs) {
  const Range whole = node.range();
  const Range text = node.textRange();
  const Range destination = node.url();
  const auto& theme = ctx.config.theme;
  runs.push_back({whole, {{AttrKey::spellingState, 0}}});

  const std::optional<QUrl> url = linkURL(QStringView(ctx.ns).mid(destination.location, destination.length));
  const bool active = isActive(whole, ctx);
  if (url) {
    if (active) {
      // While being edited the text carries no link attribute, only the faded colour.
      runs.push_back(
          {text,
           {{AttrKey::foregroundColor, colorValue(theme.link.withAlphaComponent(ctx.config.link.activeLinkAlpha))}}});
    } else {
      runs.push_back(
          {text,
           {{AttrKey::link, QVariant::fromValue(*url)},
            {AttrKey::underlineStyle, 1},
            {AttrKey::underlineColor, colorValue(theme.link.withAlphaComponent(ctx.config.link.underlineAlpha))},
            {AttrKey::foregroundColor, colorValue(theme.link)}}});
    }
  }
  for (const Range& marker : node.markers())
    runs.push_back({marker, {{AttrKey::foregroundColor, colorValue(theme.mutedText)}}});
  // Away from the caret the destination gets no colour here, as hideInlineMarkers hides it
  // together with the parentheses.
  if (active) runs.push_back({destination, {{AttrKey::foregroundColor, colorValue(theme.mutedText)}}});
}

}  // namespace nv::MarkdownASTStyler
