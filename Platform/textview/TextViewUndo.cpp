// SPDX-License-Identifier: GPL-3.0-or-later
// Undo records of changes, with typing coalesced into one record.
#include "Platform/runtime/UndoManager.h"
#include "Platform/textview/TextView.h"
#include "Platform/textview/TextViewPrivate.h"

namespace nv::platform {

QPointer<TextView>& undoingTextView() {
  static QPointer<TextView> view;
  return view;
}

namespace {

// Views showing one text may share its undo stack: a step runs in the view
// undoing it, so that the caret follows, when its maker is gone, records on
// another stack now (it shows another text) or shows the same text; else
// (the undoing view has yet to take the maker's latest edit) in its maker.
TextView* replayingView(const QPointer<TextView>& maker) {
  TextView* undoing = undoingTextView();
  if (!undoing || undoing == maker) return maker;
  if (!maker || maker->undoManager() != undoing->undoManager() || undoing->string() == maker->string()) return undoing;
  return maker;
}

}  // namespace

void TextView::recordChange(Range range, qsizetype newLength, const AttributedString& oldText, bool typing) {
  UndoManager* manager = undoManager();
  if (!manager || !allowsUndo_ || suppressUndo_ || !manager->isUndoRegistrationEnabled()) return;
  const bool replaying = manager->isUndoing() || manager->isRedoing();
  if (typing && !replaying && typingRecord_) {
    UndoRecord& record = *typingRecord_;
    const Range affected = record.affected;
    // A change touching the typed range grows the record: the original text
    // gains what the change removed outside it.
    if (range.location <= affected.end() && range.end() >= affected.location) {
      AttributedString original;
      if (range.location < affected.location) {
        original.append(oldText.substring(Range(0, affected.location - range.location)));
      }
      original.append(record.original);
      if (range.end() > affected.end()) {
        const qsizetype from = affected.end() - range.location;
        original.append(oldText.substring(Range(from, oldText.length() - from)));
      }
      const qsizetype start = std::min(range.location, affected.location);
      const qsizetype end = std::max(range.end(), affected.end()) + newLength - range.length;
      record.affected = Range::fromBounds(start, end);
      record.original = original;
      return;
    }
  }
  // A change away from the typing record starts a new record (and, when
  // typed, a new typing step).
  auto record = std::make_shared<UndoRecord>();
  // Positions in this range are relative to the text after the change.
  record->affected = Range(range.location, newLength);
  record->original = oldText;
  QPointer<TextView> self(this);
  manager->registerUndo(this, [self, record] {
    if (TextView* view = replayingView(self)) view->replayUndo(record);
  });
  if (typing && !replaying) {
    typingRecord_ = record;
    manager->setActionName(typingActionName.toString());
  } else {
    typingRecord_.reset();
  }
}

void TextView::replayUndo(const std::shared_ptr<UndoRecord>& record) {
  // Registering the composition now would land on the wrong stack: drop the marking only.
  if (hasMarkedText()) clearMarking();
  typingRecord_.reset();
  const Range range = record->affected.intersection(Range(0, storage_->length()));
  if (range.location != record->affected.location) return;
  ++ownEditDepth_;
  const bool wasEditable = editable_;
  editable_ = true;  // an undo step restores the text even in a view made read-only since
  const bool allowed = shouldChangeText(range, record->original.string());
  editable_ = wasEditable;
  if (allowed) {
    storage_->replaceCharacters(range, record->original);
    discardMapping();
    setSelectedRanges({Range(range.location, record->original.length())}, Affinity::downstream, false);
  }
  --ownEditDepth_;
  if (allowed) didChangeText();
}

}  // namespace nv::platform
