// SPDX-License-Identifier: GPL-3.0-or-later
// The selected ranges and the typing attributes they lead to.
#include <algorithm>

#include "Platform/textview/TextView.h"
#include "Platform/textview/TextViewAccessible.h"
#include "Platform/textview/TextViewPrivate.h"

namespace nv::platform {

// Brings a requested selection into a fixed form, stores it with its affinity and selecting state,
// and passes the news on. The typing attributes are renewed first, then come drawing, caret,
// delegate, signal and accessibility, so the delegate already sees the new attributes. A call that
// alters none of the three stored values ends before all of that. During storage processing the
// caret update is only scheduled.
void TextView::setSelectedRanges(const QList<Range>& ranges, Affinity affinity, bool stillSelecting) {
  const qsizetype length = storage_->length();
  QList<Range> clean;
  for (Range range : ranges) {
    if (range.isNotFound()) continue;
    const qsizetype start = std::clamp<qsizetype>(range.location, 0, length);
    // With start as the lower bound, a range past the end becomes a caret there: 12 to 15 in a
    // text of 10 gives 10 to 10.
    const qsizetype end = std::clamp<qsizetype>(range.end(), start, length);
    clean.append(Range::fromBounds(start, end));
  }
  // The selection always holds at least one range; with nothing usable given, a caret stays near
  // the old place.
  if (clean.isEmpty()) clean.append(Range(std::min(selectedRange().location, length), 0));
  std::sort(clean.begin(), clean.end(), [](Range a, Range b) { return a.location < b.location; });
  // Overlapping ranges merge; carets go when there is a range of text.
  QList<Range> merged;
  const bool anyText = std::any_of(clean.begin(), clean.end(), [](Range r) { return !r.isEmpty(); });
  for (Range range : clean) {
    if (anyText && range.isEmpty()) continue;
    // Among carets only the first survives: 7 and 3 leave 3.
    if (!anyText && !merged.isEmpty()) break;
    // Touching ranges stay apart: 2 to 5 and 5 to 8 remain two, while 2 to 5 and 4 to 8 become 2
    // to 8.
    if (!merged.isEmpty() && range.location < merged.back().end()) {
      merged.back() = merged.back().unionWith(range);
    } else {
      merged.append(range);
    }
  }
  const bool changed = merged != selection_ || affinity != affinity_ || stillSelecting != stillSelecting_;
  const QList<Range> old = selection_;
  selection_ = merged;
  affinity_ = affinity;
  stillSelecting_ = stillSelecting;
  if (!changed) return;
  if (merged != old) {
    // applyMappedSelection sets typingSelection_ around its call, so a selection that merely
    // follows the text does not end the typing record.
    if (!typingSelection_) typingRecord_.reset();
    if (!verticalMove_) goalX_.reset();
  }
  updateTypingAttributes();
  // The selection is drawn beneath the text; a caret draws itself.
  const auto empty = [](const QList<Range>& ranges) {
    return std::all_of(ranges.begin(), ranges.end(), [](Range range) { return range.isEmpty(); });
  };
  if (!empty(old) || !empty(merged)) update();
  if (storage_->isProcessingEditing()) {
    scheduleCaretUpdate();
  } else if (ownEditDepth_ == 0) {
    updateIndicatorsNow();
  }
  if (deferringSelectionReport_) {
    selectionReportDeferred_ = true;
  } else if (delegate_) {
    delegate_->textViewDidChangeSelection(this);
  }
  emit selectionDidChange();
  accessibility::selectionChanged(this);
}

void TextView::setSelectedRange(Range range) { setSelectedRanges({range}, Affinity::downstream, false); }

void TextView::updateTypingAttributes() {
  const qsizetype length = storage_->length();
  if (length == 0 || hasMarkedText()) return;
  const qsizetype location = selectedRange().location;
  // Typing continues the character before the caret: location 5 reads index 4, and location 0
  // reads the first character.
  const qsizetype index = location > 0 ? std::min(location - 1, length - 1) : 0;
  AttributeDict proposed = storage_->attributesAt(index).without(AttrKey::link).without(AttrKey::attachment);
  if (proposed == typingAttributes_) return;
  if (delegate_) proposed = delegate_->shouldChangeTypingAttributes(this, typingAttributes_, proposed);
  typingAttributes_ = proposed;
}

}  // namespace nv::platform
