// Spelling marks stay out of code, math, links and tables of the current
// parse; toggled spelling options become the user's preferences.
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/syntax/tokens/TokenQueries.h"
#include "MarkdownEngine/view/NativeTextView.h"

namespace nv {

using platform::Range;

bool NativeTextViewCoordinator::refusesSpellingMark(Range range, const QString& text) {
  const std::shared_ptr<const ParsedDocument> parse = parseDocument(text);
  // The substring tests only decide whether the token lists are worth reading.
  if (text.contains(u'`') && tokensIntersect(range, parse->codeTokens)) return true;
  if (text.contains(u'$') &&
      (tokensContain(range.location, parse->latexTokens) || tokensContain(range.location, parse->blockLatexTokens)))
    return true;
  if (tokensIntersect(range, parse->wikiLinkTokens) || tokensIntersect(range, parse->imageEmbedTokens) ||
      tokensIntersect(range, parse->tableTokens))
    return true;
  for (const MarkdownToken& token : parse->tokens)
    if (token.kind.tag() == MarkdownTokenKind::Tag::link && token.range.intersects(range)) return true;
  return false;
}

void NativeTextViewCoordinator::captureSpellingPreferences(platform::TextView* view) {
  userPrefersContinuousSpellChecking = view->isContinuousSpellCheckingEnabled();
  userPrefersGrammarChecking = view->isGrammarCheckingEnabled();
  userPrefersAutomaticSpellingCorrection = view->isAutomaticSpellingCorrectionEnabled();
  userPrefersAutomaticQuoteSubstitution = view->isAutomaticQuoteSubstitutionEnabled();
  cachedSpellingDisabled.reset();
  if (onSpellCheckingPolicyChanged)
    onSpellCheckingPolicyChanged({userPrefersContinuousSpellChecking, userPrefersGrammarChecking,
                                  userPrefersAutomaticSpellingCorrection, userPrefersAutomaticQuoteSubstitution});
}

void NativeTextViewCoordinator::spellingOptionsToggled(NativeTextView& view) { captureSpellingPreferences(&view); }

}  // namespace nv
