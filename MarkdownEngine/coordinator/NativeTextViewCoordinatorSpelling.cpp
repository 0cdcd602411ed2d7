// SPDX-License-Identifier: GPL-3.0-or-later
// Spelling marks stay out of code, math, links and tables of the current
// parse; toggled spelling options become the user's preferences.
#include <algorithm>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/view/NativeTextView.h"

namespace nv {

using platform::Range;

namespace {

// A non-empty `range` overlaps the token's range; an empty one is held by
// it, ends included.
bool spellingTouches(Range range, Range token) {
  if (range.length > 0) return range.location < token.end() && token.location < range.end();
  return token.location <= range.location && range.location <= token.end();
}

// The filed lists are read where they are: made into a token table, each
// would be copied for every mark.
bool spellingListTouches(Range range, const TokenList& tokens) {
  return std::any_of(tokens.begin(), tokens.end(),
                     [&](const MarkdownToken& token) { return spellingTouches(range, token.range); });
}

bool spellingListHolds(qsizetype location, const TokenList& tokens) {
  return std::any_of(tokens.begin(), tokens.end(), [&](const MarkdownToken& token) {
    return token.range.location <= location && location <= token.range.end();
  });
}

// Whether a link of `tokens` overlaps `range`: only the blocks from the one
// holding the range's start are read, as a token lies inside its block.
bool spellingLinkIntersects(Range range, const MarkdownTokens& tokens) {
  const BlockTokenTable& table = tokens.table();
  if (table.tokenCount() == 0) return false;
  const qsizetype first = table.position(table.blockHolding(range.location)).firstToken;
  for (auto it = tokens.begin() + first, end = tokens.end(); it != end && it.blockStart() <= range.end(); ++it) {
    const MarkdownToken& token = it.stored();
    if (token.kind.tag() == MarkdownTokenKind::Tag::link && token.range.shifted(it.blockStart()).intersects(range))
      return true;
  }
  return false;
}

}  // namespace

bool NativeTextViewCoordinator::refusesSpellingMark(Range range, const QString& text) {
  const std::shared_ptr<const ParsedDocument> parse = parseDocument(text);
  if (parse->codeTokens.meets(range)) return true;
  if (spellingListHolds(range.location, parse->latexTokens) ||
      spellingListHolds(range.location, parse->blockLatexTokens))
    return true;
  if (spellingListTouches(range, parse->wikiLinkTokens) || spellingListTouches(range, parse->imageEmbedTokens) ||
      spellingListTouches(range, parse->tableTokens))
    return true;
  return spellingLinkIntersects(range, parse->tokens);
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
