// SPDX-License-Identifier: GPL-3.0-or-later
// Input method: the composition lives in the storage as marked text.
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QTextCharFormat>

#include "Platform/text/TextUtil.h"
#include "Platform/textview/TextView.h"
#include "Platform/textview/TextViewPrivate.h"

namespace nv::platform {

// Keeps an input method's composition in the storage, as the range marked_, until it is committed
// or cancelled. inputMethodEvent splits each Qt event into a commit, passed to insertText, and a
// preedit, passed to setMarkedText, which replaces the marked range each time.
// compositionOriginal_ holds the text the composition first replaced: cancelComposition puts it
// back, and unmarkText records one change from it. suppressUndo_ is set around the announcements
// in between, so the single steps stay out of the undo history. inputMethodQuery gives the input
// method the positions and text it works from.
void TextView::setMarkedText(const AttributedString& text, Range selected, Range replacement) {
  if (!editable_) return;
  const bool starting = !hasMarkedText();
  Range target = marked_;
  // Only the first call looks at the replacement or the selection; later ones replace what is
  // already marked. The original is saved only here too, or a second update would overwrite it
  // with composed text.
  if (starting) {
    target = replacement.isNotFound() ? selectedRange() : replacement;
    target = target.intersection(Range(0, storage_->length()));
    compositionOriginal_ = storage_->substring(target);
  }
  // With no composition open, cancelComposition returns at once and the target text stays. With
  // one open, the original text comes back.
  if (text.length() == 0) {
    if (starting) {
      compositionOriginal_ = AttributedString();
    }
    cancelComposition();
    return;
  }
  // While the change is announced the view already reports marked text, so
  // hooks can tell a composition from typing.
  marked_ = target;
  suppressUndo_ = true;
  const bool allowed = shouldChangeText(target, text.string());
  suppressUndo_ = false;
  if (!allowed) {
    // A refused first step leaves no composition behind. A refused later step keeps the marked
    // text of the step before.
    if (starting) {
      marked_ = Range::notFound();
      compositionOriginal_ = AttributedString();
    }
    return;
  }
  typingRecord_.reset();
  // The storage gets the characters with the typing attributes; the marked
  // text attributes and the input method's own attributes are only drawn.
  const AttributedString typed(text.string(), typingAttributes_);
  ++ownEditDepth_;
  storage_->replaceCharacters(target, typed);
  discardMapping();
  // The range takes the new length while compositionOriginal_ keeps the old one. Composing 2
  // characters over 3 at position 10 gives (10, 2) here and an original of length 3.
  marked_ = Range(target.location, typed.length());
  for (const auto& [key, value] : markedTextAttributes_) layout_->addRenderingAttribute(key, value, marked_);
  text.enumerateAttributes(Range(0, text.length()), {}, [&](const AttributeDict& attributes, Range run, bool&) {
    for (const auto& [key, value] : attributes) {
      if (key == AttrKey::underlineStyle || key == AttrKey::backgroundColor || key == AttrKey::foregroundColor ||
          key == AttrKey::underlineColor) {
        // Runs count from the start of the composed text, so they are shifted to its place in the
        // storage.
        layout_->addRenderingAttribute(key, value, run.shifted(marked_.location));
      }
    }
  });
  // The selection counts from the start of the marked text and is cut to fit it. With 4
  // characters, (3, 5) becomes start 3 and length 1; not found puts the caret at the end.
  const qsizetype start =
      std::clamp<qsizetype>(selected.isNotFound() ? typed.length() : selected.location, 0, typed.length());
  const qsizetype length = std::clamp<qsizetype>(selected.length, 0, typed.length() - start);
  setSelectedRanges({Range(marked_.location + start, length)}, Affinity::downstream, false);
  --ownEditDepth_;
  didChangeText();
}

void TextView::unmarkText() {
  if (!hasMarkedText()) return;
  // The marked characters become typed text: one typing change from the
  // text the composition replaced.
  if (!marked_.isEmpty()) {
    // Closes the typing before it, so that the composition becomes an undo step of its own.
    breakUndoCoalescing();
    // Names the range the original text took, then the length that stands there now. The storage
    // already holds the new text and is not edited.
    recordChange(Range(marked_.location, compositionOriginal_.length()), marked_.length, compositionOriginal_, true);
  }
  clearMarking();
}

void TextView::clearMarking() {
  // Kept because the rendering attributes below must be removed from the range after marked_ is
  // reset.
  const Range was = marked_;
  marked_ = Range::notFound();
  compositionOriginal_ = AttributedString();
  if (!was.isNotFound() && !was.isEmpty()) {
    for (AttrKey key :
         {AttrKey::underlineStyle, AttrKey::underlineColor, AttrKey::backgroundColor, AttrKey::foregroundColor}) {
      layout_->removeRenderingAttribute(key, was);
    }
    for (const auto& [key, value] : markedTextAttributes_) {
      (void)value;
      layout_->removeRenderingAttribute(key, was);
    }
    // Links may be drawn with the same keys as the marking, in which case the removal above took
    // theirs as well.
    refreshLinkAttributes(was);
  }
  updateTypingAttributes();
}

void TextView::cancelComposition() {
  if (!hasMarkedText()) return;
  // Both are copied because clearMarking resets them before the text is put back.
  const Range target = marked_;
  const AttributedString original = compositionOriginal_;
  suppressUndo_ = true;
  const bool allowed = shouldChangeText(target, original.string());
  suppressUndo_ = false;
  // Comes before the edit, while the range still matches the characters it was drawn on. After a
  // refusal the composed characters stay in the storage, unmarked.
  clearMarking();
  if (!allowed) return;
  ++ownEditDepth_;
  storage_->replaceCharacters(target, original);
  discardMapping();
  setSelectedRanges({Range(target.location, original.length())}, Affinity::downstream, false);
  --ownEditDepth_;
  didChangeText();
}

// Answers in screen coordinates for the first segment of the range only, and reports in actual the
// part this covers. An empty range gives the caret's rectangle and an empty part.
QRectF TextView::firstRectForCharacterRange(Range range, Range* actual) {
  range = range.intersection(Range(0, storage_->length()));
  QRectF rect;
  Range covered(range.location, 0);
  if (range.isEmpty()) {
    rect = caretRectForLocation(range.location, affinity_);
  } else {
    layout_->ensureLayout(range);
    layout_->enumerateSegments(range, LayoutManager::SegmentType::standard, {}, [&](Range part, QRectF frame, qreal) {
      rect = frame.translated(textContainerOrigin());
      covered = part;
      // Ends the enumeration after the first segment.
      return false;
    });
  }
  if (actual) *actual = covered;
  const QRectF inWidget = widgetFromView(rect);
  return QRectF(mapToGlobal(inWidget.topLeft()), inWidget.size());
}

void TextView::inputMethodEvent(QInputMethodEvent* event) {
  CurrentEventScope scope(*this, {EventInfo::Type::keyDown, 0, QGuiApplication::keyboardModifiers(), {}});
  if (!editable_) {
    event->ignore();
    return;
  }
  const QString commit = event->commitString();
  const QString preedit = event->preeditString();
  Range replacement = Range::notFound();
  // Qt gives the replacement relative to the cursor. With the caret at 10, a start of -2 and a
  // length of 2 name (8, 2); both ends are clamped to the storage.
  if (event->replacementLength() > 0 || event->replacementStart() != 0) {
    const qsizetype base = hasMarkedText() ? marked_.location : selectedRange().location;
    const qsizetype start = std::clamp<qsizetype>(base + event->replacementStart(), 0, storage_->length());
    replacement = Range(start, std::clamp<qsizetype>(event->replacementLength(), 0, storage_->length() - start));
  }
  if (!commit.isEmpty()) {
    // The commit comes before the preedit, as one event may carry both: the new composition then
    // starts from text that holds the commit. The replacement is used up here, so the preedit
    // cannot replace it again.
    insertText(commit, hasMarkedText() ? Range::notFound() : replacement);
    replacement = Range::notFound();
  } else if (hasMarkedText() && preedit.isEmpty()) {
    // Neither commit nor preedit: the input method has dropped the composition.
    cancelComposition();
  }
  if (!preedit.isEmpty()) {
    Range selected(preedit.size(), 0);
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
      if (attribute.type == QInputMethodEvent::Cursor) selected = Range(attribute.start, 0);
    }
    // The input method's highlighting of clauses travels with the marked text.
    AttributedString marked(preedit);
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
      if (attribute.type != QInputMethodEvent::TextFormat) continue;
      const QTextCharFormat format = attribute.value.value<QTextFormat>().toCharFormat();
      // Cut to the preedit, since the attribute's range comes from the input method.
      const Range part = Range(attribute.start, attribute.length).intersection(Range(0, preedit.size()));
      if (part.isEmpty()) continue;
      if (format.hasProperty(QTextFormat::BackgroundBrush)) {
        marked.addAttribute(AttrKey::backgroundColor,
                            QVariant::fromValue(Color::fromQColor(format.background().color())), part);
      }
      if (format.underlineStyle() != QTextCharFormat::NoUnderline)
        marked.addAttribute(AttrKey::underlineStyle, 1, part);
    }
    setMarkedText(marked, selected, replacement);
  }
  event->accept();
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const {
  // Measuring a rectangle may lay out text, which a const view could not do.
  auto* self = const_cast<TextView*>(this);
  const Range selection = selectedRange();
  const QString& text = storage_->string();
  // Surrounding text, cursor and anchor all count from this paragraph. If it starts at 20, the
  // selection (25, 3) gives anchor 5 and cursor 8, while the absolute position is 28.
  const Range paragraph = textutil::paragraphRange(text, Range(selection.location, 0));
  auto widgetRect = [&](Range range) {
    const QRectF screen = self->firstRectForCharacterRange(range);
    return QRectF(mapFromGlobal(screen.topLeft()), screen.size());
  };
  switch (query) {
    case Qt::ImEnabled:
      return editable_;
    case Qt::ImCursorRectangle:
      // During a composition this is the first segment of the marked text, not the caret inside
      // it.
      return widgetRect(hasMarkedText() ? marked_ : Range(selection.end(), 0));
    case Qt::ImAnchorRectangle:
      return widgetRect(Range(selection.location, 0));
    case Qt::ImFont:
      return typingAttributes_.get<QFont>(AttrKey::font).value_or(font());
    case Qt::ImCursorPosition:
      return int(selection.end() - paragraph.location);
    case Qt::ImAnchorPosition:
      return int(selection.location - paragraph.location);
    case Qt::ImAbsolutePosition:
      return int(selection.end());
    case Qt::ImSurroundingText:
      return text.mid(paragraph.location, paragraph.length);
    case Qt::ImCurrentSelection:
      return text.mid(selection.location, selection.length);
    case Qt::ImHints:
      return int(Qt::ImhMultiLine);
    case Qt::ImMaximumTextLength:
      return QVariant();
    default:
      return QWidget::inputMethodQuery(query);
  }
}

}  // namespace nv::platform
