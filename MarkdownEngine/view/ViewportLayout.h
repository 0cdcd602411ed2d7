// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeps the layout manager from laying out the whole document: only one run
// of paragraphs around the visible area is laid out; every other paragraph
// is a height in a ParagraphHeightIndex, estimated from its length and font
// until it is measured.
//
// Coordinates: the document's height, the scroll position and everything
// placed on the text are "estimated" coordinates, the index's tops. The run
// is real layout; estimated y = real y + `slide`, and the view's container
// places the text view `slide` lower, so a fragment shows where its estimate
// says. When estimates above the visible text turn into measurements, the
// clip view scrolls by as much as the text moved, so nothing on screen jumps.
//
// The layout manager's height estimate for a paragraph not laid out is the
// index's height (its "orphan" placement), so real and estimated tops agree
// except where the manager kept heights the index never saw; `slide` takes
// up that difference.
//
// One per NativeTextView, made by its `viewportLayout()`. Main thread only.
#include <QFont>
#include <QObject>
#include <QPointer>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "MarkdownEngine/view/HeightMeasurer.h"
#include "MarkdownEngine/view/ParagraphHeightIndex.h"
#include "Platform/text/ParagraphStyle.h"
#include "Platform/text/Range.h"

namespace nv::platform {
class AttributedString;
class LayoutFragment;
class TextStorage;
}  // namespace nv::platform

namespace nv {

class NativeTextView;

class ViewportLayout : public QObject {
 public:
  // The styling callback's answer when nothing is left unstyled, and an unlimited y.
  static constexpr qsizetype largestOffset = std::numeric_limits<qsizetype>::max();
  static constexpr qreal unlimitedY = std::numeric_limits<qreal>::max();

  // Line height and per-paragraph spacing of a font and paragraph style.
  struct LineMetrics {
    qreal pointSize = 0;
    qreal lineHeight = 0;
    qreal spacing = 0;
    static LineMetrics of(const QFont& font, const platform::ParagraphStyle* style);
  };

  // The estimate of one build or edit: lines of the paragraph's width in ems
  // at its font's size, wrapped at `wrapWidth`, times the line height, plus
  // its paragraph spacing. Font and style are cached over their runs.
  struct HeightEstimate {
    const platform::AttributedString* text = nullptr;
    qreal wrapWidth = 0;
    platform::Range fontRun = platform::Range::notFound();
    platform::Range styleRun = platform::Range::notFound();
    std::optional<LineMetrics> metrics;
    // What the metrics were computed from, so that equal runs reuse them.
    QFont metricsFont;
    std::optional<platform::ParagraphStyle> metricsStyle;
    qreal height(qsizetype start, qreal ems);
  };

  // Top, bottom and height of the visible area in estimated coordinates.
  struct VisibleWindow {
    qreal top = 0;
    qreal bottom = 0;
    qreal height = 0;
  };

  // Styles the deferred text in the range; answers the first offset at or
  // after its start that is still unstyled (largestOffset when none).
  using StyleBeforeLayout = std::function<qsizetype(platform::Range)>;

  struct StorageEdit {
    qsizetype location = 0;
    qsizetype oldLength = 0;
    qsizetype delta = 0;
  };

  explicit ViewportLayout(NativeTextView* view);
  ~ViewportLayout() override;

  QPointer<NativeTextView> textView;
  ParagraphHeightIndex index;
  qreal slide = 0;
  qsizetype runStart = 0;
  qsizetype runEnd = 0;
  qreal runMaxT = 0;  // real bottom of the last laid-out fragment
  bool isRunValid = false;
  // The paragraph start from which the run's layout is stale after an edit.
  std::optional<qsizetype> dirtyFrom;
  // A clip correction owed by edits above the run, applied by the next maintenance.
  qreal pendingClipShift = 0;
  bool isMaintenanceScheduled = false;
  qreal wrapWidth = -1.0;
  StyleBeforeLayout styleBeforeLayout;
  bool isStylingAhead = false;
  qsizetype cachedElementsEnd = 0;
  bool isReleasing = false;
  bool ignoresStorageEdits = false;
  // The index was rebuilt from the text of an edit still being processed
  // (a height asked for while the layout took the edit in): that edit's
  // own report finds it current.
  bool indexBuiltDuringEdit = false;
  std::optional<qreal> pendingReleaseY;
  // Background measuring: the generation of the index, the batch in flight
  // (the copied text's range), the edits since it was copied, and where the
  // next search for an unmeasured paragraph starts.
  quint64 generation = 0;
  std::optional<platform::Range> inFlight;
  std::vector<StorageEdit> editsSinceCut;
  qsizetype measureCursor = 0;
  // Paragraphs per batch: each result costs the main thread a turn and a copy.
  qsizetype measureBatchParagraphs = 1000;
  // Only paragraphs within this many units of the visible window are
  // measured (as far as styling reaches ahead); the window's top when
  // measuring last looked there.
  qsizetype measureReachUnits = 32 * 1024;
  qreal measuredNearTop = -unlimitedY;
  bool isLiveScrolling = false;
  HeightMeasurer measurer;
  // Results held back (during a live scroll, or until the next application
  // is due), with the offset shift edits required.
  std::vector<std::pair<HeightMeasurer::Result, qsizetype>> buffered;
  double lastMeasurementApplied = -1e9;

