// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>

#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/styling/DirectiveStyling.h"
#include "MarkdownEngine/styling/LinkStyling.h"
#include "MarkdownEngine/styling/MarkdownASTStyler.h"
#include "MarkdownEngine/styling/SyntaxTreePasses.h"
#include "MarkdownEngine/syntax/extensions/HighlightExtension.h"
#include "MarkdownEngine/syntax/model/BlockNode.h"
#include "MarkdownEngine/syntax/model/ExtensionBlockNode.h"

namespace nv::MarkdownASTStyler {

namespace {

using platform::AttrKey;
using platform::Range;

// Turns the inline nodes of a parsed document into attribute runs, in two separate walks that
// append to the caller's list. styleInlines gives content its fonts and colours and hands each
// nested level the font of the level around it. hideInlineMarkers hides the markers of nodes the
// caret is not in, and styleInlineContent starts that walk for the blocks in scope. Both walks ask
// isActive about a node's range, so a marker that one colours for editing is one the other leaves
// visible.
constexpr double highlightButtonRoom = 20.0;

void colorMarkers(const MarkerRanges& markers, const platform::Color& color, AttributeRuns& runs) {
  for (const Range& marker : markers)
    runs.push_back({marker, {{AttrKey::foregroundColor, QVariant::fromValue(color)}}});
}

void styleCode(const InlineNode& node, const Ctx& ctx, AttributeRuns& runs) {
  const Range whole = node.range();
  const Range content = node.content();
  const double padding = ctx.config.inlineCode.horizontalPadding;
  // With padding, the background is a separate attribute over the whole span, backticks included;
  // without it, an ordinary background colour covers the content only.
  if (padding > 0) {
    runs.push_back({content, {{AttrKey::font, QVariant::fromValue(ctx.codeFont)}}});
    runs.push_back({whole, {{attr::inlineCodeBackground(), QVariant::fromValue(ctx.codeBackground)}}});
  } else {
    runs.push_back({content,
                    {{AttrKey::font, QVariant::fromValue(ctx.codeFont)},
                     {AttrKey::backgroundColor, QVariant::fromValue(ctx.codeBackground)}}});
  }
  runs.push_back({whole, {{AttrKey::spellingState, 0}}});

  const platform::Color color = ctx.config.theme.mutedText.withAlphaComponent(ctx.config.markers.inlineCodeMarkerAlpha);
  // The markers are whatever the whole span has outside its content, so backtick runs of any
  // length work: a span of 5 at 0 with content of 1 at 2 gives two markers of 2 units, at 0 and at
  // 3.
  const Range markers[] = {Range(whole.location, content.location - whole.location),
                           Range(content.end(), whole.end() - content.end())};
  const bool active = isActive(whole, ctx);
  for (const Range& marker : markers) {
    platform::AttributeDict attributes{
        {AttrKey::foregroundColor, QVariant::fromValue(color)},
        {AttrKey::font, QVariant::fromValue(active ? ctx.codeFont : ctx.inlineMarkerFont)}};
    // Hidden backticks together take the padding's width.
    if (!active && padding > 0)
      attributes = attributes.with(AttrKey::kern, padding / double(std::max<qsizetype>(marker.length, 1)));
    runs.push_back({marker, attributes});
  }
}

// The values are bits: italic is 1, bold is 2, and 3 is both together.
quint32 traitsOf(EmphasisKind kind) {
  switch (kind) {
    case EmphasisKind::italic:
      return 1;
    case EmphasisKind::bold:
      return 2;
    case EmphasisKind::boldItalic:
      return 3;
  }
  return 0;
}

void hide(Range range, const Ctx& ctx, AttributeRuns& runs) { runs.push_back({range, hiddenMarkerAttributes(ctx)}); }

// The colour comment is never shown; while the caret (and the whole
// selection) is inside the span, the closing "==" opens room for the colour
// button after it.
void applyHighlightRules(const InlineNode& node, const Ctx& ctx, AttributeRuns& runs) {
  if (node.markers().empty()) return;
  const Range last = node.markers().back();
  // The closing marker must at least hold "==", as the offsets below count from it.
  if (last.length < 2) return;
  // Whatever follows the two equals signs is hidden: a closing marker of 12 units at 30 hides the
  // 10 units from 32.
  if (last.length > 2) hide(Range(last.location + 2, last.length - 2), ctx, runs);
  const Range range = node.range();
  const Range selection = ctx.selection.value_or(Range(ctx.caret, 0));
  // The caret must be before the span's end, while a selection may reach it. For a span from 10 to
  // 20, a caret at 20 opens no room, but a selection from 12 to 20 with the caret at 12 does.
  if (range.location <= ctx.caret && ctx.caret < range.end() && selection.location >= range.location &&
      selection.end() <= range.end()) {
    // The kern sits on the second equals sign, so the room opens after the pair and not inside it.
    runs.push_back({Range(last.location + 1, 1), {{AttrKey::kern, highlightButtonRoom}}});
  }
}

}  // namespace

// The font is the one in force around these nodes. Each emphasis adds its traits to it and passes
// the result on, so bold inside italic ends up with both. A node's own runs are pushed before
// those of its children.
void styleInlines(const std::vector<InlineNode>& inlines, const QFont& font, const Ctx& ctx, AttributeRuns& runs) {
  const platform::Color& muted = ctx.config.theme.mutedText;
  for (const InlineNode& node : inlines) {
    switch (node.tag()) {
      case InlineNode::Tag::code:
        styleCode(node, ctx, runs);
        break;
      case InlineNode::Tag::emphasis: {
        const QFont styled = fontAddingTraits(traitsOf(node.kind()), font);
        const MarkerRanges& markers = node.markers();
        // A run is made only when there is text between the first two markers; empty emphasis
        // would give an empty or negative range.
        if (markers.size() >= 2 && markers[1].location > markers[0].end())
          runs.push_back({Range(markers[0].end(), markers[1].location - markers[0].end()),
                          {{AttrKey::font, QVariant::fromValue(styled)}}});
        if (isActive(node.range(), ctx)) colorMarkers(markers, muted, runs);
        styleInlines(node.children(), styled, ctx, runs);
        break;
      }
      case InlineNode::Tag::link:
        styleLink(node, ctx, runs);
        styleInlines(node.children(), font, ctx, runs);
        break;
      case InlineNode::Tag::wikiLink:
        styleWikiLink(node, ctx, runs);
        break;
      case InlineNode::Tag::ext: {
        // A node that styleDirective handles returns a font for its children. For any other
        // extension the content attributes come from the registered extension, if there is one,
        // and the children keep the surrounding font.
        const std::optional<QFont> directiveFont = styleDirective(node, font, ctx, runs);
        if (!directiveFont) {
          const auto extension = ctx.extensionsByID.constFind(node.extensionID());
          if (extension != ctx.extensionsByID.constEnd() && *extension)
            runs.push_back({node.contentRange(), (*extension)->contentAttributes(ctx.config.theme)});
        }
        if (isActive(node.range(), ctx)) colorMarkers(node.markers(), muted, runs);
        styleInlines(node.children(), directiveFont.value_or(font), ctx, runs);
        break;
      }
      case InlineNode::Tag::text:
      case InlineNode::Tag::image:
      case InlineNode::Tag::imageEmbed:
      case InlineNode::Tag::inlineLatex:
      case InlineNode::Tag::escape:
        break;
    }
  }
}

// Once a node is shown, everything nested in it is shown too. In "**a *b* c**" with the caret at
// "a", the inner asterisks stay visible although the caret is outside the inner node.
void hideInlineMarkers(const std::vector<InlineNode>& inlines, const Ctx& ctx, bool forceShow, AttributeRuns& runs) {
  for (const InlineNode& node : inlines) {
    const bool shown = forceShow || isActive(node.range(), ctx);
    switch (node.tag()) {
      case InlineNode::Tag::emphasis:
        if (!shown)
          for (const Range& marker : node.markers()) hide(marker, ctx, runs);
        hideInlineMarkers(node.children(), ctx, shown, runs);
        break;
      case InlineNode::Tag::link: {
        if (!shown) {
          const MarkerRanges& markers = node.markers();
          for (const Range& marker : markers) hide(marker, ctx, runs);
          // Hiding the markers one by one leaves the destination between them visible, so one more
          // range runs from the start of the third to the end of the fourth.
          if (markers.size() >= 4) hide(Range(markers[2].location, markers[3].end() - markers[2].location), ctx, runs);
        }
        hideInlineMarkers(node.children(), ctx, shown, runs);
        break;
      }
      case InlineNode::Tag::wikiLink:
        if (!shown)
          for (const Range& marker : node.markers()) hide(marker, ctx, runs);
        break;
      case InlineNode::Tag::escape:
        if (!shown) hide(node.marker(), ctx, runs);
        break;
      case InlineNode::Tag::ext:
        if (!shown)
          for (const Range& marker : node.markers()) hide(marker, ctx, runs);
        // This runs whether or not the node is shown, since the colour comment stays hidden even
        // during editing. It comes after the marker loop, so its runs follow those of the plain
        // hiding.
        if (HighlightExtension::isHighlightID(node.extensionID())) applyHighlightRules(node, ctx, runs);
        hideInlineMarkers(node.children(), ctx, shown, runs);
        break;
      // An image is the image pass's: a picture in place of a standalone
      // image, else its source with muted markers, never its alt text and
      // location run together.
      case InlineNode::Tag::image:
      case InlineNode::Tag::text:
      case InlineNode::Tag::code:
      case InlineNode::Tag::imageEmbed:
      case InlineNode::Tag::inlineLatex:
        break;
    }
  }
}

void styleInlineContent(const std::vector<BlockNode>& ast, const Ctx& ctx, AttributeRuns& runs) {
  for (const BlockNode& block : ast) {
    // Without scoped ranges every block is walked; with them, a block needs to meet just one.
    if (ctx.scopedRanges && std::none_of(ctx.scopedRanges->begin(), ctx.scopedRanges->end(),
                                         [&](const Range& scope) { return block.range().intersects(scope); }))
      continue;
    switch (block.tag()) {
      case BlockNode::Tag::heading:
        // A heading's markers appear with the caret anywhere in the heading, while its inline
        // nodes are still judged by their own ranges.
        if (!isActive(block.range(), ctx))
          for (const Range& marker : block.markers()) hide(marker, ctx, runs);
        hideInlineMarkers(block.inlines(), ctx, false, runs);
        break;
      case BlockNode::Tag::paragraph:
      case BlockNode::Tag::blockquote:
        hideInlineMarkers(block.inlines(), ctx, false, runs);
        break;
      case BlockNode::Tag::list:
        for (const ListItem& item : block.items()) hideInlineMarkers(item.inlines, ctx, false, runs);
        break;
      case BlockNode::Tag::ext:
        hideInlineMarkers(block.extension().inlines, ctx, false, runs);
        break;
      default:
        break;
    }
  }
}

}  // namespace nv::MarkdownASTStyler
