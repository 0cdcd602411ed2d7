// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A table too wide for the text, shown in a horizontally scrolling view laid
// over the text: the overlay scrolls sideways only (vertical wheel movement
// goes on to the document), remembers its offset in the owning text view,
// and its picture view maps clicks to source locations and draws the
// selection and the caret over the picture.
#include <QPointer>
#include <optional>

#include "Platform/graphics/Picture.h"
#include "Platform/text/Range.h"
#include "Platform/textview/TextViewTypes.h"
#include "Platform/view/LogicalView.h"
#include "Platform/view/ScrollView.h"

class QMenu;

namespace nv {
namespace platform {
class HostedView;
class TextStorage;
}  // namespace platform

class NativeTextView;
class WideTableOverlay;

class WideTableImageView : public platform::LogicalView {
  Q_OBJECT

 public:
  explicit WideTableImageView(platform::PictureRef picture);
  QPointer<WideTableOverlay> ownerOverlay;
  platform::PictureRef picture;

  // The source location of a point in this view's coordinates (top-left
  // origin); `fill` lets a click on a cell the row lacks add the missing cells.
  std::optional<qsizetype> sourceLocation(QPointF point, bool fill) const;
  // Places the caret at the clicked source location; false when there is none.
  bool mouseDown(const platform::MouseEventInfo& event);
  // The owner text view's context menu for the event.
  QMenu* menuForEvent(const platform::MouseEventInfo& event);
  void draw(QPainter& painter, const QRectF& dirtyRect) override;
};

class WideTableOverlay : public platform::ScrollView {
  Q_OBJECT

 public:
  WideTableOverlay(qint64 sourceID, platform::PictureRef picture, NativeTextView* textView, qsizetype anchor);
  ~WideTableOverlay() override;

  const qint64 sourceID;
  qsizetype anchorTextLocation = 0;
  QPointer<NativeTextView> ownerTextView;
  qreal leftContentInset = 0;
  WideTableImageView* const tableImageView;
  // The view hosting this overlay over the text (it owns the overlay).
  QPointer<platform::HostedView> host;

  QRectF overlayFrame() const;
  void setOverlayFrame(const QRectF& frame);
  // Applies leftContentInset when the insets differ by more than half a
  // point; an overlay scrolled to its start is kept at its (new) start.
  void applyLeftContentInset();
  void rememberScrollOffset();
  // Scrolls so that the caret at `x` (picture coordinates) in the cell starting at `cellMinX` shows with `margin`.
  void revealCaret(qreal x, qreal cellMinX, qreal margin);

  // Creates, places, updates and removes the overlays of the tables inside
  // the laid-out run; without `anchors` the view's anchor index is used.
  static void updateOverlays(NativeTextView& view, const std::optional<QList<platform::Range>>& anchors = {});
  static void removeAll(NativeTextView& view);
  // The integer "ScrollableBlockSourceID" at `location`; none for another type or none.
  static std::optional<qint64> sourceIDAt(const platform::TextStorage& storage, qsizetype location);

  void layout() override;
  bool scrollWheel(QWheelEvent* event) override;

 protected:
  bool viewportEvent(QEvent* event) override;

 private:
  void scrollOffsetDidChange();
};

}  // namespace nv
