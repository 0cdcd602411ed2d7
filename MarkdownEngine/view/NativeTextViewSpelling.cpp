// SPDX-License-Identifier: GPL-3.0-or-later
// Spelling marks kept out of code, math, links and tables, and toggled
// spelling options reported as the user's preferences.
#include "MarkdownEngine/syntax/extensions/ExtensionRegistry.h"
#include "MarkdownEngine/syntax/tokens/TokenQueries.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/NativeTextViewCoordinating.h"

namespace nv {

// Filters spelling marks before they reach the platform and reports toggled options after the
// platform has changed them. A coordinating delegate decides alone whether a mark is refused;
// without one, code and math are looked for in the text itself. Clearing a mark, state 0, is
// passed on unchecked.
void NativeTextView::setSpellingState(int state, platform::Range range) {
  if (state != 0) {
    const QString text = string();
    if (auto* coordinator = dynamic_cast<NativeTextViewCoordinating*>(delegate())) {
      if (coordinator->refusesSpellingMark(range, text)) return;
    } else {
      const bool code = text.contains(u'`');
      const bool math = text.contains(u'$');
      // Text with neither a backtick nor a dollar sign skips building the registry and the parsing
      // behind both tests.
      if (code || math) {
        const ExtensionRegistry registry(
            configuration_.extensions, DirectiveRegistry(configuration_.directives, configuration_.directiveSettings));
        if (code && rangeIsInCode(range, text, registry)) return;
        // Math is judged by the start of the range, code by the whole range.
        if (math && locationIsInMath(range.location, text, registry)) return;
      }
    }
  }
  platform::TextView::setSpellingState(state, range);
}

namespace {

void nativeSpellingToggled(NativeTextView& view) {
  if (auto* coordinator = dynamic_cast<NativeTextViewCoordinating*>(view.delegate()))
    coordinator->spellingOptionsToggled(view);
}

}  // namespace

void NativeTextView::toggleContinuousSpellChecking() {
  platform::TextView::toggleContinuousSpellChecking();
  // Reported after the toggle, so the delegate reads the new setting.
  nativeSpellingToggled(*this);
}

void NativeTextView::toggleAutomaticSpellingCorrection() {
  platform::TextView::toggleAutomaticSpellingCorrection();
  nativeSpellingToggled(*this);
}

void NativeTextView::toggleAutomaticQuoteSubstitution() {
  platform::TextView::toggleAutomaticQuoteSubstitution();
  nativeSpellingToggled(*this);
}

}  // namespace nv
