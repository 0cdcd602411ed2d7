#pragma once
// Lazy paragraph layout over one text storage: one fragment per visible
// paragraph, made only when asked (ensureLayout, enumeration that ensures
// layout, or the view's viewport pass) and dropped by edits and
// invalidation. The layout is a cache: nothing is laid out while an edit is
// processed.
//
// Where a paragraph laid out apart from the others goes: directly after a
// laid-out neighbour it sits flush below it, directly before one flush above
// it; with no laid-out neighbour at the orphan-top provider's answer, else
// flush below the nearest laid-out fragment before it, else at 0. When a
// paragraph is laid out flush below its neighbour and the following
// paragraphs are laid out, those up to the next gap move to sit flush below
// it. Neighbours are the nearest visible paragraphs (the element filter hides
// the others).
//
// A manager without a view may live on a worker thread with its own storage.
#include <QFlags>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "Platform/graphics/Color.h"
#include "Platform/layout/LayoutFragment.h"
#include "Platform/layout/LayoutManagerDelegate.h"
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
  using OrphanTopProvider = std::function<std::optional<qreal>(qsizetype paragraphStart)>;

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
  void setOrphanTopProvider(OrphanTopProvider provider) { orphanTop_ = std::move(provider); }

  // Lays out every visible paragraph `range` touches (for an empty range,
  // the paragraph holding its location).
  void ensureLayout(Range range);
  // Drops the fragments of the paragraphs `range` touches.
  void invalidateLayout(Range range);

  // Visits the visible paragraphs from the one holding `from`, forwards or
  // backwards. Without ensuresLayout an unlaid paragraph is visited as a
  // placeholder that lives only for the call.
  void enumerateFragments(qsizetype from, EnumerationOptions options, const FragmentVisitor& visit);
  // The laid-out fragment holding `location` (no layout happens).
  LayoutFragment* fragmentForLocation(qsizetype location) const;
  // The laid-out fragment whose frame holds `point`'s y.
  LayoutFragment* fragmentForPoint(QPointF point) const;
  // Number of laid-out fragments.
  qsizetype laidOutFragmentCount() const { return qsizetype(fragments_.size()); }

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
  void setViewportRange(Range range) { viewportRange_ = range; }
  // Asks the view to lay out its visible area again and repaint.
  void layoutViewport() { emit viewportLayoutRequested(); }

  void processEditing(TextStorage& storage) override;

 signals:
  void layoutInvalidated(nv::platform::Range range);
  void fragmentsLaidOut(nv::platform::Range range);
  void renderingAttributesChanged(nv::platform::Range range);
  void viewportLayoutRequested();

 private:
  using FragmentMap = std::map<qsizetype, std::unique_ptr<LayoutFragment>>;

  // The paragraph holding `location` (the last one at the end); empty when
  // the text is.
  Range paragraphAt(qsizetype location) const;
  TextElement elementFor(Range paragraph) const;
  bool isVisible(Range paragraph) const;
  std::unique_ptr<LayoutFragment> makeFragment(const TextElement& element);
  LayoutFragment* layOut(Range paragraph);
  void typeset(LayoutFragment& fragment);
  // True when only hidden paragraphs lie in [from, to).
  bool onlyHiddenBetween(qsizetype from, qsizetype to) const;
  void dropFragments(const std::function<bool(Range)>& touched);
  void dropAll();

  QPointer<TextStorage> storage_;
  TextContainer container_;
  bool usesFontLeading_ = true;
  LayoutManagerDelegate* delegate_ = nullptr;
  ElementFilter* filter_ = nullptr;
  OrphanTopProvider orphanTop_;
  FragmentMap fragments_;
  RenderingAttributes rendering_;
  Appearance appearance_ = Appearance::light;
  Range viewportRange_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(LayoutManager::EnumerationOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(LayoutManager::SegmentOptions)

}  // namespace nv::platform
