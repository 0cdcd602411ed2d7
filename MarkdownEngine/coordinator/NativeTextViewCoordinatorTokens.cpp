// SPDX-License-Identifier: GPL-3.0-or-later
// The emphasis and highlight tokens holding a range, which the format
// actions unwrap and the selection's format state reports.
#include <algorithm>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"

namespace nv {

namespace {

bool tokenLookupHolds(const MarkdownToken& token, platform::Range range) {
  return token.range.location <= range.location && token.range.end() >= range.end();
}

std::optional<MarkdownToken> tokenLookupFirst(const MarkdownTokens& tokens, platform::Range range,
                                              MarkdownTokenKind::Tag tag) {
  for (const MarkdownToken& token : tokens) {
    const MarkdownTokenKind::Tag kind = token.kind.tag();
    if ((kind == tag || kind == MarkdownTokenKind::Tag::boldItalic) && tokenLookupHolds(token, range)) return token;
  }
  return std::nullopt;
}

}  // namespace

std::optional<MarkdownToken> NativeTextViewCoordinator::boldToken(const QString& text, platform::Range range) {
  return tokenLookupFirst(parseDocument(text)->tokens, range, MarkdownTokenKind::Tag::bold);
}

std::optional<MarkdownToken> NativeTextViewCoordinator::italicToken(const QString& text, platform::Range range) {
  return tokenLookupFirst(parseDocument(text)->tokens, range, MarkdownTokenKind::Tag::italic);
}

std::optional<MarkdownToken> NativeTextViewCoordinator::highlightToken(const QString& text, platform::Range range) {
  const TokenList& highlights = parseDocument(text)->highlightTokens;
  // The first highlight starting after the range's start; the one before it is the candidate.
  const auto after =
      std::upper_bound(highlights.cbegin(), highlights.cend(), range.location,
                       [](qsizetype location, const MarkdownToken& token) { return location < token.range.location; });
  if (after == highlights.cbegin()) return std::nullopt;
  const MarkdownToken& candidate = *std::prev(after);
  if (!tokenLookupHolds(candidate, range)) return std::nullopt;
  return candidate;
}

}  // namespace nv
