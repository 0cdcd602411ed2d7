// SPDX-License-Identifier: GPL-3.0-or-later
// The insertion point: where it is drawn, when it moves and how it blinks.
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QStyleHints>

#include "Platform/textview/TextView.h"

namespace nv::platform {

// Computes the caret's rectangle from the text layout and keeps the caret indicators placed, shown
// and blinking. Changes can request a deferred update, which is merged with others already
// pending, or update at once; both paths place the indicators first and then restart the blink.
// The pending flag ties them together, since an immediate update clears it and so cancels the
// queued one.
QRectF TextView::caretRectForLocation(qsizetype location, Affinity affinity) {
  location = std::clamp<qsizetype>(location, 0, storage_->length());
  layout_->ensureLayout(Range(location, 0));
  QRectF rect;
  const auto options = affinity == Affinity::upstream
                           ? LayoutManager::SegmentOptions(LayoutManager::SegmentOption::upstreamAffinity)
                           : LayoutManager::SegmentOptions();
  layout_->enumerateSegments(Range(location, 0), LayoutManager::SegmentType::standard, options,
                             [&](Range, QRectF frame, qreal) {
                               rect = QRectF(frame.x(), frame.y(), caretWidth, frame.height());
                               // Returning false stops after the first segment, which is enough
                               // for an empty range.
                               return false;
                             });
  if (rect.isNull()) {
    // With text present but no segment found, the null rectangle makes updateInsertionPointState()
    // hide the indicator.
    if (storage_->length() > 0) return {};
    // An empty text: a caret of the typing font's height at the first line.
    const QFontMetricsF metrics(typingAttributes_.get<QFont>(AttrKey::font).value_or(QFont()));
    rect = QRectF(textContainer().lineFragmentPadding(), 0, caretWidth, metrics.height());
  }
  return rect.translated(textContainerOrigin());
}

void TextView::updateInsertionPointState() {
  // Fragments dropped by an edit come back where they belong before the caret is placed.
  layoutViewport();
  const Range selection = selectedRange();
  // A caret shows only for one empty range; several ranges hide it even if the first is empty.
  const bool empty = selection_.size() == 1 && selection.isEmpty();
  for (CaretIndicator* indicator : indicators_) {
    if (!empty || !editable_) {
      indicator->setHidden(true);
      continue;
    }
    const QRectF rect = caretRectForLocation(selection.location, affinity_);
    indicator->setFrame(rect);
    indicator->setHidden(rect.isNull());
  }
}

void TextView::updateIndicatorsNow() {
  caretUpdateScheduled_ = false;
  updateInsertionPointState();
  restartBlink();
}

void TextView::scheduleCaretUpdate() {
  if (caretUpdateScheduled_) return;
  caretUpdateScheduled_ = true;
  QPointer<TextView> self(this);
  QMetaObject::invokeMethod(
      this,
      [self] {
        // Does nothing if the view is gone or an immediate update has already cleared the flag.
        if (!self || !self->caretUpdateScheduled_) return;
        self->caretUpdateScheduled_ = false;
        self->updateIndicatorsNow();
      },
      Qt::QueuedConnection);
}

void TextView::restartBlink() {
  blinkOn_ = true;
  const int flash = QGuiApplication::styleHints()->cursorFlashTime();
  if (flash > 0 && hasFocus()) {
    // The flash time covers a full on and off cycle, so the timer runs at half: 1000 ms gives a
    // tick every 500 ms.
    blinkTimer_.start(flash / 2);
  } else {
    blinkTimer_.stop();
  }
  // The one-unit margin on each side also repaints the edges around the caret's frame.
  for (CaretIndicator* indicator : indicators_) setNeedsDisplay(indicator->frame().adjusted(-1, -1, 1, 1));
}

}  // namespace nv::platform