  // One maintenance pass: keeps the run around the visible window.
  void maintain();
  // Runs the view's refreshViewportLayout on the next turn (once while pending).
  void scheduleMaintenance();
  // Makes sure the paragraph holding `offset` is laid out.
  void invalidateLayout(qsizetype offset);
  void rebuildHeightIndex();
  // After new attributes for `restyled` alone, the text and the rest of its
  // attributes as they were: estimates those paragraphs again and keeps the
  // others' heights, instead of a rebuild over the whole text (which it
  // falls back to when the index does not describe the text).
  void reestimateHeights(platform::Range restyled);
  // Whether the index describes the text at the current wrap width.
  bool isHeightIndexCurrent() const;
  // Rebuilds and scrolls so that the paragraph at the top of the visible
  // area keeps its distance from the top (after a font change).
  void rebuildHeightIndexKeepingTopParagraph();
  // After the folds changed: lays everything out afresh and scrolls so that
  // `anchor`'s paragraph (or the heading now hiding it) is at the top of the
  // visible area again.
  void relayoutAfterFoldChange(std::optional<qsizetype> anchor);
  // Rebuilds for a new line width, keeping the top visible line in place.
  void wrapWidthDidChange();
  bool isWrapWidthCurrent() const { return currentWrapWidth() == wrapWidth; }
  // The text container's width less its padding on both sides, at least 0.
  qreal currentWrapWidth() const;
  // (content height with the trailing line, paragraphs' height).
  std::pair<qreal, qreal> estimatedHeight();
  std::optional<qreal> estimatedTop(qsizetype offset) const;
  // The clip view's y of an estimated y.
  std::optional<qreal> clipY(qreal y) const;
  // The start of the paragraph at the visible top + dy.
  std::optional<qsizetype> paragraphStartAtVisibleOffset(qreal dy);
  // Lays out further paragraphs below the run down to a real y.
  void extendRun(qreal y);
  // Applies the results held back during a live scroll when it ends, then refreshes.
  void setLiveScrolling(bool live);

  // Edits (ViewportLayoutEdits.cpp): keeps the index, the run, the folds and
  // the measurer in step with every processed edit of the view's storage.
  void storageDidProcessEditing(platform::TextStorage* storage);
  void textStorageDidEdit(qsizetype location, qsizetype length, qsizetype delta, bool charactersEdited,
                          platform::TextStorage& storage);
  // Gives back the layout cached below the paragraph at real `y` (at least 20000 units of it).
  void releaseLayout(qreal y);
  // releaseLayout at pendingReleaseY, when set.
  void releasePending();

  // Background measuring (ViewportLayoutMeasuring.cpp).
  void measureNextBatch();
  // [first, end) of the paragraphs measured now: those within
  // `measureReachUnits` of the visible window, or all when none is shown.
  std::pair<qsizetype, qsizetype> paragraphsInMeasureReach() const;
  std::optional<qsizetype> firstUnmeasuredParagraph() const;
  // Measures near a visible window whose top moved by half its height or
  // more since measuring last looked.
  void measureNearVisibleWindow(qreal top, qreal height);
  void handleMeasurement(HeightMeasurer::Result result);
  void applyMeasurement(const HeightMeasurer::Result& result, qsizetype shift);
  void applyMeasurements(const std::vector<std::pair<HeightMeasurer::Result, qsizetype>>& results);
  // Applies the held results at once (and starts the next batch).
  void applyHeldMeasurements();
  // Moves the held results past an edit of the text, or drops those it touched.
  void holdMeasurementsThroughEdit(qsizetype location, qsizetype oldLength, qsizetype delta);
  // Moves the laid-out run and the clip view together by `delta`.
  void shiftContent(qreal delta);
  std::optional<VisibleWindow> visibleWindow() const;

  // The steps of maintenance.
  // Discards the run and lays out a new one covering [top, bottom) (estimated),
  // keeping `anchor`'s paragraph where it is on screen unless `noAnchor`.
  void place(qsizetype anchor, bool noAnchor, qreal top, qreal bottom);
  // Lays out fragments from `offset`, expected at real `expectedTop`, down to the real `limit`.
  void layoutRun(qsizetype offset, qreal expectedTop, qreal limit);
  // Styles ahead of layout; answers the first offset still unstyled (hidden text skipped).
  qsizetype styleAhead(qsizetype offset, qsizetype length);
  void relayoutDirty(qreal limit);
  void invalidateRun();
  bool runContains(qsizetype offset) const;
  // Laid out, with its real top within half a point of its estimated top.
  bool isParagraphSettled(qsizetype paragraph) const;
  // Rebuilds when the index no longer describes the text.
  void syncIndex();
  void applyPendingClipShift();
  void recordFragmentHeight(const platform::LayoutFragment& fragment, qsizetype start, qsizetype end);
  void updateTrailingHeight();
  qsizetype textLocation(qsizetype offset) const { return offset; }

 private:
  // Lays out the fragments of one pass of layoutRun; answers how it ended.
  struct RunStop {
    enum class Kind { done, resume, stale } kind = Kind::done;
    qsizetype offset = 0;
  };
  RunStop layoutPass(qsizetype from, qsizetype frontier, qsizetype lastInvalidated, qreal limit, qreal& expected);
  bool isHidden(qsizetype offset) const;
  qsizetype textLength() const;
  // Re-applies the view's frame and restacks its container (after `slide` moved).
  void reapplyFrame();
  // Scrolls the clip to `y`, keeping its x.
  void scrollClipTo(qreal y);
  void installEstimateProvider();
  // What a new or re-estimated index starts again: the run, the measuring.
  void restartAfterIndexChange();

  bool isMaintaining_ = false;
};

}  // namespace nv
