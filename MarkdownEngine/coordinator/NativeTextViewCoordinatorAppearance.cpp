// SPDX-License-Identifier: GPL-3.0-or-later
// The code highlighter's two notifications: an appearance change restyles
// the whole text for the view's appearance from a fresh tokenisation; a
// finished highlight restyles the code blocks holding the highlighted code,
// or, announced without code, every code block already styled.
#include <QPointer>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/services/EditorServices.h"
#include "MarkdownEngine/styling/BaseStyle.h"
#include "MarkdownEngine/styling/FencedCodeParts.h"
#include "MarkdownEngine/styling/RestyleRanges.h"
#include "MarkdownEngine/syntax/blocks/BlockParser.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/runtime/Scheduler.h"

namespace nv {

using platform::Notification;
using platform::Range;

void NativeTextViewCoordinator::handleAppearanceChange(const Notification& notification) {
  NativeTextView* view = textView();
  if (!view) return;
  const auto* namedView = qobject_cast<const platform::TextView*>(notification.object);
  if (namedView && namedView != view) return;
  const QString name = view->effectiveAppearanceName();
  if (namedView && (!styledAppearance || *styledAppearance == name)) return;
  styledAppearance = name;
  const QString text = view->string();
  const Range whole(0, text.size());
  if (configuration_.rawSourceMode) return;
  recordRestyleRequest({{whole}, std::nullopt});
  subtractFromDeferredStyle({whole});

  const auto [font, paragraphStyle] = baseParagraphStyle(fontName, fontSize, configuration_);
  const bool editable = view->isEditable();
  const Range selection = view->selectedRange();
  view->setTypingAttributes(baseAttributes(font, paragraphStyle, configuration_.theme));
  if (text.isEmpty()) {
    view->setNeedsDisplay(view->visibleRect());
  } else {
    // Afresh: neither the parse cache nor its classified lists.
    const MarkdownTokens tokens = MarkdownTokenizer::tokens(text, cachedExtensionRegistry);
    const BlockList blocks(BlockParser::parse(text, cachedExtensionRegistry));
    restyleRanges(*view, layoutBridge, {whole}, font, paragraphStyle, editable ? selection.location : -1,
                  editable ? std::optional<Range>(selection) : std::nullopt, activeTokenIndices, wikiLinkIDProvider(),
                  &tokens, nullptr, &blocks, configuration_, text);
    view->setNeedsDisplay(view->visibleRect());
    view->refreshViewportLayout();
    if (platform::ScrollView* scrollView = view->enclosingScrollView()) view->applyOverscroll(scrollView);
  }
  refreshWideTableOverlaysAfterStyling(*view);
}

void NativeTextViewCoordinator::handleHighlightUpdate(const Notification& notification) {
  NativeTextView* view = textView();
  if (!view || !notification.object) return;
  const auto* highlighter = dynamic_cast<const QObject*>(configuration_.services.syntaxHighlighter.get());
  if (!highlighter || highlighter != notification.object) return;
  const QVariant code = notification.userInfo.value(QStringLiteral("code"));
  const bool everyBlock = !notification.userInfo.contains(QStringLiteral("code"));
  if (!everyBlock && code.typeId() != QMetaType::QString) return;
  const QString updated = code.toString();
  const QString text = view->string();
  const std::shared_ptr<const ParsedDocument> parsed = parseDocument(text);
  QList<Range> blocks;
  // The code blocks alone, by their ranges: a long note has hundreds of
  // thousands of tokens and thousands of code blocks.
  const ChunkedTokenList& codeBlocks = parsed->codeBlockTokensWithIndices;
  for (qsizetype b = 0; b < codeBlocks.size(); ++b) {
    const Range range = codeBlocks.rangeAt(b);
    if (everyBlock) {
      // Deferred text is highlighted when it is styled.
      qsizetype deferred = 0;
      for (const Range& part : deferredStyle.intersections(range)) deferred += part.length;
      if (deferred < range.length) blocks.append(range);
      continue;
    }
    if (range.length < updated.size()) continue;
    const Range body = fencedCodeParts(range, text).body;
    if (body.length == updated.size() && QStringView(text).mid(body.location, body.length) == updated)
      blocks.append(range);
  }
  if (!blocks.isEmpty()) restyleDocument(blocks, std::nullopt);
}

}  // namespace nv
