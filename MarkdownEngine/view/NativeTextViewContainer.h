// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The document view of the editor's scroll view: the optional scrolling
// header on top, the text view's frame below it at headerHeight + the
// viewport layout's slide, and a height that is what the scroll view must
// scroll (at least the clip's height unless the editor fits its content).
// It takes dropped files for the text view's onOpenFiles, and follows the
// pointer over the viewport to show the heading fold chevrons and the table
// menu button only under it. y grows downwards from the header.
#include <QPointF>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include "Platform/view/DocumentView.h"

namespace nv {

class NativeTextView;

class NativeTextViewContainer : public platform::DocumentView {
  Q_OBJECT

 public:
  explicit NativeTextViewContainer(const QRectF& frame = {});
  ~NativeTextViewContainer() override;

  // The container `view`'s frame lies in, if any.
  static NativeTextViewContainer* of(const NativeTextView& view);

  NativeTextView* textView() const;
  // Puts the view's frame below the header and follows the pointer over the view, its scroll view's viewport.
  void setTextView(NativeTextView* view);

  qreal headerHeight = 0;
  bool isRestacking = false;
  const QStringList& registeredDraggedTypes() const { return draggedTypes_; }
  void registerForDraggedTypes(const QStringList& types);

  // headerHeight + the text view's content and overscroll, rounded up, never below 0.
  qreal contentHeight() const;
  // Places the text view (resizing it to the container's width first when
  // asked) and sizes the container; does nothing while already restacking.
  void restack(bool resizesTextView = false);
  void setFrameSize(const QSizeF& size) override;

  // Pointer over the viewport, in window coordinates.
  void mouseEntered(QPointF windowPoint);
  void mouseMovedTo(QPointF windowPoint);
  void mouseExited();
  // The chevrons for the pointer where it is now (all hidden outside the key window).
  void refreshHeadingFoldHover();
  // Shows the chevron of the fold button whose hover rectangle holds the
  // point, hides the others (all of them with `hidesAll`).
  virtual void updateHeadingFoldHover(QPointF windowPoint, bool hidesAll);
  // The text view's table options button for the pointer.
  virtual void updateTableMenuButton(QPointF windowPoint);
  virtual void hideTableMenuButton();
  // Moves the wide-table overlays with the text view.
  virtual void shiftWideTableOverlays(qreal dy);

  // Documents (Markdown or text files) dropped anywhere on the editor go to
  // the text view's onOpenFiles; the container takes nothing else.
  platform::DragOperation draggingUpdated(const platform::DragInfo& drag) override;
  bool performDragOperation(const platform::DragInfo& drag) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The documents a drop would open: none without a text view taking them.
  QList<QUrl> droppedDocuments(const platform::DragInfo& drag) const;
  QPointer<NativeTextView> textView_;
  QStringList draggedTypes_;
};

}  // namespace nv
