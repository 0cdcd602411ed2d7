// SPDX-License-Identifier: GPL-3.0-or-later
// The change protocol: edits asked of the delegate, recorded for undo and
// announced, with typed changes left waiting while more input is queued.
#include <QCoreApplication>
#include <QEvent>
#include <utility>

#include "Platform/runtime/QueuedInput.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/text/TextBufferPool.h"
#include "Platform/textview/TextView.h"
#include "Platform/textview/TextViewAccessible.h"
#include "Platform/textview/TextViewPrivate.h"

namespace nv::platform {

bool TextView::shouldChangeText(Range range, const std::optional<QString>& replacement) {
  if (!typingChange_) flushDeferredTextChange();
  if (!editable_ || range.isNotFound() || range.location < 0 || range.end() > storage_->length()) return false;
  if (delegate_) {
    // Edits the delegate makes in place of this one join the waiting change.
    ++askingDelegate_;
    const bool allowed = delegate_->shouldChangeText(this, range, replacement);
    --askingDelegate_;
    if (!allowed) return false;
  }
  recordChange(range, replacement ? replacement->size() : range.length, storage_->substring(range), typingChange_);
  return true;
}

bool TextView::shouldChangeText(const QList<Range>& ranges, const QStringList& replacements) {
  flushDeferredTextChange();
  if (ranges.isEmpty() || ranges.size() != replacements.size()) return false;
  if (!editable_) return false;
  for (qsizetype i = 0; i < ranges.size(); ++i) {
    const Range range = ranges[i];
    if (range.isNotFound() || range.location < 0 || range.end() > storage_->length()) return false;
    if (i > 0 && range.location < ranges[i - 1].end()) return false;
  }
  if (delegate_) {
    for (qsizetype i = 0; i < ranges.size(); ++i) {
      if (!delegate_->shouldChangeText(this, ranges[i], replacements[i])) return false;
    }
  }
  // Records in the text as it will be: each range moves by the changes before it.
  typingRecord_.reset();
  qsizetype shift = 0;
  for (qsizetype i = 0; i < ranges.size(); ++i) {
    const Range range = ranges[i];
    recordChange(range.shifted(shift), replacements[i].size(), storage_->substring(range), false);
    shift += replacements[i].size() - range.length;
  }
  return true;
}

void TextView::didChangeText() {
  // One call covers the typed changes left waiting, and so does one report of their selection.
  deferredTextChange_ = false;
  if (std::exchange(selectionReportDeferred_, false) && delegate_) {
    // Reported as during the keys that moved it.
    CurrentEventScope scope(*this, {EventInfo::Type::keyDown, 0, currentEvent().modifiers, {}});
    delegate_->textViewDidChangeSelection(this);
  }
  if (delegate_) delegate_->textDidChange(this);
  emit textDidChange();
  accessibility::textChanged(this);
  updateIndicatorsNow();
  requestAutomaticReveal();
  prepareTextCopySoon();
}

void TextView::prepareTextCopySoon() {
  if (storage_->length() < textbuffers::pooledLength) return;
  // This change's work has shared the text (the parse, the document's copy
  // of it): a copy is made in the background for the next edit, which would
  // otherwise copy the whole text before showing its key. Amid queued keys
  // it starts at once, since the next key comes right after this one's
  // frame; otherwise once this change is painted, so that copying 20 MB does
  // not compete with the paint; and again a little later for the holders
  // that take the text after this turn.
  if (isInputQueued()) {
    textbuffers::prepareCopy(storage_->string());
  } else if (!textCopyPosted_) {
    textCopyPosted_ = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::Type(textCopyEventType())), Qt::LowEventPriority);
  }
  Scheduler::instance().performAfter(this, QStringLiteral("prepareTextCopy"), 0.03, RunMode::common,
                                     [self = QPointer<TextView>(this)] {
                                       if (self && self->storage_) textbuffers::prepareCopy(self->storage_->string());
                                     });
  // The buffers kept for the edits of a burst go once it has settled, but
  // one: the next burst's first text shown before its end is copied into it.
  Scheduler::instance().performAfter(this, QStringLiteral("releaseSpareTextBuffers"), 0.5, RunMode::common,
                                     [] { textbuffers::releaseSpare(textbuffers::Reserve::one); });
}

int TextView::textCopyEventType() {
  static const int type = QEvent::registerEventType();
  return type;
}

