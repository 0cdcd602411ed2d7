// SPDX-License-Identifier: GPL-3.0-or-later
// Width changes: tables drawn as pictures and images standing alone in
// their paragraphs are the only content laid out to the text container's
// width, so a new width restyles those paragraphs and nothing else.
#include <QPointer>
#include <algorithm>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/text/TextUtil.h"

namespace nv {

using platform::Range;

namespace {

// Whitespace and line breaks; a surrogate half never counts as either.
bool widthChangeIsBlank(QChar unit) { return !unit.isSurrogate() && unit.isSpace(); }

}  // namespace

// Gives the token's paragraph when only blanks share it, else nothing. For two spaces, "![[a]]"
// and a line break, the token is 2 to 8 and the result 0 to 9, since the paragraph's own break
// counts as blank.
std::optional<Range> NativeTextViewCoordinator::standAloneParagraph(QStringView text, Range token) {
  // A token reaching past the text must be turned away before the loops index into it.
  if (token.isNotFound() || token.end() > text.size()) return std::nullopt;
  const Range paragraph = platform::textutil::paragraphRange(text, token);
  for (qsizetype i = paragraph.location; i < token.location; ++i)
    if (!widthChangeIsBlank(text[i])) return std::nullopt;
  for (qsizetype i = token.end(); i < paragraph.end(); ++i)
    if (!widthChangeIsBlank(text[i])) return std::nullopt;
  return paragraph;
}

// Returns the ranges the restyle reports, or an empty list when nothing was restyled.
QList<Range> NativeTextViewCoordinator::restyleTablesForWidthChange(NativeTextView& view) {
  const QString string = view.string();
  const std::shared_ptr<const ParsedDocument> parsed = parseDocument(string);
  // Resizing asks again and again while the text stays the same, so the paragraphs are kept until
  // the parsed version changes. An empty result is kept as well.
  if (!tableParagraphMemo || tableParagraphMemo->version != parsed->version) {
    QList<Range> paragraphs;
    for (const auto& [index, token] : parsed->classified.table) {
      if (const std::optional<Range> paragraph = standAloneParagraph(string, token.range))
        paragraphs.append(*paragraph);
    }
    tableParagraphMemo = TableParagraphMemo{parsed->version, paragraphs};
  }

  // A paragraph wholly waiting for deferred styling is left to it.
  std::vector<Range> targets;
  for (const Range& paragraph : tableParagraphMemo->ranges) {
    qsizetype waiting = 0;
    // The overlaps are added up because several deferred ranges can share a paragraph. With a
    // paragraph of 0 to 40, a deferred range of 30 to 100 covers 10 of 40 and it is restyled; one
    // of 0 to 100 covers all 40 and it is skipped.
    for (const Range& deferred : deferredStyle.ranges) waiting += paragraph.intersection(deferred).length;
    if (paragraph.length > 0 && waiting < paragraph.length) targets.push_back(paragraph);
  }
  if (targets.empty()) return {};

  const Range selection = view.selectedRange();
  // The restyle has to know which tokens the selection makes active, so these are brought up to
  // date before it runs.
  const std::set<qsizetype>& active = memoizedActiveTokenIndices(*parsed, selection, string, !view.isEditable());
  activeTokenIndices = QSet<qsizetype>(active.cbegin(), active.cend());
  // In raw source mode the active tokens are still refreshed, but no styling follows.
  if (configuration_.rawSourceMode) return {};

  // Runs the table pass alone; with an empty scope it only redisplays.
  const std::vector<Range> anchors = restyleIncrementally(view, targets, &parsed->tokens, &parsed->classified,
                                                          &parsed->blocks, string, /*tablesOnly=*/true);
  view.refreshViewportLayout();
  if (platform::ScrollView* scrollView = view.enclosingScrollView()) view.applyOverscroll(scrollView);
  return QList<Range>(anchors.cbegin(), anchors.cend());
}

// False means the restyle could not run now; true means it ran or there was nothing to do. The
// caller can tell the two apart only by this.
bool NativeTextViewCoordinator::restyleImageParagraphsForWidthChange(NativeTextView& view) {
  // Restyling now would touch text that a rebuild, a rewrite or a composition is still working on.
  if (configuration_.rawSourceMode || isRebuildingDocument() || isWritingToolsActive() || view.hasMarkedText() ||
      view.isUpdatingComposition || view.isWritingToolsActive())
    return false;

  const QString string = view.string();
  const std::shared_ptr<const ParsedDocument> parsed = parseDocument(string);
  std::vector<Range> paragraphs;
  // Embeds and image links come from separate lists, so the paragraphs gathered here are not yet
  // in text order.
  for (const std::vector<IndexedToken>* images : {&parsed->classified.imageEmbed, &parsed->classified.imageLink}) {
    for (const auto& [index, token] : *images) {
      const std::optional<Range> paragraph = standAloneParagraph(string, token.range);
      if (!paragraph) continue;
      // Any overlap with deferred styling leaves the whole paragraph to it.
      const bool deferred = std::any_of(deferredStyle.ranges.cbegin(), deferredStyle.ranges.cend(),
                                        [&](const Range& range) { return paragraph->intersection(range).length > 0; });
      if (!deferred) paragraphs.push_back(*paragraph);
    }
  }
  // Equal paragraphs must stand side by side, because std::unique drops only neighbouring repeats.
  std::sort(paragraphs.begin(), paragraphs.end(), [](const Range& a, const Range& b) {
    return std::pair(a.location, a.length) < std::pair(b.location, b.length);
  });
  paragraphs.erase(std::unique(paragraphs.begin(), paragraphs.end()), paragraphs.end());
  if (paragraphs.empty()) return true;

  const Range selection = view.selectedRange();
  const std::set<qsizetype>& active = memoizedActiveTokenIndices(*parsed, selection, string, !view.isEditable());
  activeTokenIndices = QSet<qsizetype>(active.cbegin(), active.cend());
  if (configuration_.rawSourceMode) return true;

  // Unlike the table path, this asks for more than the table pass, since images are styled outside
  // it.
  restyleIncrementally(view, paragraphs, &parsed->tokens, &parsed->classified, &parsed->blocks, string,
                       /*tablesOnly=*/false);
  view.refreshViewportLayout();
  if (platform::ScrollView* scrollView = view.enclosingScrollView()) view.applyOverscroll(scrollView);
  refreshWideTableOverlaysAfterStyling(view);
  return true;
}

// Styling that runs ahead of layout puts the overlays off to the next turn, when the layout can
// have caught up. The view may be gone by then, hence the weak pointer.
void NativeTextViewCoordinator::refreshWideTableOverlaysAfterStyling(NativeTextView& view) {
  if (!isStylingBeforeLayout) {
    view.synchronizeWideTableOverlays();
    return;
  }
  platform::Scheduler::instance().performNextTurn(platform::RunMode::common, [weak = QPointer<NativeTextView>(&view)] {
    if (weak) weak->synchronizeWideTableOverlays();
  });
}

QList<Range> NativeTextViewCoordinator::rerenderTablesForWidth() {
  NativeTextView* view = textView();
  return view ? restyleTablesForWidthChange(*view) : QList<Range>();
}

bool NativeTextViewCoordinator::restyleForWidthChange() {
  NativeTextView* view = textView();
  // Without a view there is nothing to restyle, which counts as done.
  return view ? restyleImageParagraphsForWidthChange(*view) : true;
}

}  // namespace nv
