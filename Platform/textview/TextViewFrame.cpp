// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/textview/TextViewFrame.h"

#include <QPainter>

#include "Platform/textview/TextView.h"

namespace nv::platform {

TextViewFrame::TextViewFrame(TextView* view) : view_(view) { setParent(view); }

TextView* TextViewFrame::textView() const { return view_.data(); }

void TextViewFrame::setFrameSize(const QSizeF& size) {
  if (TextView* view = view_.data())
    view->setFrameSize(size);
  else
    applyFrameSize(size);
}

void TextViewFrame::applyFrameSize(const QSizeF& size) {
  const qreal oldWidth = frame().width();
  LogicalView::setFrameSize(size);
  if (TextView* view = view_.data()) {
    TextContainer& container = view->textContainer();
    if (container.widthTracksTextView()) {
      const qreal width = std::max<qreal>(1, size.width() - 2 * view->textContainerInset().width());
      container.setSize(QSizeF(width, container.size().height()));
    }
    // The height follows the text's used height.
    view->sizeToUsedHeight();
    view->scheduleCaretUpdate();
    // In a scroll view a change of height alone redraws only the strip it
    // covers or uncovers (see LogicalView): the text stays where it was.
    if (size.width() != oldWidth || !enclosingScrollView()) view->update();
  }
}

void TextViewFrame::draw(QPainter& painter, const QRectF& dirtyRect) {
  if (TextView* view = view_.data()) view->drawText(painter, dirtyRect);
}

void TextViewFrame::viewDidChangeEffectiveAppearance() {
  if (TextView* view = view_.data()) view->viewDidChangeEffectiveAppearance();
}

}  // namespace nv::platform
