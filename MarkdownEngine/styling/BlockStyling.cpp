// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFontMetricsF>
#include <cmath>

#include "MarkdownEngine/styling/BaseStyle.h"
#include "MarkdownEngine/styling/BlockDecorations.h"
#include "MarkdownEngine/styling/CalloutStyling.h"
#include "MarkdownEngine/styling/ListStyling.h"
#include "MarkdownEngine/styling/MarkdownASTStyler.h"
#include "MarkdownEngine/styling/MarkdownFont.h"
#include "MarkdownEngine/styling/SyntaxTreePasses.h"
#include "MarkdownEngine/syntax/model/BlockNode.h"
#include "Platform/text/TextUtil.h"

namespace nv::MarkdownASTStyler {

namespace {

using platform::AttrKey;
using platform::Range;

// Sends a parsed block to the styler for its tag, which appends attribute runs to the shared list.
// Headings and extension blocks are styled here, the other kinds in stylers of their own, and
// block formulas and tables get no runs. Where a block has inline content, its block-wide runs
// come first and the inline walk follows with the font its text is set in; a heading passes its
// own font instead of the one it was called with.
void styleHeading(const BlockNode& block, const Ctx& ctx, AttributeRuns& runs) {
  const HeadingStyle& headings = ctx.config.headings;
  const qint64 level = block.level();
  const QString name = headings.fontName.value_or(ctx.fontName);
  const double size = ctx.baseFont.pointSizeF() * headings.fontMultiplier(level);
  QFont font = MarkdownFont::font(name, size).value_or(MarkdownFont::systemFont(size));
  if (headings.isBold) font = fontAddingTraits(2, font);

  // Rounded up plus one unit, so a natural height of 24.3 gives 26. Minimum and maximum are set to
  // the same value, which keeps the line at that height whatever inline content it holds.
  const double lineHeight = std::ceil(naturalLineHeight(font)) + 1;
  platform::ParagraphStyle style;
  style.minimumLineHeight = lineHeight;
  style.maximumLineHeight = lineHeight;
  // Space above is measured in the heading's own font size, so it grows with the level's
  // multiplier.
  style.paragraphSpacingBefore = font.pointSizeF() * headings.topSpacingEmFor(level);
  // Space below is counted in body lines and rounded up: 0.5 of a 21 high line gives 11. Without
  // the setting the heading is spaced like a body paragraph.
  style.paragraphSpacing = headings.bottomSpacingLines ? std::ceil(*headings.bottomSpacingLines * ctx.bodyLineHeight)
                                                       : ctx.baseParagraphSpacing;

  const Range range = block.range();
  // The paragraph style covers the whole paragraph around the block, while the font below stays
  // within the block's own range.
  runs.push_back(
      {platform::textutil::paragraphRange(ctx.ns, range), {{AttrKey::paragraphStyle, QVariant::fromValue(style)}}});
  runs.push_back({range, {{AttrKey::font, QVariant::fromValue(font)}}});
  // Marker runs set the colour alone, so they add nothing to the heading font pushed just before.
  for (const Range& marker : block.markers())
    runs.push_back({marker, {{AttrKey::foregroundColor, QVariant::fromValue(ctx.config.theme.headingMarker)}}});
  styleInlines(block.inlines(), font, ctx, runs);
}

}  // namespace

void styleBlock(const BlockNode& block, const QFont& font, const Ctx& ctx, AttributeRuns& runs) {
  switch (block.tag()) {
    case BlockNode::Tag::paragraph:
      styleParagraphIndent(block, ctx, runs);
      styleInlines(block.inlines(), font, ctx, runs);
      break;
    case BlockNode::Tag::heading:
      styleHeading(block, ctx, runs);
      break;
    case BlockNode::Tag::blockquote:
      // The order matters: quote lines first, then the inline walk, then the header. The header's
      // bold kind word and hidden brackets cover text the walk has also visited, so their runs
      // must not be followed by the walk's plain ones.
      styleCallout(block.range(), ctx, runs);
      styleInlines(block.inlines(), font, ctx, runs);
      styleCalloutHeader(block.range().location, ctx, runs);
      break;
    case BlockNode::Tag::list: {
      const std::vector<ListItem>& items = block.items();
      for (size_t i = 0; i < items.size(); ++i) {
        // Display numbers are looked up by the position of the item's marker. An item without an
        // entry is passed on with no number.
        const auto number = ctx.orderedDisplayNumbers.constFind(items[i].marker.location);
        // The third argument is true for the last item only, so for index 2 of three items.
        styleListItem(items[i],
                      number == ctx.orderedDisplayNumbers.constEnd() ? std::nullopt : std::optional<qint64>(*number),
                      i + 1 == items.size(), ctx, runs);
        styleInlines(items[i].inlines, font, ctx, runs);
      }
      break;
    }
    case BlockNode::Tag::codeBlock:
      styleCodeBlock(block.range(), ctx, runs);
      break;
    case BlockNode::Tag::blockLatex:
    case BlockNode::Tag::table:
      break;  // the token passes draw these
    case BlockNode::Tag::thematicBreak:
      styleThematicBreak(block.range(), ctx, runs);
      break;
    case BlockNode::Tag::blank:
      styleBlankLine(block.range(), ctx, runs);
      break;
    case BlockNode::Tag::ext:
      styleExtensionBlock(block.extension(), font, ctx, runs);
      break;
  }
}

void styleExtensionBlock(const ExtensionBlockNode& block, const QFont& font, const Ctx& ctx, AttributeRuns& runs) {
  const MarkdownEditorTheme& theme = ctx.config.theme;
  // An unknown id, or an entry holding a null pointer, skips only the content attributes; fences
  // and inline content are styled either way.
  if (const auto extension = ctx.extensionsByID.constFind(block.extensionID);
      extension != ctx.extensionsByID.constEnd() && *extension) {
    // The end is cut to the text and moved back over trailing line breaks: a block from 10 to 25
    // ending in a two-character break is styled from 10 to 23. A block of nothing but breaks gets
    // no content run.
    qsizetype end = std::min(block.range.end(), ctx.ns.size());
    while (end > block.range.location && (ctx.ns.at(end - 1) == u'\n' || ctx.ns.at(end - 1) == u'\r')) --end;
    if (end > block.range.location)
      runs.push_back({Range(block.range.location, end - block.range.location), (*extension)->contentAttributes(theme)});
  }
  const platform::Color fence = isActive(block.range, ctx) ? theme.mutedText : platform::Color::clear();
  runs.push_back({block.openFence, {{AttrKey::foregroundColor, QVariant::fromValue(fence)}}});
  // A block that is not closed has no closing fence.
  if (block.closeFence) runs.push_back({*block.closeFence, {{AttrKey::foregroundColor, QVariant::fromValue(fence)}}});
  styleInlines(block.inlines, font, ctx, runs);
}

}  // namespace nv::MarkdownASTStyler
