// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/styling/CalloutStyling.h"

#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/styling/MarkdownASTStyler.h"
#include "MarkdownEngine/syntax/theme/MarkdownCallout.h"
#include "Platform/text/TextUtil.h"

namespace nv::MarkdownASTStyler {

namespace {

using platform::AttrKey;
using platform::Color;
using platform::Range;

// Styles a block quote in two separate calls. The first walks the lines, counts the ">" markers
// for the depth and pushes indent, colour and level runs; a callout kind found on the first quote
// line is kept for the lines after it. The second goes back to one line, finds the header again
// and pushes the kind word's look and the brackets, with the icon. No state passes between them:
// both use the same indent rule and header parser, and these must stay shared for the two to
// agree.
bool isSpaceOrTab(QChar c) { return c == u' ' || c == u'\t'; }

// Past up to three leading spaces or tabs, not beyond `end`.
qsizetype skipIndent(QStringView text, qsizetype at, qsizetype end) {
  // A tab counts as one, like a space. After four spaces the scan stops on the fourth, so a ">"
  // behind it is not seen as a marker.
  for (int skipped = 0; skipped < 3 && at < end && isSpaceOrTab(text[at]); ++skipped) ++at;
  return at;
}

QVariant colorValue(const Color& color) { return QVariant::fromValue(color); }

}  // namespace

void styleCallout(Range block, const Ctx& ctx, AttributeRuns& runs) {
  const QString& ns = ctx.ns;
  const qsizetype blockEnd = std::min(block.end(), ns.size());
  const BlockquoteStyle& quote = ctx.config.blockquote;
  // With a line height factor configured the body height is used as it is, and the quote's extra
  // height is left out.
  const double lineHeight =
      ctx.config.paragraph.lineHeightFactor ? ctx.bodyLineHeight : ctx.baseLineHeight + quote.extraLineHeight;
  const QVariant muted = colorValue(ctx.config.theme.mutedText);
  bool firstLine = true;
  std::optional<MarkdownCallout> kind;

  qsizetype at = std::max<qsizetype>(block.location, 0);
  while (at < blockEnd) {
    const auto bounds = platform::textutil::lineStartEndContentsEnd(ns, Range(at, 0));
    const qsizetype lineStart = bounds.start, lineEnd = bounds.end, contentEnd = bounds.contentsEnd;
    // The position moves on before the depth test, so skipping a line there cannot repeat it.
    at = lineEnd > at ? lineEnd : blockEnd;  // always forwards

    const qsizetype markers = skipIndent(ns, lineStart, contentEnd);
    qsizetype content = markers;
    int depth = 0;
    // One space or tab after each marker is taken with it. "> > a" gives depth 2 with the content
    // at "a", while two spaces between the markers stop the count at depth 1.
    while (content < contentEnd && ns[content] == u'>') {
      ++depth;
      ++content;
      if (content < contentEnd && isSpaceOrTab(ns[content])) ++content;
    }
    if (depth == 0) continue;  // not a quote line; the first-line flag stays

    bool headerLine = false;
    // A header counts only on the first quote line and only at depth 1. The kind then stays set
    // for the rest of the block.
    if (firstLine && depth == 1) {
      if (const auto header = parseCalloutHeader(ns, content, contentEnd)) {
        kind = header->kind;
        headerLine = true;
      }
    }
    const bool lastLine = lineEnd >= blockEnd;
    const Range line(lineStart, contentEnd - lineStart);

    platform::ParagraphStyle style;
    // First and wrapped lines share the indent: 27 at depth 1, 45 at depth 2.
    style.firstLineHeadIndent = style.headIndent = depth * 18 + 9;
    style.minimumLineHeight = style.maximumLineHeight = lineHeight;
    // Inner lines have no space after them, so the quote holds together. In a callout the last
    // line adds the padding to the base spacing: 10 and 6 give 16.
    style.paragraphSpacing = lastLine ? ctx.baseParagraphSpacing : 0;
    if (kind) {
      if (headerLine) style.paragraphSpacingBefore = quote.calloutPadding;
      if (lastLine) style.paragraphSpacing += quote.calloutPadding;
    }

    // A deeper quote line inside a callout is not marked with the kind; it keeps muted text like a
    // plain quote.
    const bool calloutLine = kind && depth == 1;
    runs.push_back(
        {platform::textutil::paragraphRange(ns, line), {{AttrKey::paragraphStyle, QVariant::fromValue(style)}}});
    if (contentEnd > content && !calloutLine)
      runs.push_back({Range(content, contentEnd - content), {{AttrKey::foregroundColor, muted}}});
    if (calloutLine) runs.push_back({line, {{attr::calloutKind(), callout::rawValue(*kind)}}});
    // The marker range starts after the indent and takes in the spaces between and after the
    // markers.
    const Range marker(markers, content - markers);
    // Activity is tested for the line, not the block, so the other lines of the quote keep their
    // markers hidden.
    if (isActive(line, ctx))
      runs.push_back({marker, {{AttrKey::foregroundColor, muted}}});
    else
      runs.push_back({marker,
                      {{AttrKey::foregroundColor, colorValue(Color::clear())},
                       {AttrKey::font, QVariant::fromValue(ctx.inlineMarkerFont)}}});
    runs.push_back({line, {{attr::blockquoteLevel(), depth}}});
    firstLine = false;
  }
}

void styleCalloutHeader(qsizetype location, const Ctx& ctx, AttributeRuns& runs) {
  const QString& ns = ctx.ns;
  // A location equal to the text's length is valid: it is the end of the last line.
  if (location < 0 || location > ns.size()) return;
  const auto bounds = platform::textutil::lineStartEndContentsEnd(ns, Range(location, 0));
  qsizetype at = skipIndent(ns, bounds.start, bounds.end);
  if (at >= bounds.end || ns[at] != u'>') return;
  // Just one marker is stepped over, which matches the depth 1 rule of the line walk.
  ++at;
  if (at < bounds.end && isSpaceOrTab(ns[at])) ++at;
  qsizetype end = bounds.end;
  while (end > at && (ns[end - 1] == u'\n' || ns[end - 1] == u'\r')) --end;
  const auto header = parseCalloutHeader(ns, at, end);
  if (!header) return;

  const bool active = isActive(Range(bounds.start, end - bounds.start), ctx);
  runs.push_back({header->kindText,
                  {{AttrKey::foregroundColor, colorValue(ctx.config.theme.color(header->kind))},
                   {AttrKey::font, QVariant::fromValue(fontAddingTraits(2, ctx.baseFont))}}});
  if (active) {
    const QVariant muted = colorValue(ctx.config.theme.mutedText);
    runs.push_back({header->openingMarker, {{AttrKey::foregroundColor, muted}}});
    runs.push_back({header->closingMarker, {{AttrKey::foregroundColor, muted}}});
    return;
  }
  // The hidden "[" takes exactly the icon's width; the fragment draws the icon there.
  const double iconWidth = ctx.baseFont.pointSizeF() * 1.35;
  // Kerning makes up the difference between bracket and icon: at 14 pt the icon is 18.9 wide, so a
  // bracket 0.1 wide gets a kern of 18.8.
  const double bracketWidth = textWidth(u"[", ctx.inlineMarkerFont);
  const QVariant clear = colorValue(Color::clear());
  const QVariant markerFont = QVariant::fromValue(ctx.inlineMarkerFont);
  const qsizetype open = header->openingMarker.location;
  runs.push_back({Range(open, 1),
                  {{AttrKey::foregroundColor, clear},
                   {AttrKey::font, markerFont},
                   {AttrKey::kern, iconWidth - bracketWidth},
                   {attr::calloutIcon(), callout::rawValue(header->kind)}}});
  // The opening marker is hidden as two characters. The first carries the icon and its width; this
  // one gets no kern, so the icon's width is not added twice.
  runs.push_back({Range(open + 1, 1), {{AttrKey::foregroundColor, clear}, {AttrKey::font, markerFont}}});
  runs.push_back({header->closingMarker, {{AttrKey::foregroundColor, clear}, {AttrKey::font, markerFont}}});
}

}  // namespace nv::MarkdownASTStyler
