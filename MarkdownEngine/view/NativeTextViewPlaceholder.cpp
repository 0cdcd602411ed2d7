// SPDX-License-Identifier: GPL-3.0-or-later
// The placeholder of an empty editor: a click-through label hosted over the
// text view's frame at the text container's inset, shown only while there is no text.
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/PlaceholderLabelView.h"
#include "Platform/text/TextStorage.h"
#include "Platform/textview/TextViewFrame.h"
#include "Platform/view/HostedView.h"

namespace nv {

namespace {

// Keeps a single label in step with an optional placeholder text: updatePlaceholder creates,
// retexts, moves or destroys it, then lets updatePlaceholderVisibility hide it whenever the text
// storage holds a character. The label sits in a hosted view of the surrounding frame or, where
// there is no frame, directly in the text view as a child widget. Later steps branch on hostedView
// to act on whichever of the two carries the label. Moves of less than half a point in each
// coordinate are ignored.
bool placeholderFrameMoved(const QRectF& a, const QRectF& b) {
  return std::abs(a.x() - b.x()) >= 0.5 || std::abs(a.y() - b.y()) >= 0.5 || std::abs(a.width() - b.width()) >= 0.5 ||
         std::abs(a.height() - b.height()) >= 0.5;
}

}  // namespace

// The inset comes off both sides of the width but only off the top of the height: bounds of 300 by
// 200 with an inset of 10 by 8 give a rectangle at (10, 8) of 280 by 192. A view smaller than its
// insets gets a zero size, not a negative one.
QRectF NativeTextView::placeholderFrame() const {
  const QSizeF inset = textContainerInset();
  const QRectF area = bounds();
  return QRectF(inset.width(), inset.height(), std::max<qreal>(0, area.width() - 2 * inset.width()),
                std::max<qreal>(0, area.height() - inset.height()));
}

void NativeTextView::updatePlaceholder(const std::optional<platform::AttributedString>& text) {
  if (!text) {
    if (placeholderView) {
      // A hosted label goes through its host, which leaves the view tree before it is deleted;
      // deleting the label as well would free it twice.
      if (placeholderView->hostedView) {
        platform::HostedView* hosted = placeholderView->hostedView;
        hosted->removeFromSuperview();
        delete hosted;  // and the label with it
      } else {
        delete placeholderView.data();
      }
    }
    placeholderView = nullptr;
    return;
  }
  const QRectF target = placeholderFrame();
  if (placeholderView) {
    if (placeholderView->attributedText != text) {
      placeholderView->attributedText = text;
      placeholderView->update();
    }
  } else {
    auto* label = new PlaceholderLabelView();
    label->attributedText = text;
    if (platform::TextViewFrame* host = frameView()) {
      label->hostedView = host->addHostedWidget(label, target);
      label->hostedView->setClickThrough(true);
    } else {
      label->setParent(this);
      label->setGeometry(target.toAlignedRect());
      label->show();
    }
    placeholderView = label;
  }
  if (platform::HostedView* hosted = placeholderView->hostedView) {
    if (placeholderFrameMoved(hosted->frame(), target)) hosted->setFrame(target);
  } else if (placeholderFrameMoved(placeholderView->geometry(), target)) {
    placeholderView->setGeometry(target.toAlignedRect());
  }
  updatePlaceholderVisibility();
  // The frame is sized again only while the label shows, so this must come after the visibility
  // update.
  const bool shown =
      placeholderView->hostedView ? !placeholderView->hostedView->isHidden() : placeholderView->isVisible();
  if (shown) applyManagedFrameSize(frame().width());
}

void NativeTextView::updatePlaceholderVisibility() {
  if (!placeholderView) return;
  const bool hide = textStorage().length() > 0;
  if (platform::HostedView* hosted = placeholderView->hostedView) {
    if (hosted->isHidden() != hide) hosted->setHidden(hide);
  } else if (placeholderView->isHidden() != hide) {
    // The child is compared by isHidden, its own flag, because isVisible is also false while a
    // parent is hidden.
    placeholderView->setVisible(!hide);
  }
}

}  // namespace nv
