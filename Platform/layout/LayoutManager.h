// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lazy paragraph layout over one text storage: one fragment per visible
// paragraph, made only when asked (ensureLayout, enumeration that ensures
// layout, or the view's viewport pass) and dropped by edits and
// invalidation. The layout is a cache: nothing is laid out while an edit is
// processed.
//
// Every paragraph of the text has a record in a ParagraphTable: its length
// and its height, measured once laid out, else estimated (the estimate
// provider's answer, else lines from the length and the container width
// times the line height of the text's first font). A paragraph's y is the
// sum of the heights above it, so frames follow text order and stay
// contiguous; hidden paragraphs (the element filter) have height 0. An edit
// re-splits only the paragraphs it touched.
//
// Layout of paragraphs far from the viewport is released, least recently
// shown first, once the laid-out text exceeds the retention limit; a
// released paragraph keeps its measured height.
//
// A manager without a view may live on a worker thread with its own storage.
#include <QFlags>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include "Platform/graphics/Color.h"
#include "Platform/layout/LayoutFragment.h"
#include "Platform/layout/LayoutManagerDelegate.h"
#include "Platform/layout/ParagraphTable.h"
#include "Platform/layout/RenderingAttributes.h"
#include "Platform/layout/TextContainer.h"
#include "Platform/text/TextStorage.h"

namespace nv::platform {

class LayoutManager : public QObject, public StorageClient {
  Q_OBJECT

 public:
  enum class EnumerationOption { ensuresLayout = 0x1, reverse = 0x2 };
  Q_DECLARE_FLAGS(EnumerationOptions, EnumerationOption)
  enum class SegmentType { standard, selection };
  enum class SegmentOption { rangeNotRequired = 0x1, upstreamAffinity = 0x2 };
  Q_DECLARE_FLAGS(SegmentOptions, SegmentOption)

  // Answers true to go on.
  using FragmentVisitor = std::function<bool(LayoutFragment& fragment)>;
  // A segment's range, its frame in container coordinates and the baseline's
  // offset from the frame's top; answers true to go on.
  using SegmentVisitor = std::function<bool(Range range, QRectF frame, qreal baseline)>;
  // The height a paragraph not laid out is given; nullopt: the built-in estimate.
  using HeightEstimateProvider = std::function<std::optional<qreal>(Range paragraph)>;

  explicit LayoutManager(QObject* parent = nullptr);
  ~LayoutManager() override;

  // Attaches to `storage` (null detaches) and drops every fragment.
  void setTextStorage(TextStorage* storage);
  TextStorage* textStorage() const { return storage_; }
  TextContainer& textContainer() { return container_; }
  const TextContainer& textContainer() const { return container_; }
  Range documentRange() const;

  bool usesFontLeading() const { return usesFontLeading_; }
  void setUsesFontLeading(bool uses);

  void setDelegate(LayoutManagerDelegate* delegate) { delegate_ = delegate; }
  LayoutManagerDelegate* delegate() const { return delegate_; }
  // Changing the filter lays nothing out again by itself.
  void setElementFilter(ElementFilter* filter) { filter_ = filter; }
  ElementFilter* elementFilter() const { return filter_; }
  // Re-estimates every paragraph not laid out.
  void setHeightEstimateProvider(HeightEstimateProvider provider);
  // Re-estimates the paragraphs `range` touches that are not laid out (their
  // estimates changed, the others' did not).
  void reestimateHeights(Range range);

  // Lays out every visible paragraph `range` touches (for an empty range,
  // the paragraph holding its location).
  void ensureLayout(Range range);
  // Drops the fragments of the paragraphs `range` touches.
  void invalidateLayout(Range range);
  // Frees the layout of the paragraphs `range` touches; they keep their measured heights.
  void releaseLayout(Range range);
  // Laid-out UTF-16 units kept outside the viewport before the least recently
  // shown are released (when the viewport range is set); 0 keeps everything.
  qsizetype retentionLimit() const { return retentionLimit_; }
  void setRetentionLimit(qsizetype units) { retentionLimit_ = units; }

  // Visits the visible paragraphs from the one holding `from`, forwards or
  // backwards. Without ensuresLayout an unlaid paragraph is visited as a
  // placeholder that lives only for the call.
  void enumerateFragments(qsizetype from, EnumerationOptions options, const FragmentVisitor& visit);
  // The laid-out fragment holding `location` (no layout happens).
  LayoutFragment* fragmentForLocation(qsizetype location) const;
  // The laid-out fragment whose frame holds `point`'s y.
  LayoutFragment* fragmentForPoint(QPointF point) const;
  // Number of laid-out fragments.
  qsizetype laidOutFragmentCount() const { return laidOutCount_; }
  // UTF-16 units of the laid-out paragraphs.
  qsizetype laidOutLength() const { return laidOutLength_; }

