// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/styling/MarkdownStyler.h"

#include <algorithm>

#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/styling/BaseStyle.h"
#include "MarkdownEngine/styling/MarkdownASTStyler.h"
#include "Platform/text/TextUtil.h"

namespace nv::MarkdownStyler {

using platform::AttributeDict;
using platform::AttrKey;
using platform::Range;

// Hides source text while leaving it in the document, and lets one anchor character stand for a
// whole rendered block. Hidden text gets a negative kern that shares its width among its
// characters: 4 characters measuring 2 points get -0.5 each. The block treatment appends paragraph
// styles first, then the anchor with the picture, and uses the hiding attributes for the text
// around it.
AttributeDict hiddenTextAttributes(QStringView text, const QFont& markerFont) {
  const double width = MarkdownASTStyler::textWidth(text, markerFont);
  const double count = text.isEmpty() ? 1.0 : double(text.size());
  return {{AttrKey::foregroundColor, QVariant::fromValue(platform::Color::clear())},
          {AttrKey::font, QVariant::fromValue(markerFont)},
          {AttrKey::kern, -width / count}};
}

namespace {

// Clamps both ends, so a range reaching past the text gives a shorter or empty view: 8 to 12 in a
// text of 10 gives 8 to 10.
QStringView slice(QStringView text, Range range) {
  const qsizetype start = std::clamp<qsizetype>(range.location, 0, text.size());
  const qsizetype end = std::clamp<qsizetype>(range.end(), start, text.size());
  return text.sliced(start, end - start);
}

}  // namespace

void applyRenderedBlockMetrics(const MarkdownToken& token, QStringView contentText, const platform::PictureRef& image,
                               platform::ParagraphStyle& lineStyle, qsizetype blockLocation, const QRectF& imageBounds,
                               double minimumSpacing, double reservedAdvance, double minimumLineHeight,
                               qsizetype blockLength, const AttributeDict& extraAttributes,
                               const std::vector<QString>& markerTexts, const StylingContext& context,
                               AttributeRuns& runs) {
  const QStringView text = context.nsText;
  const QFont& markerFont = context.latexMarkerFont;
  const auto hidden = [&](Range range) {
    runs.push_back({range, hiddenTextAttributes(slice(text, range), markerFont)});
  };

  const double natural = naturalLineHeight(context.baseFont);
  // Heights only grow, and the maximum is lifted to the minimum so that the two cannot conflict: a
  // minimum of 20, a requested 48 and a natural 17 give 48, and a maximum of 30 then becomes 48
  // too. The caller's own style object is changed.
  lineStyle.minimumLineHeight = std::max({lineStyle.minimumLineHeight, minimumLineHeight, natural});
  lineStyle.maximumLineHeight = std::max(lineStyle.maximumLineHeight, lineStyle.minimumLineHeight);
  lineStyle.paragraphSpacing = std::max(lineStyle.paragraphSpacing, minimumSpacing);
  lineStyle.lineBreakMode = platform::LineBreakMode::clip;
  const platform::ParagraphStyle collapsed = collapsedParagraphStyle();

  const qsizetype contentLocation = token.contentRange.location;
  const qsizetype contentLength = token.contentRange.length;
  const qsizetype contentEnd = contentLocation + contentLength;
  qsizetype lead = 0;
  while (lead < contentText.size() && platform::textutil::isWhitespaceOrNewline(contentText[lead].unicode())) ++lead;
  // When all of the content is white space, `lead` equals its size and the minimum picks the last
  // character: content at 10 with length 3 gives 12. The content must hold at least one character,
  // since an empty one would put the anchor before its start.
  const qsizetype anchor = std::min(contentLocation + lead, contentLocation + contentLength - 1);

  const Range block(blockLocation, blockLength);
  if (blockLength > 0) {
    platform::textutil::forEachParagraph(text, block, [&](Range paragraph, Range) {
      // Cutting the paragraph to the block keeps the style off text outside it.
      const Range enclosing = paragraph.intersection(block);
      if (enclosing.length > 0) {
        // Exactly the piece with the anchor keeps its height; giving the others the same style
        // would repeat the picture's height on each source line.
        const auto& style = enclosing.contains(anchor) ? lineStyle : collapsed;
        runs.push_back({enclosing, {{AttrKey::paragraphStyle, QVariant::fromValue(style)}}});
      }
      return true;
    });
  }

  if (lead > 0) hidden(Range(contentLocation, lead));

  // The kern is the reserved advance less the anchor's own width, so the character advances by the
  // reserved amount: 120 reserved and a width of 1.5 give 118.5.
  AttributeDict anchorAttributes{
      {attr::latexRenderedImage(), QVariant::fromValue(image)},
      {attr::latexImageBounds(), imageBounds},
      {attr::latexIsBlock(), true},
      {AttrKey::foregroundColor, QVariant::fromValue(platform::Color::clear())},
      {AttrKey::font, QVariant::fromValue(markerFont)},
      {AttrKey::kern, reservedAdvance - MarkdownASTStyler::textWidth(slice(text, Range(anchor, 1)), markerFont)},
  };
  runs.push_back({Range(anchor, 1), anchorAttributes.merged(extraAttributes)});

  // The anchor itself is left out, or the hiding kern would compete with its picture kern: anchor
  // 12 and content end 20 hide the 7 characters from 13 to 19.
  if (contentEnd > anchor + 1) hidden(Range(anchor + 1, contentEnd - anchor - 1));

  for (size_t i = 0; i < token.markerRanges.size(); ++i) {
    const Range marker = token.markerRanges[i];
    // A given marker text supplies both the width and the character count for the kern, while the
    // range still comes from the token.
    const QStringView measured = i < markerTexts.size() ? QStringView(markerTexts[i]) : slice(text, marker);
    runs.push_back({marker, hiddenTextAttributes(measured, markerFont)});
  }

  if (token.range.location > blockLocation) hidden(Range(blockLocation, token.range.location - blockLocation));
}

}  // namespace nv::MarkdownStyler
