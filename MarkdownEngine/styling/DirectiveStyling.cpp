// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/styling/DirectiveStyling.h"

#include <QFontMetricsF>
#include <QRectF>

#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/styling/MarkdownASTStyler.h"
#include "MarkdownEngine/syntax/directives/DirectiveRegistry.h"
#include "MarkdownEngine/syntax/model/InlineNode.h"

namespace nv::MarkdownASTStyler {

namespace {

using platform::AttrKey;
using platform::Range;

// Styles the directive spans met in the inline walk. The span's extension id leads to a configured
// directive, and the arguments are parsed from the span's source. A span with markers and content
// then gets the directive's style and hands a new font to its children; one without goes to the
// presentation path. There a picture is attached to the first character and the rest is squeezed
// by kerning, so the source stays in the text.
QStringView directivePrefix() { return u"directive."; }

MarkdownDirectiveRef configuredDirective(QStringView name, const Ctx& ctx) {
  for (const MarkdownDirectiveRef& directive : ctx.config.directives) {
    // Null entries in the configured list are skipped.
    if (directive && directive->id() == name) return directive;
  }
  return nullptr;
}

}  // namespace

std::optional<QFont> styleDirective(const InlineNode& node, const QFont& font, const Ctx& ctx, AttributeRuns& runs) {
  const QString& id = node.extensionID();
  if (!id.startsWith(directivePrefix())) return std::nullopt;
  // The prefix is cut off before the lookup, so "directive.x" searches for "x".
  const MarkdownDirectiveRef directive = configuredDirective(QStringView(id).sliced(directivePrefix().size()), ctx);
  if (!directive) return std::nullopt;

  const DirectiveSyntax syntax = directive->syntax();
  const bool active = isActive(node.range(), ctx);
  // The directive's own marker wins over the default from the settings.
  const DirectiveContext context(ctx.config.theme, font, active,
                                 syntax.marker.value_or(ctx.config.directiveSettings.defaultMarker));
  const MarkerRanges& markers = node.markers();
  // Both conditions are needed: the first marker is read below, which an empty list does not have,
  // and a span with empty content has nothing to restyle and is presented instead.
  if (!markers.empty() && node.contentRange().length > 0) {
    // With a body, name and arguments are scanned in the first marker only; the path without a
    // body scans the whole span.
    const auto arguments = DirectiveArguments::parse(DirectiveRegistry::scanNameAndArguments(markers.front(), ctx.ns),
                                                     ctx.ns, syntax.parameters);
    const DirectiveStyle style = directive->style(arguments, context);
    const QFont styled = style.font.apply(font);
    // The font run comes after the directive's own attributes over the same range, so the font to
    // use is the one its style applies to the surrounding font.
    if (!style.attributes.isEmpty()) runs.push_back({node.contentRange(), style.attributes});
    runs.push_back({node.contentRange(), {{AttrKey::font, QVariant::fromValue(styled)}}});
    for (const Range& marker : markers) runs.push_back({marker, {{AttrKey::spellingState, 0}}});
    return styled;
  }
  const auto arguments = DirectiveArguments::parse(DirectiveRegistry::scanNameAndArguments(node.range(), ctx.ns),
                                                   ctx.ns, syntax.parameters);
  // Nothing inside the span needs another font, so the caller gets back the one it passed in.
  applyPresentation(directive->presentation(arguments, context), node.range(), font, active, ctx, runs);
  return font;
}

void applyPresentation(const DirectivePresentation& presentation, Range range, const QFont& font, bool isActive,
                       const Ctx& ctx, AttributeRuns& runs) {
  runs.push_back({range, {{AttrKey::spellingState, 0}}});
  if (isActive) {
    runs.push_back({range, {{AttrKey::foregroundColor, QVariant::fromValue(ctx.config.theme.mutedText)}}});
    return;
  }
  platform::PictureRef image;
  double y = 0;
  switch (presentation.tag()) {
    case DirectivePresentation::Tag::symbol:
      image = symbolImage(presentation.symbolName(), presentation.tint(), font);
      // Half of what the symbol exceeds the x-height by goes below the baseline, which centres it
      // on the lowercase letters: height 20 and x-height 8 give 6.
      if (image) y = (image->size().height() - QFontMetricsF(font).xHeight()) * 0.5;
      break;
    case DirectivePresentation::Tag::text:
      image = textImage(presentation.displayText(), font);
      // The descender lies below the baseline: the text's own baseline meets the line's.
      y = QFontMetricsF(font).descent();
      break;
    case DirectivePresentation::Tag::image:
      image = presentation.picture();
      y = presentation.baselineOffset();
      break;
    // Leaves before any hiding run is pushed; only the spelling run has been added by then.
    case DirectivePresentation::Tag::literal:
      return;
  }
  // Hiding must not start without a picture, or the source would vanish with nothing in its place.
  if (!image || range.length <= 0) return;

  const QSizeF size = image->size();
  const QVariant clear = QVariant::fromValue(platform::Color::clear());
  const QVariant markerFont = QVariant::fromValue(ctx.inlineMarkerFont);
  const QStringView first = QStringView(ctx.ns).mid(range.location, 1);
  // The kern widens the first character to the picture's width: for a picture 30 wide and a
  // character 0.1 wide it is 29.9. Text after the span then starts right behind the picture.
  runs.push_back({Range(range.location, 1),
                  {{attr::latexRenderedImage(), QVariant::fromValue(image)},
                   {attr::latexImageBounds(), QRectF(0, y, size.width(), size.height())},
                   {AttrKey::foregroundColor, clear},
                   {AttrKey::font, markerFont},
                   {AttrKey::kern, size.width() - textWidth(first, ctx.inlineMarkerFont)}}});
  if (range.length > 1) {
    const Range rest(range.location + 1, range.length - 1);
    const QStringView restText = QStringView(ctx.ns).mid(rest.location, rest.length);
    // The remaining text is measured as a whole and its width taken back in equal parts: five
    // characters 0.5 wide together get -0.1 each, which adds up to no width.
    runs.push_back({rest,
                    {{AttrKey::foregroundColor, clear},
                     {AttrKey::font, markerFont},
                     {AttrKey::kern, -textWidth(restText, ctx.inlineMarkerFont) / double(rest.length)}}});
  }
}

}  // namespace nv::MarkdownASTStyler