int TextView::deferredTextChangeEventType() {
  static const int type = QEvent::registerEventType();
  return type;
}

bool TextView::defersTypedChange() const { return currentEvent().type == EventInfo::Type::keyDown && isInputQueued(); }

void TextView::didChangeTypedText(bool deferred) {
  if (!deferred) {
    didChangeText();
    return;
  }
  if (!unshownSince_.isValid()) unshownSince_.start();
  deferredTextChange_ = true;
  postDeferredTextChangeEvent();
}

void TextView::showDeferredTextChange() {
  unshownSince_.invalidate();
  flushDeferredTextChange();
  runAutomaticReveal();
  // The window's pending updates, this one's included, drawn and flushed to the screen now.
  if (QWidget* top = window()) QCoreApplication::sendPostedEvents(top, QEvent::UpdateRequest);
}

void TextView::postDeferredTextChangeEvent() {
  if (deferredTextChangePosted_) return;
  deferredTextChangePosted_ = true;
  QCoreApplication::postEvent(this, new QEvent(QEvent::Type(deferredTextChangeEventType())));
}

void TextView::flushDeferredTextChange() {
  if (deferredTextChange_ && askingDelegate_ == 0) didChangeText();
}

void TextView::breakUndoCoalescing() { typingRecord_.reset(); }

AttributedString TextView::withTypingAttributes(const AttributedString& text) const {
  AttributedString result(text.string(), typingAttributes_);
  text.enumerateAttributes(Range(0, text.length()), {}, [&](const AttributeDict& attributes, Range range, bool&) {
    if (!attributes.isEmpty()) result.addAttributes(attributes, range);
  });
  return result;
}

bool TextView::replaceThroughProtocol(Range range, const AttributedString& text, bool typing) {
  typingChange_ = typing;
  const bool allowed = shouldChangeText(range, text.string());
  typingChange_ = false;
  if (!allowed) return false;
  const bool deferred = typing && defersTypedChange();
  ++ownEditDepth_;
  storage_->replaceCharacters(range, text);
  discardMapping();
  typingSelection_ = typing;
  deferringSelectionReport_ = deferred;
  setSelectedRanges({Range(range.location + text.length(), 0)}, Affinity::downstream, false);
  deferringSelectionReport_ = false;
  typingSelection_ = false;
  --ownEditDepth_;
  if (typing) {
    didChangeTypedText(deferred);
  } else {
    didChangeText();
  }
  return true;
}

void TextView::insertText(const AttributedString& text, Range replacement) {
  if (hasMarkedText()) {
    // Commit: one typing change from the text before the composition.
    const Range target = marked_;
    suppressUndo_ = true;
    const bool allowed = shouldChangeText(target, text.string());
    suppressUndo_ = false;
    if (!allowed) {
      // A refused commit leaves no composition behind.
      cancelComposition();
      return;
    }
    const AttributedString typed = withTypingAttributes(text);
    breakUndoCoalescing();
    typingChange_ = true;
    recordChange(Range(target.location, compositionOriginal_.length()), typed.length(), compositionOriginal_, true);
    typingChange_ = false;
    clearMarking();
    ++ownEditDepth_;
    storage_->replaceCharacters(target, typed);
    discardMapping();
    typingSelection_ = true;
    setSelectedRanges({Range(target.location + typed.length(), 0)}, Affinity::downstream, false);
    typingSelection_ = false;
    --ownEditDepth_;
    didChangeText();
    return;
  }
  const Range target = replacement.isNotFound() ? selectedRange() : replacement;
  replaceThroughProtocol(target, withTypingAttributes(text), true);
}

void TextView::insertText(const QString& text, Range replacement) { insertText(AttributedString(text), replacement); }

bool TextView::replaceCharacters(Range range, const QString& text) {
  // The new text takes the attributes of the first replaced character.
  AttributeDict attributes = typingAttributes_;
  if (!range.isNotFound() && range.location < storage_->length() && !range.isEmpty()) {
    attributes = storage_->attributesAt(range.location);
  }
  return replaceCharacters(range, AttributedString(text, attributes));
}

bool TextView::replaceCharacters(Range range, const AttributedString& text) {
  typingRecord_.reset();
  if (!shouldChangeText(range, text.string())) return false;
  storage_->replaceCharacters(range, text);
  didChangeText();
  return true;
}

}  // namespace nv::platform
