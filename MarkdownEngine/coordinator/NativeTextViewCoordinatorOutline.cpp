// SPDX-License-Identifier: GPL-3.0-or-later
// The outline and heading folds of the coordinator: the outline report
// (0.3 s after typing), the current heading under the top of the visible
// text (at most every 0.1 s while scrolling live), revealing a heading and
// the fold operations of the commands and of the in-text fold buttons.
#include <QPointer>
#include <algorithm>
#include <chrono>
#include <set>

#include "MarkdownEngine/commands/OutlineTracker.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/view/ClampedScrollView.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/NativeTextViewContainer.h"
#include "MarkdownEngine/view/ViewportLayout.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/text/TextStorage.h"
#include "Platform/text/TextUtil.h"
#include "Platform/view/ScrollView.h"

namespace nv {

using platform::Range;

namespace {

const QString& outlineReportKey() {
  static const QString key = QStringLiteral("reportOutline");
  return key;
}

const QString& currentHeadingKey() {
  static const QString key = QStringLiteral("reportCurrentHeading");
  return key;
}

// The probe below the top of the visible text that picks the current heading.
constexpr qreal currentHeadingProbe = 24;

// Seconds of the monotonic clock, or of the coordinator's replacement for it.
double outlineMediaTime(const std::function<double()>& clock) {
  return clock ? clock() : std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The index of the last entry whose line starts at or before `offset`, if any.
std::optional<int> outlineEntryAtOrBefore(const QList<OutlineEntry>& entries, qsizetype offset) {
  // Needs the entries sorted by line start. With starts 0, 40 and 90, offset 40 gives index 1 and
  // offset 89 gives it too. An offset before the first heading gives nothing.
  const auto after = std::upper_bound(entries.begin(), entries.end(), offset,
                                      [](qsizetype o, const OutlineEntry& entry) { return o < entry.lineStart; });
  if (after == entries.begin()) return std::nullopt;
  return int(after - entries.begin()) - 1;
}

}  // namespace

// Works out what each heading can fold: from the end of its line to the next heading of the same
// or a lower level number, or to the end of the text. For levels 1, 2, 2, 1 the first body ends at
// the fourth heading, the second at the third, the third at the fourth, and the last runs to the
// end.
std::vector<NativeTextViewCoordinator::HeadingSection> NativeTextViewCoordinator::headingSections(
    const QList<OutlineEntry>& entries, QStringView text) {
  std::vector<HeadingSection> sections;
  sections.reserve(size_t(entries.size()));
  for (const OutlineEntry& entry : entries) {
    // The clamp keeps a line start beyond the text from reaching the paragraph search.
    const Range line =
        platform::textutil::paragraphRange(text, Range(std::clamp<qsizetype>(entry.lineStart, 0, text.size()), 0));
    sections.push_back(HeadingSection{HeadingFold{line.location, Range::fromBounds(line.end(), text.size())}, false});
  }
  // Holds the headings whose end is not known yet, with level numbers rising from bottom to top.
  // Each heading is pushed once and popped at most once, so one pass is enough however deeply they
  // nest.
  std::vector<size_t> open;
  for (size_t i = 0; i < sections.size(); ++i) {
    while (!open.empty() && entries[qsizetype(open.back())].level >= entries[qsizetype(i)].level) {
      Range& body = sections[open.back()].fold.body;
      body = Range::fromBounds(body.location, sections[i].fold.heading);
      open.pop_back();
    }
    open.push_back(i);
  }
  for (HeadingSection& section : sections) {
    // A heading followed at once by its equal has an empty body. It is marked rather than removed,
    // because callers use an outline index directly as an index into this list.
    section.isEmpty = section.fold.body.length <= 0;
    if (section.isEmpty) section.fold.body.length = 0;
  }
  return sections;
}

// Parses the present text and replaces the stored entries. The length and generation stored with
// them let revealHeading see later whether they still fit the text.
void NativeTextViewCoordinator::refreshOutlineEntries(NativeTextView& view) {
  const QString& text = view.textStorage().string();
  const std::shared_ptr<const ParsedDocument> parsed = parseDocument(text);
  if (!outlineTracker) outlineTracker = std::make_shared<OutlineTracker>();
  outlineEntries = outlineTracker->update(parsed->tokens, text);
  outlineLength = text.size();
  outlineParseGeneration = parseGeneration;
}

void NativeTextViewCoordinator::scheduleOutlineReport(bool immediately) {
  // The report is also needed without callbacks when fold controls are shown, since it builds the
  // sections those controls use.
  if (!onOutlineChange && !onCurrentHeadingChange && !configuration_.showsHeadingFoldControls) return;
  // An immediate report still goes through the scheduler under the same key, with a delay of 0,
  // rather than being run from here.
  platform::Scheduler::instance().performAfter(this, outlineReportKey(), immediately ? 0 : 0.3,
                                               platform::RunMode::defaultOnly, [this] { reportOutline(); });
}

void NativeTextViewCoordinator::headingFoldsDidChange() { scheduleOutlineReport(true); }

// Gives the foldable sections only for the revision they were built from, and null for another.
// The pointer leads to the coordinator's own list, which the next reportOutline clears, so callers
// must not keep it.
const HeadingFoldList* NativeTextViewCoordinator::headingControlSections(int revision) const {
  if (!headingControlGeneration || *headingControlGeneration != quint64(revision)) return nullptr;
  return &headingSectionsForControls;
}

bool NativeTextViewCoordinator::toggleHeadingFoldButton(qsizetype line, NativeTextView& view) {
  return toggleHeadingFold(line, view);
}

// Brings everything that depends on the headings up to date in order: the entries, the sections
// for the fold controls, the active folds, and then the reports to the host. Each step uses the
// result of the one before.
void NativeTextViewCoordinator::reportOutline() {
  NativeTextView* view = textView_;
  if (!view) return;
  refreshOutlineEntries(*view);
  const QString& text = view->textStorage().string();
  // Folds are matched by the offset of their heading, since their bodies may have changed with the
  // text.
  std::set<qsizetype> requested;
  for (const HeadingFold& fold : view->headingFolds.sections) requested.insert(fold.heading);
  headingSectionsForControls.clear();
  // In raw source mode the list stays empty, so the step below finds nothing to keep and opens all
  // folds. With the controls hidden the sections are still needed as long as some fold is active.
  if (!configuration_.rawSourceMode && (configuration_.showsHeadingFoldControls || !requested.empty())) {
    for (const HeadingSection& section : headingSections(outlineEntries, text)) {
      if (!section.isEmpty) headingSectionsForControls.push_back(section.fold);
    }
  }
  // Stamps the list with the revision it belongs to. The fold buttons and toggleHeadingFold refuse
  // to use it once the view has moved on.
  headingControlGeneration = quint64(view->headingSourceRevision);
  if (!view->headingFolds.sections.empty()) {
    // A fold lives on while its heading still opens a non-empty section, with that section's body.
    HeadingFoldList kept;
    for (const HeadingFold& section : headingSectionsForControls) {
      if (requested.count(section.heading)) kept.push_back(section);
    }
    view->applyHeadingFolds(kept);
  }
  view->scheduleHeadingFoldButtonsUpdate();
  if (onOutlineChange) {
    QList<MarkdownOutlineItem> items;
    items.reserve(outlineEntries.size());
    for (qsizetype i = 0; i < outlineEntries.size(); ++i)
      items.append(MarkdownOutlineItem{int(i), outlineEntries[i].level, outlineEntries[i].title});
    if (!lastReportedOutline || *lastReportedOutline != items) {
      // Stored before the host is called, so a report set off from within the callback already
      // compares with the new outline. toggleHeadingFold also takes it as what the host last saw.
      lastReportedOutline = items;
      onOutlineChange(items);
    }
  }
  reportCurrentHeading();
}

void NativeTextViewCoordinator::reportCurrentHeading() {
  if (!onCurrentHeadingChange) return;
  // The time is noted even if the heading turns out to be the same, because it limits how often
  // the lookup runs and not just how often the host is called.
  lastCurrentHeadingReportTime = outlineMediaTime(mediaClock);
  NativeTextView* view = textView_;
  std::optional<int> current;
  if (view && !outlineEntries.isEmpty()) {
    const platform::ScrollView* scrollView = view->enclosingScrollView();
    // The probe is moved down by the top inset, which covers part of the text: with an inset of 50
    // it lies 74 below the top.
    const qreal probe = currentHeadingProbe + (scrollView ? scrollView->contentInsets().top : 0);
    if (const auto offset = view->viewportLayout().paragraphStartAtVisibleOffset(probe))
      current = outlineEntryAtOrBefore(outlineEntries, *offset);
  }
  // The extra flag tells "nothing reported yet" from "reported that there is no heading". Without
  // it the first report would be lost when no heading is current.
  if (hasReportedCurrentHeading && lastReportedCurrentHeading == current) return;
  hasReportedCurrentHeading = true;
  lastReportedCurrentHeading = current;
  onCurrentHeadingChange(current);
}

// Allows one pending report at a time; further requests are dropped, and the pending one reads the
// position when it runs.
void NativeTextViewCoordinator::scheduleCurrentHeadingReport() {
  if (!onCurrentHeadingChange || isCurrentHeadingReportScheduled) return;
  isCurrentHeadingReportScheduled = true;
  double delay = 0;
  NativeTextView* view = textView_;
  if (view && view->viewportLayout().isLiveScrolling) {
    const double now = mediaClock
                           ? mediaClock()
                           : std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    // With the last report at 10.00 and the time now 10.04, the next one waits 0.06 s. If 0.1 s or
    // more has passed, the result is not positive and the report runs on the next turn.
    delay = lastCurrentHeadingReportTime + 0.1 - now;
  }
  // performNextTurn is not told which object the work belongs to, so the work itself has to check
  // that the coordinator still exists.
  auto work = [self = QPointer<NativeTextViewCoordinator>(this)] {
    if (!self) return;
    // Cleared before the report, so that scrolling set off by the host's callback can schedule
    // another one.
    self->isCurrentHeadingReportScheduled = false;
    self->reportCurrentHeading();
  };
  if (delay <= 0)
    platform::Scheduler::instance().performNextTurn(platform::RunMode::common, std::move(work));
  else
    platform::Scheduler::instance().performAfter(this, currentHeadingKey(), delay, platform::RunMode::common,
                                                 std::move(work));
}

// Opens the folds that hide the heading, puts the caret on it and scrolls it to the top of the
// visible text. A missing view or scroll view, or an index outside the outline, does nothing.
void NativeTextViewCoordinator::revealHeading(int index, bool focusEditor) {
  NativeTextView* view = textView_;
  if (!view) return;
  platform::ScrollView* scrollView = view->enclosingScrollView();
  if (!scrollView) return;
  // Stored entries are reused only while they describe this very text.
  const bool current = outlineLength == view->textStorage().length() && outlineParseGeneration == parseGeneration;
  // An index past the stored entries also leads to a refresh before it is rejected, as the entries
  // may be out of date.
  if (!current || index >= outlineEntries.size()) refreshOutlineEntries(*view);
  if (index < 0 || index >= outlineEntries.size()) return;
  const OutlineEntry entry = outlineEntries[index];
  if (!view->headingFolds.sections.empty()) {
    HeadingFoldList kept;
    for (const HeadingFold& fold : view->headingFolds.sections) {
      // Only folds whose body holds the heading are opened. Its own fold stays, since a body
      // starts after the heading's line.
      if (!fold.body.contains(entry.lineStart)) kept.push_back(fold);
    }
    view->applyHeadingFolds(kept);
  }
  if (focusEditor) view->setFocus(Qt::OtherFocusReason);
  view->setSelectedRange(Range(entry.contentStart, 0));
  ViewportLayout& layout = view->viewportLayout();
  layout.invalidateLayout(entry.lineStart);
  const std::optional<qreal> top = layout.estimatedTop(entry.lineStart);
  const std::optional<qreal> y = top ? layout.clipY(*top) : std::nullopt;
  // The caret and the focus are already set here, so they stand even when no position for the line
  // can be estimated.
  if (!y) return;
  // Taking off the top inset puts the heading below the covered strip: a line at 500 with an inset
  // of 40 scrolls to 460.
  const qreal target = *y - scrollView->contentInsets().top;
  auto* clamped = qobject_cast<ClampedScrollView*>(scrollView);
  if (clamped && qobject_cast<NativeTextViewContainer*>(scrollView->documentView())) view->applyOverscroll(scrollView);
  scrollView->scrollToPoint(QPointF(scrollView->clipOrigin().x(), target));
  scrollView->reflectScrolledClipView();
  if (clamped) clamped->clampScrollOffset();
  view->refreshViewportLayout();
  reportCurrentHeading();
}

// The common condition of the commands that fold or toggle. Folding waits while the text is being
// rebuilt or composed, or is held by the writing tools. revealHeading does not ask here, so it can
// open folds in a read-only view too.
bool NativeTextViewCoordinator::canChangeHeadingFolds(const NativeTextView& view) const {
  return view.isEditable() && !configuration_.rawSourceMode && !isRebuildingDocument() && !isWritingToolsActive() &&
         !view.hasMarkedText() && !view.isUpdatingComposition;
}

// Folds or unfolds the section at `index` of the outline last reported to the host. The outline is
// read anew first, so the index may by now mean another heading.
void NativeTextViewCoordinator::toggleHeadingFold(int index) {
  NativeTextView* view = textView_;
  if (!view || !canChangeHeadingFolds(*view)) return;
  std::optional<MarkdownOutlineItem> remembered;
  if (lastReportedOutline && index >= 0 && index < lastReportedOutline->size())
    remembered = (*lastReportedOutline)[index];
  refreshOutlineEntries(*view);
  const std::vector<HeadingSection> sections = headingSections(outlineEntries, view->textStorage().string());
  if (index < 0 || size_t(index) >= sections.size() || sections[size_t(index)].isEmpty) return;
  // If index 2 was reported as "Setup" and is now "Usage", or has another level, nothing is
  // folded. Without this check a late command would fold a section the reader did not choose.
  if (remembered &&
      (outlineEntries[index].title != remembered->title || outlineEntries[index].level != remembered->level))
    return;
  toggleHeadingSection(sections[size_t(index)].fold, *view);
}

// Works on the nearest heading at or above the start of the selection. Before the first heading
// nothing happens, nor if that section is empty; the section around it is not tried instead.
void NativeTextViewCoordinator::toggleCurrentSection() {
  NativeTextView* view = textView_;
  if (!view || !canChangeHeadingFolds(*view)) return;
  refreshOutlineEntries(*view);
  const std::vector<HeadingSection> sections = headingSections(outlineEntries, view->textStorage().string());
  const std::optional<int> index = outlineEntryAtOrBefore(outlineEntries, view->selectedRange().location);
  if (!index || sections[size_t(*index)].isEmpty) return;
  toggleHeadingSection(sections[size_t(*index)].fold, *view);
}

// Replaces the whole set of folds at once. Folding takes each non-empty section, nested ones
// included; unfolding passes an empty list and so needs no fresh outline.
void NativeTextViewCoordinator::setAllHeadingsFolded(bool folded) {
  NativeTextView* view = textView_;
  if (!view || !canChangeHeadingFolds(*view)) return;
  HeadingFoldList folds;
  if (folded) {
    refreshOutlineEntries(*view);
    for (const HeadingSection& section : headingSections(outlineEntries, view->textStorage().string())) {
      if (!section.isEmpty) folds.push_back(section.fold);
    }
  }
  view->applyHeadingFolds(folds);
}

// Unlike the overload with an index, this one takes the character offset at which the heading's
// line starts. It uses the list built for the fold buttons and returns false if that list belongs
// to another revision, has no section there, or the heading is itself hidden in a fold.
bool NativeTextViewCoordinator::toggleHeadingFold(qsizetype line, NativeTextView& view) {
  if (!canChangeHeadingFolds(view)) return false;
  if (!headingControlGeneration || *headingControlGeneration != quint64(view.headingSourceRevision)) return false;
  const auto section = std::find_if(headingSectionsForControls.begin(), headingSectionsForControls.end(),
                                    [line](const HeadingFold& fold) { return fold.heading == line; });
  if (section == headingSectionsForControls.end() || view.hiddenFold(line)) return false;
  toggleHeadingSection(*section, view);
  return true;
}

// Adds the fold or, if one with the same heading is there, removes it, and applies the whole list
// again. The comparison leaves out the body, which may have changed since the fold was made.
void NativeTextViewCoordinator::toggleHeadingSection(const HeadingFold& section, NativeTextView& view) {
  HeadingFoldList folds = view.headingFolds.sections;
  const auto same = std::find_if(folds.begin(), folds.end(),
                                 [&](const HeadingFold& fold) { return fold.heading == section.heading; });
  if (same != folds.end())
    folds.erase(same);
  else
    folds.push_back(section);
  // The heading line itself stays visible: folds hiding it open.
  std::erase_if(folds, [&](const HeadingFold& fold) { return fold.body.contains(section.heading); });
  // A new fold is appended at the end, so the list is put back into document order before it is
  // applied.
  std::stable_sort(folds.begin(), folds.end(),
                   [](const HeadingFold& a, const HeadingFold& b) { return a.heading < b.heading; });
  view.applyHeadingFolds(folds);
}

}  // namespace nv
