// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/styling/BlockDecorations.h"

#include <algorithm>
#include <cmath>

#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/styling/BaseStyle.h"
#include "MarkdownEngine/styling/FencedCodeParts.h"
#include "MarkdownEngine/styling/MarkdownASTStyler.h"
#include "MarkdownEngine/syntax/model/BlockNode.h"
#include "MarkdownEngine/syntax/tree/SyntaxTree.h"
#include "Platform/text/TextUtil.h"

namespace nv::MarkdownASTStyler {

namespace {

using platform::AttrKey;
using platform::Color;
using platform::Range;

// Turns first lines of paragraphs, fenced code, thematic breaks and blank lines into attribute
// runs. Nothing is drawn and the text is not changed: a styler reads text and settings from the
// context, works out a range and appends runs to the list it is given. Where runs cover the same
// text, the broad one is pushed before the narrower one, as with the code block's font and its
// fences.
bool isLineBreak(QChar c) { return c == u'\n' || c == u'\r'; }

// The host's colours for the code inside `body`, limited to the scope.
void highlightBody(Range body, const std::optional<QString>& language, const Ctx& ctx, AttributeRuns& runs) {
  const auto& highlighter = ctx.config.services.syntaxHighlighter;
  if (!highlighter) return;
  // The whole body is handed over, not just the scoped part, so the highlighter can see constructs
  // that open above the scope.
  const auto highlighted = highlighter->highlight(ctx.ns.mid(body.location, body.length), language);
  if (!highlighted) return;
  qsizetype from = 0, to = highlighted->length();
  // Scopes are merged into one span from lowest start to highest end, so gaps between them are
  // coloured too. For a body at 100 of length 50 and scopes 90 to 110 and 130 to 140, the offsets
  // become 0 and 40. An empty list counts as no limit here.
  if (ctx.scopedRanges && !ctx.scopedRanges->empty()) {
    qsizetype low = ctx.scopedRanges->front().location, high = ctx.scopedRanges->front().end();
    for (const Range& scope : *ctx.scopedRanges) {
      low = std::min(low, scope.location);
      high = std::max(high, scope.end());
    }
    from = std::max<qsizetype>(low - body.location, 0);
    to = std::min(to, high - body.location);
  }
  // A body wholly before or after the scoped span ends up here, because its offsets cross.
  if (to <= from) return;
  highlighted->enumerateAttribute(
      AttrKey::foregroundColor, Range::fromBounds(from, to), {}, [&](const QVariant* value, Range run, bool&) {
        // Stretches without a colour, or with a value of another type, get no run and keep the
        // code block's look. Offsets are relative to the body, hence the shift below.
        if (!value || value->metaType() != QMetaType::fromType<Color>()) return;
        runs.push_back(
            {run.shifted(body.location), {{AttrKey::foregroundColor, QVariant::fromValue(value->value<Color>())}}});
      });
}

}  // namespace

void styleParagraphIndent(const BlockNode& paragraph, const Ctx& ctx, AttributeRuns& runs) {
  const double em = ctx.config.paragraph.firstLineIndentEm;
  // A negative or non-finite setting counts as no indent. A 14 pt font with 2 em gives 28.
  double indent = std::isfinite(em) && em >= 0 ? ctx.baseFont.pointSizeF() * em : 0;
  // The product can still be unusable: a huge setting overflows to infinity, and Qt answers a
  // point size of -1 for a font sized in pixels.
  if (!std::isfinite(indent) || indent < 0) indent = 0;
  if (ctx.config.rawSourceMode || !(indent > 0) || !isOrdinaryParagraph(paragraph, ctx.ns, ctx.sourceBlocks)) return;

  // The zero-length range picks just the line holding the paragraph's start, not all of its lines.
  const Range firstLine = platform::textutil::lineRange(ctx.ns, Range(paragraph.range().location, 0));
  // No scope at all means no limit, but an empty scope list matches nothing and ends the method.
  if (ctx.scopedRanges && std::none_of(ctx.scopedRanges->begin(), ctx.scopedRanges->end(),
                                       [&](const Range& scope) { return firstLine.intersects(scope); }))
    return;
  // The paragraph style is a single attribute value, so the run has to carry the whole base style
  // along with the indent.
  platform::ParagraphStyle style = baseParagraphStyle(ctx.fontName, ctx.baseFont.pointSizeF(), ctx.config).second;
  style.firstLineHeadIndent = indent;
  runs.push_back({firstLine, {{AttrKey::paragraphStyle, QVariant::fromValue(style)}}});
}

void styleCodeBlock(Range block, const Ctx& ctx, AttributeRuns& runs) {
  const FencedCodeParts parts = fencedCodeParts(block, ctx.ns);
  runs.push_back({parts.codeRange,
                  {{AttrKey::font, QVariant::fromValue(ctx.codeFont)},
                   {AttrKey::backgroundColor, QVariant::fromValue(ctx.codeBackground)},
                   {AttrKey::paragraphStyle, QVariant::fromValue(ctx.codeParagraphStyle)}}});
  runs.push_back({parts.codeRange, {{AttrKey::spellingState, 0}}});

  // Diagram blocks are drawn as pictures, not coloured.
  const bool diagram = parts.language && parts.language->toLower() == u"mermaid";
  if (parts.body.length > 0 && !diagram) highlightBody(parts.body, parts.language, ctx, runs);

  const Color fenceColor = isActive(block, ctx) ? ctx.config.theme.mutedText : Color::clear();
  // Hidden fences differ from visible ones in colour alone. They keep the code font, so moving the
  // caret in or out does not shift the lines.
  const platform::AttributeDict fence{{AttrKey::foregroundColor, QVariant::fromValue(fenceColor)},
                                      {AttrKey::font, QVariant::fromValue(ctx.codeFont)}};
  runs.push_back({parts.openingLine, fence});
  // The length is zero when there is no closing fence to colour.
  if (parts.closingFence.length > 0) runs.push_back({parts.closingFence, fence});
}

void styleThematicBreak(Range block, const Ctx& ctx, AttributeRuns& runs) {
  // Both ends are clamped to the text, and the end never falls before the start, so the character
  // reads below stay in bounds.
  const qsizetype p = std::clamp<qsizetype>(block.location, 0, ctx.ns.size());
  qsizetype end = std::clamp<qsizetype>(block.end(), p, ctx.ns.size());
  while (end > p && isLineBreak(ctx.ns[end - 1])) --end;
  if (end == p) return;
  // Both ends count as on the line: for a three-character break at 10, caret positions 10 to 13
  // keep the source visible.
  if (ctx.caret >= p && ctx.caret <= end) return;  // the caret shows the source

  std::optional<ThematicBreakStyle::Mark> mark;
  // The first character that is not a space or tab decides the mark; the rest are not looked at.
  // Another character there leaves the mark unset.
  for (qsizetype i = p; i < end; ++i) {
    const QChar c = ctx.ns[i];
    if (c == u' ' || c == u'\t') continue;
    if (c == u'*')
      mark = ctx.config.thematicBreak.asteriskMark;
    else if (c == u'_')
      mark = ctx.config.thematicBreak.underscoreMark;
    else if (c == u'-')
      mark = ctx.config.thematicBreak.dashMark;
    break;
  }
  const Range range = Range::fromBounds(p, end);
  platform::AttributeDict attributes{{AttrKey::foregroundColor, QVariant::fromValue(Color::clear())},
                                     {attr::thematicBreak(), true}};
  platform::ParagraphStyle style;
  if (mark) {
    attributes =
        attributes.with(attr::thematicBreakMark(), mark->text).with(attr::thematicBreakMarkScale(), mark->scale);
    // Only a mark larger than the text fixes the line height: scale 1.5 on a base height of 20
    // gives 30.
    if (mark->scale > 1.0)
      style.minimumLineHeight = style.maximumLineHeight = std::ceil(mark->scale * ctx.baseLineHeight);
  }
  runs.push_back({range, std::move(attributes)});
  runs.push_back({range, {{AttrKey::paragraphStyle, QVariant::fromValue(style)}}});
}

void styleBlankLine(Range block, const Ctx& ctx, AttributeRuns& runs) {
  const double factor = ctx.config.paragraph.blankLineFactor;
  // The negated test also returns for NaN, so the line is only ever made shorter.
  if (!(factor < 1)) return;
  platform::ParagraphStyle style;
  // Rounded up to whole units: factor 0.5 of a 21 high line gives 11.
  style.minimumLineHeight = style.maximumLineHeight = std::ceil(factor * ctx.bodyLineHeight);
  style.paragraphSpacing = style.paragraphSpacingBefore = 0;
  // The full body height travels along as the caret height, since the line itself no longer has
  // it.
  runs.push_back(
      {platform::textutil::paragraphRange(ctx.ns, block),
       {{AttrKey::paragraphStyle, QVariant::fromValue(style)}, {attr::blankLineCaretHeight(), ctx.bodyLineHeight}}});
}

}  // namespace nv::MarkdownASTStyler
