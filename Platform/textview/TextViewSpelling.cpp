// Spelling and substitution switches and the spelling marks.
#include "Platform/textview/TextView.h"

namespace nv::platform {

void TextView::setContinuousSpellCheckingEnabled(bool on) {
  continuousSpelling_ = on;
  if (!on) layout_->removeRenderingAttribute(AttrKey::spellingState, Range(0, storage_->length()));
}

void TextView::toggleContinuousSpellChecking() { setContinuousSpellCheckingEnabled(!continuousSpelling_); }
void TextView::toggleGrammarChecking() { grammarChecking_ = !grammarChecking_; }
void TextView::toggleAutomaticSpellingCorrection() { spellingCorrection_ = !spellingCorrection_; }
void TextView::toggleAutomaticQuoteSubstitution() { quoteSubstitution_ = !quoteSubstitution_; }

void TextView::setSpellingState(int state, Range range) {
  range = range.intersection(Range(0, storage_->length()));
  if (range.isEmpty()) return;
  layout_->removeRenderingAttribute(AttrKey::spellingState, range);
  if (state == 0) return;
  // Text marked with spellingState 0 in the storage keeps no marks.
  storage_->enumerateAttribute(AttrKey::spellingState, range, {}, [&](const QVariant* value, Range run, bool&) {
    if (value && value->canConvert<int>() && value->toInt() == 0) return;
    layout_->addRenderingAttribute(AttrKey::spellingState, state, run);
  });
}

}  // namespace nv::platform