  // The paragraph holding `location` and its frame, measured or estimated (no layout happens).
  Range paragraphAt(qsizetype location) const;
  QRectF paragraphFrame(qsizetype location) const;
  // The paragraph whose frame holds `y` (the last one below the end); empty when the text is.
  Range paragraphAtY(qreal y) const;
  // The height of all paragraphs, measured or estimated.
  qreal usedHeight() const { return table_.totalHeight(); }
  QRectF usedRect() const { return QRectF(0, 0, container_.width(), usedHeight()); }

  // Per laid-out line, the part of `range` on it. An empty range gives the
  // caret's zero-width segment (with upstreamAffinity at the end of the
  // upper line of a soft wrap). Selection segments run to the container's
  // right edge where the range goes on past the line, and a blank line gets
  // the width of a space.
  void enumerateSegments(Range range, SegmentType type, SegmentOptions options, const SegmentVisitor& visit) const;

  // Drawing-only attributes; a change repaints and never lays out.
  void addRenderingAttribute(AttrKey key, const QVariant& value, Range range);
  void removeRenderingAttribute(AttrKey key, Range range);
  const RenderingAttributes& renderingAttributes() const { return rendering_; }

  // The appearance colours are drawn for (set by the view).
  Appearance appearance() const { return appearance_; }
  void setAppearance(Appearance appearance);

  // The character range of the laid-out fragments the view shows; the view
  // sets it when it paints.
  Range viewportRange() const { return viewportRange_; }
  // Marks its paragraphs shown and releases distant layout beyond the retention limit.
  void setViewportRange(Range range);
  // Whether `range` starts after the text the view shows: changing it moves
  // and redraws nothing shown. False before the view has shown text.
  bool isPastViewport(Range range) const {
    return viewportRange_.length > 0 && !range.isNotFound() && range.location >= viewportRange_.end();
  }
  // Asks the view to lay out its visible area again and repaint.
  void layoutViewport() { emit viewportLayoutRequested(); }
  // The top of the highest paragraph whose height changed since the last
  // call (infinity when none did): what lies below it has moved. Resets.
  qreal takeMovedFrom() { return std::exchange(movedFrom_, std::numeric_limits<qreal>::infinity()); }

  void processEditing(TextStorage& storage) override;

 signals:
  void layoutInvalidated(nv::platform::Range range);
  void fragmentsLaidOut(nv::platform::Range range);
  void renderingAttributesChanged(nv::platform::Range range);
  void viewportLayoutRequested();
  void usedHeightChanged(qreal height);

 private:
  TextElement elementFor(Range paragraph) const;
  bool isVisible(Range paragraph) const;
  std::unique_ptr<LayoutFragment> makeFragment(const TextElement& element);
  // The fragment of paragraph `index`, laid out if needed; null when hidden.
  LayoutFragment* layOut(qsizetype index);
  void typeset(LayoutFragment& fragment, const TypesetReuse& reuse = {});
  // Drops the record's layout, keeping it as the one the next layout may
  // reuse outside `changed` (paragraph offsets, after an edit that changed
  // the length by `delta`).
  void forgetEdited(ParagraphTable::Record& record, Range changed, qsizetype delta);
  // The fragment of paragraph `index` with its range and origin brought up to date.
  LayoutFragment* placed(qsizetype index) const;
  Range rangeOf(qsizetype index) const;
  qreal estimateHeight(Range paragraph) const;
  // Records with estimates for the paragraphs of [from, to) of the text.
  std::vector<ParagraphTable::Record> recordsFor(qsizetype from, qsizetype to) const;
  // Fills `record` for the paragraph of `text` starting at `at`; answers its end.
  qsizetype estimatedRecord(const QString& text, qsizetype at, ParagraphTable::Record& record) const;
  void rebuild();
  void forget(ParagraphTable::Record& record);
  // Drops (or releases, keeping the height) the layout of paragraph `index`.
  void dropLayout(qsizetype index, bool keepHeight);
  void dropAll();
  void releaseDistant();
  void noteUsedHeight();
  // Sets paragraph `index`'s height, noting a change for takeMovedFrom.
  void setHeight(qsizetype index, qreal height);

  QPointer<TextStorage> storage_;
  TextContainer container_;
  bool usesFontLeading_ = true;
  LayoutManagerDelegate* delegate_ = nullptr;
  ElementFilter* filter_ = nullptr;
  HeightEstimateProvider estimate_;
  ParagraphTable table_;
  qsizetype laidOutCount_ = 0;
  qsizetype laidOutLength_ = 0;
  qsizetype retentionLimit_ = 256 * 1024;
  quint64 shownStamp_ = 0;
  qreal reportedHeight_ = 0;
  // Line height and average advance of the estimate (0: not measured yet).
  mutable qreal lineHeight_ = 0;
  mutable qreal averageAdvance_ = 0;
  RenderingAttributes rendering_;
  Appearance appearance_ = Appearance::light;
  Range viewportRange_;
  qreal movedFrom_ = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(LayoutManager::EnumerationOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(LayoutManager::SegmentOptions)

}  // namespace nv::platform
