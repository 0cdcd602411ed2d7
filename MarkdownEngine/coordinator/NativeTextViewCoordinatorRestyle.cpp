// SPDX-License-Identifier: GPL-3.0-or-later
// Full and incremental restyles: both run the styling passes of the range
// restyle over the shared parse and write only changed attribute values,
// in one editing batch.
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/styling/BaseStyle.h"
#include "MarkdownEngine/styling/RestyleRanges.h"
#include "MarkdownEngine/styling/RestyleScope.h"
#include "MarkdownEngine/view/NativeTextView.h"

namespace nv {

using platform::Range;

// The returned function holds the coordinator through a QPointer, so a copy that outlives it
// answers nullopt instead of reading freed memory. An entry stored without an identifier answers
// nullopt too, just like a missing one.
std::function<std::optional<QString>(Range)> NativeTextViewCoordinator::wikiLinkIDProvider() {
  return [coordinator = QPointer<NativeTextViewCoordinator>(this)](Range range) -> std::optional<QString> {
    if (!coordinator) return std::nullopt;
    const auto entry = coordinator->wikiLinkMetadata.constFind(WikiLinkService::RangeKey(range));
    if (entry == coordinator->wikiLinkMetadata.cend()) return std::nullopt;
    return entry->id;
  };
}

// Cuts the ranges about to be styled out of those still waiting in deferredStyle. A waiting range
// 10–50 cut by 20–30 leaves 10–20 and 30–50, while a cut of 5–60 leaves nothing of it. Each cut
// works on what the cuts before it left, so overlapping or repeated ones do no harm.
void NativeTextViewCoordinator::subtractFromDeferredStyle(const std::vector<Range>& styled) {
  if (deferredStyle.isEmpty()) return;
  QList<Range> remaining = deferredStyle.ranges;
  for (const Range& cut : styled) {
    if (cut.isNotFound() || cut.length <= 0) continue;
    QList<Range> next;
    for (const Range& range : remaining) {
      if (!range.intersects(cut)) {
        next.append(range);
        continue;
      }
      if (range.location < cut.location) next.append(Range::fromBounds(range.location, cut.location));
      if (range.end() > cut.end()) next.append(Range::fromBounds(cut.end(), range.end()));
    }
    remaining = std::move(next);
  }
  deferredStyle.ranges = std::move(remaining);
}

// Without a view the request is still recorded and the empty text parsed, but nothing is styled.
// In raw source mode the active tokens are still brought up to date before the method stops, so
// activeTokenIndices matches the selection there as well.
void NativeTextViewCoordinator::restyleDocument(const QList<Range>& dirtyRanges, std::optional<Range> editedRange) {
  recordRestyleRequest({dirtyRanges, editedRange});
  NativeTextView* view = textView();
  const QString string = view ? view->string() : QString();
  const std::shared_ptr<const ParsedDocument> parsed = parseDocument(string);
  if (!view) return;

  std::vector<Range> ranges(dirtyRanges.cbegin(), dirtyRanges.cend());
  if (editedRange) {
    for (const Range& table : tableParagraphs(*editedRange, *parsed, string)) ranges.push_back(table);
  }
  const Range selection = view->selectedRange();
  const bool editable = view->isEditable();
  const std::set<qsizetype>& active = memoizedActiveTokenIndices(*parsed, selection, string, !editable);
  activeTokenIndices = QSet<qsizetype>(active.cbegin(), active.cend());
  if (configuration_.rawSourceMode) return;

  subtractFromDeferredStyle(ranges);
  const auto [font, paragraphStyle] = baseParagraphStyle(fontName, fontSize, configuration_);
  // Decides whether layout and overscroll are refreshed below. An empty list does not end the
  // method early, because restyleRanges still has the typing attributes to write.
  const bool styled = !uniqueRanges(ranges).empty();
  // Writes the typing attributes and, with nothing to style, only redisplays.
  restyleRanges(*view, layoutBridge, ranges, font, paragraphStyle, editable ? selection.location : -1,
                editable ? std::optional<Range>(selection) : std::nullopt, activeTokenIndices, wikiLinkIDProvider(),
                &parsed->tokens, &parsed->classified, &parsed->blocks, configuration_, string);
  if (styled) {
    view->refreshViewportLayout();
    if (platform::ScrollView* scrollView = view->enclosingScrollView()) view->applyOverscroll(scrollView);
  }
  view->refreshWideTableOverlays();
}

// Unlike restyleDocument, this neither parses nor works out the active tokens: the caller passes
// in the parse and must have set activeTokenIndices for the present selection first. It also
// leaves layout and overscroll alone. The result is what restyleRanges returns, or an empty list
// in raw source mode, where deferredStyle stays as it was because nothing gets styled.
std::vector<Range> NativeTextViewCoordinator::restyleIncrementally(
    platform::TextView& view, const std::vector<Range>& ranges, const MarkdownTokens* tokens,
    const MarkdownStyler::ClassifiedStyleTokens* classified, const BlockList* blocks,
    const std::optional<QString>& text, bool tablesOnly) {
  if (configuration_.rawSourceMode) return {};
  subtractFromDeferredStyle(ranges);
  const auto [font, paragraphStyle] = baseParagraphStyle(fontName, fontSize, configuration_);
  // A view that cannot be edited passes -1 and nullopt instead of its caret and selection.
  const bool editable = view.isEditable();
  const Range selection = view.selectedRange();
  return restyleRanges(view, layoutBridge, ranges, font, paragraphStyle, editable ? selection.location : -1,
                       editable ? std::optional<Range>(selection) : std::nullopt, activeTokenIndices,
                       wikiLinkIDProvider(), tokens, classified, blocks, configuration_, text, tablesOnly);
}

}  // namespace nv
