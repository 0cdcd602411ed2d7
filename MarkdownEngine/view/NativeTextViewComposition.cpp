// SPDX-License-Identifier: GPL-3.0-or-later
// The text view's side of input-method composition: the marked-text update
// with its restyle through the coordinator, the composition drawing, the
// reveal and the typography refresh held back while a composition runs, and
// the appearance notification of the code highlighter.
#include <QInputMethodEvent>
#include <QPointer>
#include <utility>

#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/NativeTextViewCoordinating.h"
#include "Platform/runtime/NotificationCenter.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/text/TextUtil.h"

namespace nv {

using platform::AttributedString;
using platform::AttrKey;
using platform::Range;

// Takes an input-method composition from its event to restyled text. inputMethodEvent hands an
// event on to the platform view or, for an empty one, cancels through setMarkedText. That method
// keeps a reduced copy of the marked text in markedTextDrawing, lets the platform change the text,
// then has the coordinator restyle the paragraph. Two fields hold waiting work:
// deferredCompositionReveal is used up at the end of setMarkedText, pendingTypographyRefresh on a
// later main-queue turn once no marked text is left.
void NativeTextView::setMarkedText(const AttributedString& text, Range selected, Range replacement) {
  // Read before the platform call, which replaces the marked range and the text that these three
  // values describe.
  const bool hadMarkedText = hasMarkedText();
  const qsizetype oldStart = hadMarkedText ? markedRange().location : 0;
  const bool oldInTable = hadMarkedText && cachedTableToken(oldStart).has_value();

  markedTextDrawing = makeMarkedTextDrawing(text);
  // True just for the platform call; a typography refresh that finds it set gives way.
  isUpdatingComposition = true;
  platform::TextView::setMarkedText(text, selected, replacement);
  isUpdatingComposition = false;
  if (!hasMarkedText()) markedTextDrawing.reset();

  if (auto* coordinator = dynamic_cast<NativeTextViewCoordinating*>(delegate())) {
    // Stays empty for a plain cancel outside a table, which then restyles nothing here. For a
    // cancel in a table the old start is clamped: a start of 40 in a text now 38 long gives the
    // empty range at 38.
    std::optional<Range> picked;
    const Range marked = markedRange();
    if (hasMarkedText() && !marked.isNotFound() && marked.length > 0)
      picked = marked;
    else if (hadMarkedText && oldInTable)
      // A cancelled composition in a table drawn as an image: its picture is redrawn without it.
      picked = Range(std::min(oldStart, textStorage().length()), 0);
    if (picked) {
      // Comes before the restyle, so that the restyle already runs under the new parse generation.
      coordinator->noteCompositionChange();
      coordinator->restyleDocument({platform::textutil::paragraphRange(string(), *picked)}, picked);
    }
  }

  if (deferredCompositionReveal) {
    // Copied and cleared before the call, so a nested setMarkedText cannot run the same reveal
    // again.
    const Range reveal = *deferredCompositionReveal;
    deferredCompositionReveal.reset();
    revealRange(reveal, false);
  }
  if (!hasMarkedText()) schedulePendingTypographyRefresh();
}

void NativeTextView::insertText(const AttributedString& text, Range replacement) {
  platform::TextView::insertText(text, replacement);
  // A commit ends the composition here.
  if (!hasMarkedText()) markedTextDrawing.reset();
  // Needs no test for marked text here: the queued block makes that test when it runs.
  schedulePendingTypographyRefresh();
}

void NativeTextView::inputMethodEvent(QInputMethodEvent* event) {
  if (holdInputWhilePasting(event)) return;
  // An event with neither commit nor preedit text, arriving over marked text, is a cancel: the
  // marked text is replaced with an empty string and the event goes no further.
  if (isEditable() && hasMarkedText() && event->commitString().isEmpty() && event->preeditString().isEmpty()) {
    setMarkedText(AttributedString(), Range(0, 0), Range::notFound());
    event->accept();
    return;
  }
  platform::TextView::inputMethodEvent(event);
}

// Starts from the bare string and copies just four attributes, so fonts and paragraph styles of
// the input method are left out. Both strings have the same characters, so each run's range fits
// the copy unchanged.
AttributedString NativeTextView::makeMarkedTextDrawing(const AttributedString& text) const {
  AttributedString drawing(text.string());
  text.enumerateAttributes(
      Range(0, text.length()), {}, [&](const platform::AttributeDict& attributes, Range run, bool&) {
        for (AttrKey key :
             {AttrKey::foregroundColor, AttrKey::backgroundColor, AttrKey::underlineStyle, AttrKey::underlineColor}) {
          const QVariant value = attributes.value(key);
          if (value.isValid()) drawing.addAttribute(key, value, run);
        }
      });
  return drawing;
}

void NativeTextView::schedulePendingTypographyRefresh() {
  if (!pendingTypographyRefresh) return;
  platform::Scheduler::mainAsync([self = QPointer<NativeTextView>(this)] {
    // Conditions are tested when the block runs, since a new composition may have begun or the
    // view may be gone. A return here or below leaves the field set, so a later call can queue the
    // refresh again; of several queued blocks, the first to run it empties the field for the rest.
    if (!self || !self->pendingTypographyRefresh || self->hasMarkedText() || self->isUpdatingComposition) return;
    auto* coordinator = dynamic_cast<NativeTextViewCoordinating*>(self->delegate());
    if (!coordinator || coordinator->isRebuildingDocument() || coordinator->isWritingToolsActive() ||
        self->isWritingToolsActive())
      return;
    // Out of the field before it runs: never twice.
    const std::function<void()> refresh = std::move(self->pendingTypographyRefresh);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly for the
    // tests of this field to hold.
    self->pendingTypographyRefresh = nullptr;
    refresh();
  });
}

void NativeTextView::viewDidChangeEffectiveAppearance() {
  platform::TextView::viewDidChangeEffectiveAppearance();
  const auto& highlighter = configuration().services.syntaxHighlighter;
  if (!highlighter) return;
  // A highlighter that gives no name gets no notification.
  if (const std::optional<QString> name = highlighter->appearanceChangeNotification())
    platform::NotificationCenter::defaultCenter().post(*name, this);
}

}  // namespace nv
