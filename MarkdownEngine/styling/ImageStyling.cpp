// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>

#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/styling/BaseStyle.h"
#include "MarkdownEngine/styling/EmbeddedImageCache.h"
#include "MarkdownEngine/styling/MarkdownASTStyler.h"
#include "MarkdownEngine/styling/MarkdownStyler.h"
#include "MarkdownEngine/styling/PictureTokenPasses.h"
#include "MarkdownEngine/syntax/model/AttributeKeys.h"
#include "MarkdownEngine/syntax/tokens/TokenQueries.h"

namespace nv::MarkdownStyler {

namespace {

using platform::AttrKey;
using platform::Range;

// The picture drawn below the visible source line while the caret is in it.
void appendImageCaretPreview(const MarkdownToken& token, Range paragraph, const platform::PictureRef& picture,
                             QSizeF size, const StylingContext& context, AttributeRuns& runs) {
  // The picture gets no line of its own: the source line keeps a fixed height and the space after
  // the paragraph is widened to hold the picture.
  const auto& embed = context.configuration.imageEmbed;
  const double line = naturalLineHeight(context.baseFont);
  platform::ParagraphStyle style;
  style.alignment = platform::TextAlignment::left;
  style.paragraphSpacingBefore = std::max(0.0, embed.paragraphSpacing);
  style.minimumLineHeight = style.maximumLineHeight = std::max(0.0, line);
  // The room is picture, gap and the usual spacing. With a line of 20, a gap of 4, a height of 100
  // and a spacing of 8, the picture runs from 24 to 124 and the paragraph's space ends at 132,
  // leaving 8 below.
  style.paragraphSpacing = std::max(0.0, size.height() + embed.imageGap + embed.paragraphSpacing);
  runs.push_back({paragraph, {{AttrKey::paragraphStyle, QVariant::fromValue(style)}}});
  runs.push_back({token.range,
                  {{attr::latexRenderedImage(), QVariant::fromValue(picture)},
                   {attr::latexImageBounds(), QRectF(QPointF(0, 0), size)},
                   {attr::latexIsBlock(), true},
                   {attr::latexBlockOffsetY(), line + embed.imageGap}}});
  appendDimmedMarkers(token, context, runs);
}

// Preview, block or muted markers, by the caret and the paragraph.
void showImage(const MarkdownToken& token, bool active, QStringView tokenText, const platform::PictureRef& picture,
               QSizeF size, std::vector<QString> markerTexts, const StylingContext& context, AttributeRuns& runs) {
  // An image that shares its paragraph with other text is not replaced or previewed, whether or
  // not the caret is in it; its source stays with muted markers.
  const auto paragraph = standaloneParagraphRange(token, context.nsText);
  if (!paragraph) {
    appendDimmedMarkers(token, context, runs);
  } else if (active) {
    appendImageCaretPreview(token, *paragraph, picture, size, context, runs);
  } else {
    const double spacing = context.configuration.imageEmbed.paragraphSpacing;
    placeRenderedBlock(
        token, tokenText, picture, *paragraph,
        {platform::TextAlignment::left, spacing, spacing, QRectF(QPointF(0, 0), size), std::move(markerTexts)}, context,
        runs);
  }
}

}  // namespace

void styleImageEmbeds(const StylingContext& context, AttributeRuns& runs) {
  const QString& text = context.nsText;
  for (const auto& [index, token] : tokensInScope(context.indexedImageEmbeds(), context)) {
    // Such a token is left without a single run, not even muted markers.
    if (meetsCode(token, context)) continue;
    const bool active = context.activeTokenIndices.contains(index);
    const QString raw = text.mid(token.contentRange.location, token.contentRange.length);
    QString referenceText = raw;
    // The stored identifier is tagged onto the content and joined to the reference text only, so
    // "a.png" with the identifier "42" is looked up as "a.png|42". The raw source is kept apart
    // because showImage needs the text as it stands in the document.
    if (context.wikiLinkIDProvider) {
      if (const auto identity = context.wikiLinkIDProvider(token.range); identity && !identity->isEmpty()) {
        runs.push_back({token.contentRange, {{attr::wikiLinkID(), *identity}}});
        referenceText += QLatin1Char('|') + *identity;
      }
    }
    const auto reference = ImageEmbedReference::make(referenceText);
    // Without a valid reference the picture is null, so a non-null picture further down also
    // proves that the reference can be dereferenced.
    const platform::PictureRef picture =
        reference ? EmbeddedImageCache::shared().image(*reference, context.configuration.services.images) : nullptr;
    // A picture without area has no size to scale to.
    if (!picture || !(picture->size().width() > 0) || !(picture->size().height() > 0)) {
      appendDimmedMarkers(token, context, runs);
      continue;
    }
    const QSizeF natural = picture->size();
    const auto& embed = context.configuration.imageEmbed;
    // The minimum width raises a requested width only, and the available width caps the result. A
    // natural 800 by 600 with 200 requested, a minimum of 100 and 500 available is scaled by 0.25
    // to 200 by 150; with no request it becomes 500 by 375.
    double target = natural.width();
    if (reference->requestedWidth && *reference->requestedWidth > 0)
      target = std::max(*reference->requestedWidth, embed.minimumWidth);
    const double scale = std::min(availablePictureWidth(context), target) / natural.width();
    showImage(token, active, raw, picture, natural * scale, {QStringLiteral("![["), QStringLiteral("]]")}, context,
              runs);
  }
}

void styleImageLinks(const StylingContext& context, AttributeRuns& runs) {
  const QString& text = context.nsText;
  EmbeddedImageProvider* images = context.configuration.services.images.get();
  for (const auto& [index, token] : tokensInScope(context.indexedImageLinks(), context)) {
    if (meetsCode(token, context) || token.markerRanges.empty()) continue;
    // The location lies between the third and fourth markers, so with fewer than four there is
    // nothing to look up.
    if (token.markerRanges.size() < 4) {
      appendDimmedMarkers(token, context, runs);
      continue;
    }
    // In "![a](b.png)" at 0 the third marker ends at 5 and the fourth starts at 10, which gives
    // the five units "b.png". The length is held at zero should the markers overlap.
    const qsizetype locationStart = token.markerRanges[2].end();
    const Range location(locationStart, std::max<qsizetype>(0, token.markerRanges[3].location - locationStart));
    const QString locationText = text.mid(location.location, location.length);
    // An empty location or an absent provider counts as no picture, and the source then shows with
    // muted markers.
    const platform::PictureRef picture =
        locationText.isEmpty() || !images
            ? nullptr
            : images->image(EmbeddedImageRequest{locationText, std::nullopt, std::nullopt});
    if (!picture) {
      appendDimmedMarkers(token, context, runs);
      continue;
    }
    const bool active = context.activeTokenIndices.contains(index);
    const QSizeF natural = picture->size();
    // Unlike an embed, a link carries no requested width, so the minimum applies to the natural
    // width: a picture 50 wide with a minimum of 100 is doubled if there is room.
    const double target = std::max(natural.width(), context.configuration.imageEmbed.minimumWidth);
    // A picture of zero width keeps the scale 1 instead of dividing by zero.
    const double scale = natural.width() > 0 ? std::min(availablePictureWidth(context), target) / natural.width() : 1;
    const QString tokenText = text.mid(token.range.location, token.range.length);
    // This must stay the same condition under which showImage places a block. If the two drift
    // apart, the location is hidden while its source is on show, or is left visible beside the
    // picture.
    const bool block = !active && standaloneParagraphRange(token, text).has_value();
    showImage(token, active, tokenText, picture, natural * scale,
              {QStringLiteral("!["), QStringLiteral("]"), QStringLiteral("("), QStringLiteral(")")}, context, runs);
    if (block) {
      // The location between "(" and ")" is not a marker: hide it too, taking no room.
      const double width = MarkdownASTStyler::textWidth(locationText, context.latexMarkerFont);
      runs.push_back({location,
                      {{AttrKey::foregroundColor, QVariant::fromValue(platform::Color::clear())},
                       {AttrKey::font, QVariant::fromValue(context.latexMarkerFont)},
                       {AttrKey::kern, -width / double(locationText.size())}}});
    }
  }
}

}  // namespace nv::MarkdownStyler
