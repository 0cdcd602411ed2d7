// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/styling/PictureTokenPasses.h"

#include <algorithm>

#include "MarkdownEngine/styling/LayoutBridge.h"
#include "MarkdownEngine/styling/MarkdownStyler.h"
#include "MarkdownEngine/syntax/tokens/TokenQueries.h"

namespace nv::MarkdownStyler {

using platform::AttrKey;
using platform::Range;

// Puts rendered pictures in place of source text by adding attribute runs; the text itself is not
// edited. The diagram pass takes the code block tokens in scope, passes over those in
// activeTokenIndices, asks the renderer for a picture and hands it to placeRenderedBlock, which
// fills in a paragraph style and forwards both to applyRenderedBlockMetrics. The helpers for
// scope, code overlap, width and dimmed markers read the StylingContext, and what the passes
// produce is appended to the caller's runs.
std::vector<IndexedToken> tokensInScope(const std::vector<IndexedToken>& list, const StylingContext& context) {
  if (!context.scopeBounds) return list;
  const auto [first, end] = tokenIndicesOverlapping(list, context.scopeBounds->first, context.scopeBounds->second);
  if (first >= end) return {};
  return std::vector<IndexedToken>(list.begin() + first, list.begin() + end);
}

bool meetsCode(const MarkdownToken& token, const StylingContext& context) {
  return context.codeTokens.meets(token.range);
}

double availablePictureWidth(const StylingContext& context) {
  const auto& limits = context.configuration.imageEmbed;
  if (!context.layoutBridge) return limits.fallbackMaxWidth;
  const platform::LayoutManager* manager = context.layoutBridge->textLayoutManager();
  if (!manager) return limits.fallbackMaxWidth;
  const platform::TextContainer& container = manager->textContainer();
  const double inner = container.width() - 2 * container.lineFragmentPadding();
  // A container 600 wide with padding 5 leaves 590, which is used if it lies below
  // unreasonableMaxWidth. A zero, negative or huge width gives the fallback, so callers needn't
  // check for a view without a usable size.
  return inner > 0 && inner < limits.unreasonableMaxWidth ? inner : limits.fallbackMaxWidth;
}

void appendDimmedMarkers(const MarkdownToken& token, const StylingContext& context, AttributeRuns& runs) {
  for (const Range& marker : token.markerRanges)
    runs.push_back({marker, {{AttrKey::foregroundColor, QVariant::fromValue(context.configuration.theme.mutedText)}}});
}

void placeRenderedBlock(const MarkdownToken& token, QStringView tokenText, const platform::PictureRef& picture,
                        Range paragraph, const RenderedBlockPlacement& placement, const StylingContext& context,
                        AttributeRuns& runs) {
  platform::ParagraphStyle style;
  style.alignment = placement.alignment;
  // The larger value wins, so the placement can raise the style's default spacing but not lower
  // it.
  style.paragraphSpacingBefore = std::max<qreal>(style.paragraphSpacingBefore, placement.spacingBefore);
  applyRenderedBlockMetrics(token, tokenText, picture, style, paragraph.location, placement.bounds,
                            placement.spacingAfter, placement.bounds.width(), placement.bounds.height(),
                            paragraph.length, {}, placement.markerTexts, context, runs);
}

namespace {

// Strips only CR and LF at the two ends, so "\na | \n" becomes "a | " with its last space kept. A
// body of nothing but line breaks becomes empty.
QString withoutOuterLineBreaks(const QString& body) {
  const auto isBreak = [](QChar c) { return c == QLatin1Char('\n') || c == QLatin1Char('\r'); };
  qsizetype start = 0;
  qsizetype end = body.size();
  while (start < end && isBreak(body[start])) ++start;
  while (end > start && isBreak(body[end - 1])) --end;
  return body.mid(start, end - start);
}

}  // namespace

void styleCodeBlocks(const StylingContext& context, AttributeRuns& runs) {
  const QString& text = context.nsText;
  DiagramImageRenderer* diagrams = context.configuration.services.diagrams.get();
  if (!diagrams) return;
  for (const auto& [index, token] : tokensInScope(context.indexedCodeBlocks(), context)) {
    if (context.activeTokenIndices.contains(index)) continue;
    // The language: the opening fence without its three fence characters and its line end.
    if (token.markerRanges.empty() || token.markerRanges.front().length < 5) continue;
    const Range fence = token.markerRanges.front();
    // For "```dot\n" the length is 7, so the range covers 3 characters, "dot". With a CR LF ending
    // it also takes in the CR, which trimmed() removes below.
    const Range languageRange(fence.location + 3, fence.length - 4);
    if (languageRange.end() > text.size()) continue;
    const QString language = text.mid(languageRange.location, languageRange.length).trimmed().toLower();
    if (language.isEmpty() || !diagrams->acceptsFence(language)) continue;

    if (token.contentRange.end() > text.size()) continue;
    // The renderer gets the body without the line breaks around it, but each
    // line as written: a plugin's table may end in an empty cell, which
    // trimming spaces and tabs would take away. Diagrams trim it themselves.
    const QString body = withoutOuterLineBreaks(text.mid(token.contentRange.location, token.contentRange.length));
    // The trimmed copy serves for the emptiness test and as the token text for placement; the
    // renderer gets the untrimmed body.
    const QString source = body.trimmed();
    if (source.isEmpty()) continue;
    const platform::PictureRef picture = diagrams->render(body, language, context.configuration.theme);
    // Leaving before any run is added keeps the block's source as it was when rendering yields
    // nothing of use.
    if (!picture || picture->size().width() <= 1 || picture->size().height() <= 1) continue;

    runs.push_back(
        {token.range,
         {{AttrKey::spellingState, 0}, {AttrKey::backgroundColor, QVariant::fromValue(platform::Color::clear())}}});
    // Pictures shrink to fit but are not enlarged: at 600 available, one of 1200 by 800 gets scale
    // 0.5 and shows at 600 by 400, while one 300 wide keeps scale 1.
    const double scale = std::min(availablePictureWidth(context) / picture->size().width(), 1.0);
    // This test follows the run above, so a block without a standalone paragraph still gets the
    // cleared background and spelling state, but no picture.
    const auto paragraph = standaloneParagraphRange(token, text);
    if (!paragraph) continue;
    const double spacing = 0.5 * context.baseDefaultLineHeight;
    placeRenderedBlock(token, source, picture, *paragraph,
                       {platform::TextAlignment::center,
                        spacing,
                        spacing,
                        QRectF(0, 0, picture->size().width() * scale, picture->size().height() * scale),
                        {}},
                       context, runs);
  }
}

}  // namespace nv::MarkdownStyler
