// SPDX-License-Identifier: GPL-3.0-or-later
// The wiki link or image embed at the caret, which image embed shows its
// source, and the rectangle the host's completion preview is anchored to.
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/styling/LayoutBridge.h"
#include "MarkdownEngine/syntax/tokens/TokenQueries.h"
#include "MarkdownEngine/view/NativeTextView.h"

namespace nv {

using platform::Range;

namespace {

// The first wiki link with the caret between its "[[" and "]]"; none when that one lies in code.
std::optional<MarkdownToken> inlineWikiLinkAt(qsizetype caret, const TokenList& wikiLinks,
                                              const ChunkedTokenList& code) {
  for (const MarkdownToken& token : wikiLinks) {
    // The caret must stand past both opening brackets and not past the start of the closing pair.
    // For a token from 10 to 19, carets 12 to 17 count, and a caret between the two characters of
    // a bracket pair does not.
    if (token.range.location + 2 <= caret && caret <= token.range.end() - 2) {
      if (code.meets(token.range)) return std::nullopt;
      return token;
    }
  }
  return std::nullopt;
}

}  // namespace

// The span runs from the start of the first marker to the end of the last one, so it relies on the
// markers being stored in text order. A token without markers falls back to its whole range.
Range NativeTextViewCoordinator::tokenSpan(const MarkdownToken& token) {
  if (token.markerRanges.empty()) return token.range;
  return Range::fromBounds(token.markerRanges.front().location, token.markerRanges.back().end());
}

std::optional<std::pair<MarkdownToken, qsizetype>> NativeTextViewCoordinator::imageEmbedToken(
    qsizetype caret, const ParsedDocument& parsed, QStringView text) {
  const qsizetype length = text.size();
  for (const MarkdownToken& token : parsed.imageEmbedTokens) {
    // The end is tighter than the start here: for an embed from 5 to 12, carets 5 to 11 count,
    // while 12, right after the last character, needs the paragraph test below.
    bool qualifies = token.range.location <= caret && caret <= token.range.end() - 1;
    if (!qualifies) {
      // Alone in its paragraph: the whole paragraph (its line break excluded) counts.
      if (const std::optional<Range> paragraph = standaloneParagraphRange(token, text)) {
        qualifies = paragraph->location <= caret && caret < paragraph->end();
        // A caret at the very end of the text equals the paragraph's end and fails the test above.
        // It still counts when no line break closes the text: with "![[a]]" alone and the caret at
        // 6, the last character is "]", so the embed qualifies.
        if (!qualifies && paragraph->end() == length && caret == length && length > 0) {
          const QChar last = text[length - 1];
          qualifies = last != u'\n' && last != u'\r';
        }
      }
    }
    if (!qualifies) continue;
    qsizetype index = 0;
    // The two lists run in parallel: entry i of the indices numbers entry i of the embed tokens.
    // The loop stops at the shorter one and matches by start location.
    for (qsizetype i = 0; i < parsed.imageEmbedTokens.size() && i < qsizetype(parsed.indices.imageEmbed.size()); ++i) {
      if (parsed.imageEmbedTokens[i].range.location == token.range.location) {
        index = parsed.indices.imageEmbed[i];
        break;
      }
    }
    return std::pair(token, index);
  }
  return std::nullopt;
}

std::optional<NativeTextViewCoordinator::InlineTokenContext> NativeTextViewCoordinator::inlineTokenContext(
    qsizetype caret, const ParsedDocument& parsed, const ChunkedTokenList& codeTokens, QStringView text) {
  // An embed that meets code does not end the search; the wiki link test still runs after it.
  if (const auto embed = imageEmbedToken(caret, parsed, text); embed && !codeTokens.meets(embed->first.range))
    return InlineTokenContext{InlineTokenContext::Kind::imageEmbed, embed->first};
  if (const std::optional<MarkdownToken> link = inlineWikiLinkAt(caret, parsed.wikiLinkTokens, codeTokens))
    return InlineTokenContext{InlineTokenContext::Kind::wikiLink, *link};
  return std::nullopt;
}

void NativeTextViewCoordinator::updateActiveImageEmbed(const ParsedDocument& parsed, QStringView text,
                                                       qsizetype caret) {
  const std::optional<std::pair<MarkdownToken, qsizetype>> found = imageEmbedToken(caret, parsed, text);
  // The indices of the document's embeds are taken out before the found one goes in, so an embed
  // the caret has left loses its active state, while indices of other token kinds stay.
  for (const qsizetype index : parsed.indices.imageEmbed) activeTokenIndices.remove(index);
  if (found) activeTokenIndices.insert(found->second);
}

std::optional<QRectF> NativeTextViewCoordinator::inlinePreviewAnchorRect(platform::TextView& view) {
  const QString text = view.string();
  const std::shared_ptr<const ParsedDocument> parsed = parseDocument(text);
  const Range selection = view.selectedRange();
  // With text selected, the start of the selection serves as the caret.
  const qsizetype caret = selection.location;
  std::optional<MarkdownToken> target;
  if (const std::optional<InlineTokenContext> context = inlineTokenContext(caret, *parsed, parsed->codeTokens, text))
    target = context->token;
  const QPointF origin = view.textContainerOrigin();
  if (target && layoutBridge) {
    const Range span = tokenSpan(*target);
    // The layout's rectangle is relative to the text container, so the container's origin has to
    // be added, here and in the fallback to the selection's own rectangle.
    if (!span.isNotFound()) return layoutBridge->boundingRect(span).translated(origin);
  }
  if (selection.isNotFound() || !layoutBridge) return std::nullopt;
  return layoutBridge->boundingRect(selection).translated(origin);
}

void NativeTextViewCoordinator::performInlinePreviewRefresh(quint64 ticket, NativeTextView* view, quint64 generation) {
  const auto viewIsCurrent = [&] {
    return view && view == textView() && view->delegate() == this && linkBindingGeneration == generation;
  };
  const auto isTyping = [&] {
    return ((isWikiLinkActive.get && isWikiLinkActive()) || isImageEmbedActive) && !configuration_.rawSourceMode;
  };
  if (pendingInlinePreviewRefreshTicket == ticket && viewIsCurrent() && isTyping() && onCaretRectChange) {
    // Computing the rectangle lays out text, which may run work that changes any of this.
    const std::optional<QRectF> rect = inlinePreviewAnchorRect(*view);
    // Hence the full set of conditions is tested again before the host is told.
    if (rect && pendingInlinePreviewRefreshTicket == ticket && viewIsCurrent() && isTyping() && onCaretRectChange) {
      // The ticket is cleared before the callback runs, so a new ticket set during the callback is
      // not wiped by this reset.
      pendingInlinePreviewRefreshTicket.reset();
      onCaretRectChange(*rect);
    }
  }
  // A ticket that could not be reported is dropped as well; a different, newer one stays pending.
  if (pendingInlinePreviewRefreshTicket == ticket) pendingInlinePreviewRefreshTicket.reset();
}

}  // namespace nv
