// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the passes that show pictures in place of source share, and the
// diagram pass: fenced code blocks whose language the diagram renderer
// accepts are drawn as the rendered diagram while the caret is elsewhere.
#include <QRectF>
#include <QString>
#include <vector>

#include "MarkdownEngine/styling/AttributeRun.h"
#include "MarkdownEngine/styling/RestyleScope.h"
#include "Platform/graphics/Picture.h"
#include "Platform/text/ParagraphStyle.h"

namespace nv::MarkdownStyler {

struct StylingContext;

// `list` cut to the tokens that meet the context's scope, when it has one.
std::vector<IndexedToken> tokensInScope(const std::vector<IndexedToken>& list, const StylingContext& context);
// Whether `token` meets a code token (an empty token: touches one).
bool meetsCode(const MarkdownToken& token, const StylingContext& context);
// The width a picture may take: the container's inner width when the view
// has one that is positive and reasonable, else the configured fallback.
double availablePictureWidth(const StylingContext& context);
// One muted-colour run per marker of `token`.
void appendDimmedMarkers(const MarkdownToken& token, const StylingContext& context, AttributeRuns& runs);

// How a block picture sits in its standalone paragraph.
struct RenderedBlockPlacement {
  platform::TextAlignment alignment = platform::TextAlignment::left;
  double spacingBefore = 0;
  double spacingAfter = 0;
  QRectF bounds;  // written as the picture's bounds
  std::vector<QString> markerTexts;
};
// Shows `picture` in place of `token` alone in `paragraph`.
void placeRenderedBlock(const MarkdownToken& token, QStringView tokenText, const platform::PictureRef& picture,
                        platform::Range paragraph, const RenderedBlockPlacement& placement,
                        const StylingContext& context, AttributeRuns& runs);

// Diagram code blocks.
void styleCodeBlocks(const StylingContext& context, AttributeRuns& runs);
// Image embeds and Markdown image links standing alone in their paragraph:
// the picture in place of the source, or below the source line while the
// caret is inside; muted markers when there is no picture.
void styleImageEmbeds(const StylingContext& context, AttributeRuns& runs);
void styleImageLinks(const StylingContext& context, AttributeRuns& runs);
// Display math alone in its paragraph, centred and unscaled; inline math on
// the baseline, sized for its heading, muted in quotes. The source shows
// while the caret is inside or nothing renders; spelling marks stay off.
void styleBlockLatex(const StylingContext& context, AttributeRuns& runs);
void styleInlineLatex(const StylingContext& context, AttributeRuns& runs);

}  // namespace nv::MarkdownStyler
