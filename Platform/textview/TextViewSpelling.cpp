// SPDX-License-Identifier: GPL-3.0-or-later
// Spelling and substitution switches, the spelling marks and their menu items.
#include <QMenu>

#include "Platform/spelling/SpellChecker.h"
#include "Platform/textview/ContinuousSpelling.h"
#include "Platform/textview/TextView.h"

namespace nv::platform {

namespace {

// Makes the spelling helper when it is first needed, sets and clears spelling marks, and adds menu
// items for a marked word. The marks are rendering attributes of the layout; the storage is only
// read for them, to find runs that opt out. Menu actions run later, so they carry the word and its
// range with them.
constexpr int suggestionLimit = 5;

}  // namespace

ContinuousSpelling& TextView::spelling() {
  if (!spelling_) spelling_ = std::make_unique<ContinuousSpelling>(*this);
  return *spelling_;
}

SpellChecker& TextView::spellChecker() { return spelling().checker(); }

void TextView::setSpellChecker(SpellChecker* checker) { spelling().setChecker(checker); }

// Reads the member itself, because spelling() would create a helper just to find it idle.
bool TextView::hasPendingSpellChecks() const { return spelling_ && !spelling_->isIdle(); }

void TextView::setContinuousSpellCheckingEnabled(bool on) {
  continuousSpelling_ = on;
  // Marks go from the whole text even when no helper exists, since setSpellingState can set them
  // without one.
  if (!on) layout_->removeRenderingAttribute(AttrKey::spellingState, Range(0, storage_->length()));
  // Switching off needs no helper, so one is not created for it.
  if (on || spelling_) spelling().setEnabled(on);
}

void TextView::toggleContinuousSpellChecking() { setContinuousSpellCheckingEnabled(!continuousSpelling_); }
void TextView::toggleAutomaticSpellingCorrection() { spellingCorrection_ = !spellingCorrection_; }
void TextView::toggleAutomaticQuoteSubstitution() { quoteSubstitution_ = !quoteSubstitution_; }

void TextView::setSpellingState(int state, Range range) {
  range = range.intersection(Range(0, storage_->length()));
  if (range.isEmpty()) return;
  // The old marks go first, so a new state replaces them and state 0 is a plain clear. Runs
  // skipped below end up unmarked too.
  layout_->removeRenderingAttribute(AttrKey::spellingState, range);
  if (state == 0) return;
  // Text marked with spellingState 0 in the storage keeps no marks.
  storage_->enumerateAttribute(AttrKey::spellingState, range, {}, [&](const QVariant* value, Range run, bool&) {
    if (value && value->canConvert<int>() && value->toInt() == 0) return;
    layout_->addRenderingAttribute(AttrKey::spellingState, state, run);
  });
}

void TextView::addSpellingItems(QMenu& menu, qsizetype index) {
  if (!spelling_ || !continuousSpelling_ || index == NotFound) return;
  const Range word = spelling_->markedWordAt(index);
  if (word.isNotFound()) return;
  const QString text = storage_->string().mid(word.location, word.length);
  // The menu acts later: it changes the word only while it is still there.
  auto stillThere = [this, word, text] {
    // An edit before the word shifts other text into its range, which the comparison notices even
    // when the length still fits.
    return word.end() <= storage_->length() && storage_->string().mid(word.location, word.length) == text;
  };
  const QStringList guesses = spellChecker().suggestions(text, suggestionLimit);
  for (const QString& guess : guesses) {
    QAction* item = menu.addAction(guess, this, [this, word, guess, stillThere] {
      if (!stillThere()) return;
      // Coalescing ends before and after, so the correction does not join the typing around it in
      // one undo step.
      breakUndoCoalescing();
      // The caret goes behind the guess, and only when the change was made: a guess of 6 units for
      // a word at 10 puts it at 16.
      if (replaceCharacters(word, guess)) setSelectedRange(Range(word.location + guess.size(), 0));
      breakUndoCoalescing();
    });
    item->setObjectName(QStringLiteral("spellingGuess"));
  }
  if (guesses.isEmpty()) menu.addAction(tr("No Guesses Found"))->setEnabled(false);
  menu.addSeparator();
  QAction* learn = menu.addAction(tr("Learn Spelling"), this, [this, text] { spellChecker().learn(text); });
  learn->setObjectName(QStringLiteral("learnSpelling"));
  QAction* ignore = menu.addAction(tr("Ignore Spelling"), this, [this, text] { spellChecker().ignore(text); });
  ignore->setObjectName(QStringLiteral("ignoreSpelling"));
  menu.addSeparator();
}

}  // namespace nv::platform
