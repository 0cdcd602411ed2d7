// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/coordinator/FormatReplacement.h"

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/text/TextStorage.h"

namespace nv {

// Carries out the format actions' edits on the text view while isProgrammaticEdit is set. Both
// replacement functions open a ProgrammaticEditScope, whose destructor puts the earlier value back
// on every way out, a refused edit included, so scopes may nest.
ProgrammaticEditScope::ProgrammaticEditScope(NativeTextViewCoordinator& coordinator)
    : coordinator_(coordinator), previous_(coordinator.isProgrammaticEdit) {
  coordinator.isProgrammaticEdit = true;
}

ProgrammaticEditScope::~ProgrammaticEditScope() { coordinator_.isProgrammaticEdit = previous_; }

bool replaceKeepingText(NativeTextViewCoordinator& coordinator, NativeTextView& view, platform::Range range,
                        const QString& replacement, qsizetype keptOffset, platform::Range kept) {
  platform::TextStorage& storage = view.textStorage();
  platform::AttributedString attributed(replacement, view.typingAttributes());
  // `kept` counts in the storage as it is now, so its text has to be copied out before the
  // replacement below moves or removes it.
  if (kept.length > 0 && keptOffset >= 0 && keptOffset + kept.length <= replacement.size() && kept.location >= 0 &&
      kept.end() <= storage.length())
    attributed.replaceCharacters(platform::Range(keptOffset, kept.length), storage.substring(kept));
  const ProgrammaticEditScope scope(coordinator);
  // Asked before the storage is touched: a refusal leaves the text as it was, and didChangeText
  // follows only a change that took place.
  if (!view.shouldChangeText(range, replacement)) return false;
  storage.replaceCharacters(range, attributed);
  view.didChangeText();
  return true;
}

bool replacePlainly(NativeTextViewCoordinator& coordinator, NativeTextView& view, platform::Range range,
                    const QString& replacement) {
  const ProgrammaticEditScope scope(coordinator);
  return view.replaceCharacters(range, replacement);
}

}  // namespace nv
