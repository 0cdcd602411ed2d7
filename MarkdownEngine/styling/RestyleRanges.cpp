// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/styling/RestyleRanges.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/styling/BaseStyle.h"
#include "MarkdownEngine/styling/LayoutBridge.h"
#include "MarkdownEngine/styling/MarkdownASTStyler.h"
#include "MarkdownEngine/styling/MarkdownFont.h"
#include "MarkdownEngine/styling/MarkdownStyler.h"
#include "MarkdownEngine/styling/OrderedDisplayNumbers.h"
#include "MarkdownEngine/styling/RunApplication.h"
#include "MarkdownEngine/styling/StylingPasses.h"
#include "MarkdownEngine/syntax/blocks/BlockParser.h"
#include "MarkdownEngine/syntax/model/BlockNode.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "MarkdownEngine/syntax/tree/SyntaxTree.h"
#include "Platform/text/TextStorage.h"
#include "Platform/textview/TextView.h"

namespace nv {

namespace {

using platform::AttrKey;
using platform::Range;

// Restyles parts of a text view after a change. restyleRanges reduces the requested ranges to a
// scope, has stylingRuns compute the attribute runs for it, clears spelling marks where runs ask
// for that, and applies the runs to the text storage as a diff against the base attributes.
// stylingRuns changes neither view nor storage: it fills two contexts from the same string, one
// for the token passes and one for the syntax tree passes, and runs both through runStylingPasses.
// Ranges throughout are offsets into that string, so it has to match what the storage holds.
QFont namedOrSystemFont(const QString& name, double size) {
  return MarkdownFont::font(name, size).value_or(MarkdownFont::systemFont(size));
}

ExtensionRegistry registryOf(const MarkdownEditorConfiguration& configuration) {
  return ExtensionRegistry(configuration.extensions,
                           DirectiveRegistry(configuration.directives, configuration.directiveSettings));
}

// Only an integer zero counts, such as the one the diagram pass sets. A missing attribute or a
// value of another type gives false, so that run leaves the spelling marks alone.
bool isZeroSpellingState(const platform::AttributeDict& attributes) {
  const QVariant* value = attributes.find(AttrKey::spellingState);
  if (!value) return false;
  const int type = value->metaType().id();
  return (type == QMetaType::Int || type == QMetaType::LongLong) && value->toLongLong() == 0;
}

platform::ParagraphStyle codeParagraphStyleFor(const QFont& codeFont, const CodeBlockStyle& style) {
  platform::ParagraphStyle paragraph;
  // A code line wraps where body text does, at spaces and punctuation; a
  // word breaks only when it alone is wider than the panel.
  paragraph.lineBreakMode = platform::LineBreakMode::wordWrap;
  paragraph.lineSpacing = 0;
  paragraph.paragraphSpacingBefore = style.paragraphSpacing;
  paragraph.paragraphSpacing = style.paragraphSpacing;
  paragraph.headIndent = style.horizontalIndent;
  paragraph.firstLineHeadIndent = style.horizontalIndent;
  paragraph.tailIndent = -style.horizontalIndent;
  // Equal minimum and maximum heights fix every code line at one height, rounded up to a whole
  // unit: a natural height of 17.3 becomes 18.
  const double lineHeight = std::ceil(naturalLineHeight(codeFont));
  paragraph.minimumLineHeight = lineHeight;
  paragraph.maximumLineHeight = lineHeight;
  return paragraph;
}

}  // namespace

// tokens, classified and blocks are optional results of earlier work, and null means they are
// computed here or done without. Those passed in must come from the same string, since they carry
// offsets into it. The context keeps classified as a bare pointer, so it must stay valid until the
// call returns.
AttributeRuns stylingRuns(const QString& string, const std::optional<std::vector<Range>>& scope, const QFont& font,
                          qsizetype caret, std::optional<Range> selection, const QSet<qsizetype>& activeTokenIndices,
                          const std::function<std::optional<QString>(Range)>& wikiLinkIDProvider,
                          const std::shared_ptr<LayoutBridge>& layoutBridge, const MarkdownTokens* tokens,
                          const MarkdownStyler::ClassifiedStyleTokens* classified, const BlockList* blocks,
                          const MarkdownEditorConfiguration& configuration, bool tablesOnly) {
  const QString fontName = font.family();
  const double size = font.pointSizeF();
  const ExtensionRegistry registry = registryOf(configuration);
  const std::shared_ptr<SyntaxHighlighter>& highlighter = configuration.services.syntaxHighlighter;
  MarkdownStyler::StylingContext context;
  context.nsText = string;
  context.tokens = tokens ? *tokens : MarkdownTokenizer::tokens(string, registry);
  if (classified) {
    context.codeTokens = classified->code;
  } else {
    // Without a classified set, the code tokens are picked out here. Each keeps its index in the
    // full token list, because activeTokenIndices refers to tokens by index.
    for (auto token = context.tokens.begin(); token != context.tokens.end(); ++token) {
      const MarkdownTokenKind::Tag tag = token.kind().tag();
      if (tag == MarkdownTokenKind::Tag::codeBlock || tag == MarkdownTokenKind::Tag::inlineCode)
        context.codeTokens.append(token.index(), *token);
    }
  }
  context.activeTokenIndices = activeTokenIndices;
  context.baseFont = namedOrSystemFont(fontName, size);
  context.layoutBridge = layoutBridge;
  context.baseDefaultLineHeight = std::ceil(naturalLineHeight(context.baseFont));
  context.codeBackgroundColor = highlighter ? highlighter->backgroundColor() : platform::Color();
  context.latexMarkerFont = namedOrSystemFont(fontName, configuration.markers.hiddenMarkerFontSize);
  context.configuration = configuration;
  context.wikiLinkIDProvider = wikiLinkIDProvider;
  // The token passes work with one pair of bounds for the scope, while ctx.scopedRanges below
  // keeps the separate ranges. Without a scope both stay unset and the whole text is styled.
  if (scope) context.scopeBounds = MarkdownStyler::scopeBounds(*scope);
  context.classified = classified;

  // The syntax tree of the blocks meeting the scope, and its context.
  MarkdownASTStyler::Ctx ctx;
  ctx.ns = string;
  ctx.fontName = fontName;
  ctx.baseFont = context.baseFont;
  ctx.baseLineHeight = context.baseDefaultLineHeight;
  const auto metrics = configuration.paragraph.metrics(ctx.baseLineHeight, size);
  ctx.bodyLineHeight = metrics.lineHeight;
  ctx.baseParagraphSpacing = metrics.spacing;
  // Code sizes are rounded to whole points: 15 at a scale of 0.9 is 13.5 and becomes 14.
  const double codeFontSize = std::round(size * configuration.codeBlock.fontSizeScale);
  std::optional<QFont> codeFont;
  // The code font is the configured one, else the highlighter's, else the system font. A
  // configured name for which no font is found falls through in the same way as no name.
  if (configuration.codeBlock.fontName) codeFont = MarkdownFont::font(*configuration.codeBlock.fontName, codeFontSize);
  if (!codeFont && highlighter) codeFont = highlighter->codeFont(codeFontSize);
  ctx.codeFont = codeFont.value_or(MarkdownFont::systemFont(codeFontSize));
  ctx.codeParagraphStyle = codeParagraphStyleFor(ctx.codeFont, configuration.codeBlock);
  ctx.codeBackground = context.codeBackgroundColor;
  ctx.inlineMarkerFont = context.latexMarkerFont;
  ctx.caret = caret;
  ctx.selection = selection;
  ctx.config = configuration;
  ctx.extensionsByID = configuration.extensionsByID();
  ctx.wikiLinkID = wikiLinkIDProvider;
  ctx.scopedRanges = scope;
  ctx.sourceBlocks = blocks ? *blocks : BlockList(BlockParser::blocks(string, registry));
  // With a scope, nodes are built for that part only, though the block list is always handed over
  // in full.
  const std::vector<BlockNode> ast = scope ? buildBlockNodes(string, *scope, ctx.sourceBlocks, registry)
                                           : buildBlockNodes(string, std::nullopt, ctx.sourceBlocks.toList(), registry);
  // This has to be set before the passes run, as they receive ctx. If the scope starts at the
  // third of three items all written "1.", the numbers above are read from the text and the item
  // shows 3.
  ctx.orderedDisplayNumbers = MarkdownASTStyler::orderedDisplayNumbers(ast, string);

  return runStylingPasses(ast, ctx, context, tablesOnly);
}

// Besides clearing the marks in the layout manager, this fills `spelling`, which
// clearSpellingMarksInStorage needs afterwards.
void clearSpellingMarksInRendering(const AttributeRuns& runs, const std::shared_ptr<LayoutBridge>& layoutBridge,
                                   std::vector<Range>& spelling) {
  // Runs asking for no spelling marks clear them over their whole range.
  for (const AttributeRun& run : runs) {
    if (isZeroSpellingState(run.attributes)) spelling.push_back(run.range);
  }
  // The ranges are gathered before this return, so the storage is still cleared when there is no
  // layout bridge.
  if (!layoutBridge) return;
  if (platform::LayoutManager* manager = layoutBridge->textLayoutManager()) {
    for (const Range& range : spelling) {
      // A range that the bridge can't convert is skipped here but stays in `spelling` for the
      // storage.
      if (const auto converted = layoutBridge->textRange(range))
        manager->removeRenderingAttribute(AttrKey::spellingState, *converted);
    }
  }
}

void clearSpellingMarksInStorage(const std::vector<Range>& spelling, platform::TextStorage& storage) {
  for (const Range& range : spelling) {
    // Both ends are held within the storage: at a length of 100, a range from 90 to 120 becomes 90
    // to 100, and one that starts at 100 or later comes out empty and is skipped.
    const qsizetype start = std::clamp<qsizetype>(range.location, 0, storage.length());
    const qsizetype end = std::clamp<qsizetype>(range.end(), start, storage.length());
    if (end <= start) continue;
    // Collected first: writing while the runs are enumerated would invalidate them.
    std::vector<std::pair<std::optional<QVariant>, Range>> pieces;
    storage.enumerateAttribute(AttrKey::spellingState, Range(start, end - start), {},
                               [&](const QVariant* value, Range piece, bool&) {
                                 // The value is copied because the pointer is only handed in for
                                 // this call, while the piece is used after the enumeration. A
                                 // piece without the attribute is kept too, as an empty optional.
                                 pieces.emplace_back(value ? std::optional<QVariant>(*value) : std::nullopt, piece);
                               });
    for (const auto& [value, piece] : pieces) resetSpellingState(value ? &*value : nullptr, piece, storage);
  }
}

// Returns ranges only when tablesOnly is set: those of the runs carrying a scrollable block's
// source ID. In other cases, and for an empty scope, the result is empty.
std::vector<Range> restyleRanges(platform::TextView& textView, const std::shared_ptr<LayoutBridge>& layoutBridge,
                                 const std::vector<Range>& ranges, const QFont& font,
                                 const platform::ParagraphStyle& paragraphStyle, qsizetype caret,
                                 std::optional<Range> selection, const QSet<qsizetype>& activeTokenIndices,
                                 const std::function<std::optional<QString>(Range)>& wikiLinkIDProvider,
                                 const MarkdownTokens* tokens, const MarkdownStyler::ClassifiedStyleTokens* classified,
                                 const BlockList* blocks, const MarkdownEditorConfiguration& configuration,
                                 const std::optional<QString>& text, bool tablesOnly) {
  const std::vector<Range> scope = uniqueRanges(ranges);
  const platform::AttributeDict base = baseAttributes(font, paragraphStyle, configuration.theme);
  // Set before the empty scope is handled, so newly typed text picks up the current font and theme
  // even when nothing is restyled.
  textView.setTypingAttributes(base);
  if (scope.empty()) {
    textView.setNeedsDisplay(textView.visibleRect());
    return {};
  }

  // Text passed by the caller takes the place of the view's string. The runs computed from it are
  // applied to the view's storage, so the two must agree.
  const QString string = text ? *text : textView.string();
  const AttributeRuns runs = stylingRuns(string, scope, font, caret, selection, activeTokenIndices, wikiLinkIDProvider,
                                         layoutBridge, tokens, classified, blocks, configuration, tablesOnly);

  std::vector<Range> spelling;
  // Must come before the storage is cleared, since it collects the ranges used there.
  clearSpellingMarksInRendering(runs, layoutBridge, spelling);
  platform::TextStorage& storage = textView.textStorage();
  // Clearing the marks and applying the runs share one editing session, so the storage handles
  // them as a single edit.
  storage.beginEditing();
  // The marks are cleared before the runs go in, so the diff compares against storage that has
  // already been reset.
  clearSpellingMarksInStorage(spelling, storage);
  applyRunsByDiff(runs, scope, base, &storage, 32);
  // The attributes that changed redraw their paragraphs.
  storage.endEditing();

  std::vector<Range> result;
  if (tablesOnly) {
    for (const AttributeRun& run : runs) {
      if (attr::scrollableBlockSourceIDIn(run.attributes)) result.push_back(run.range);
    }
  }
  return result;
}

}  // namespace nv
