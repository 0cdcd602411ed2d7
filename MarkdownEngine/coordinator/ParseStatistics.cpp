#include "MarkdownEngine/coordinator/ParseStatistics.h"

#include "MarkdownEngine/coordinator/FindText.h"
#include "MarkdownEngine/syntax/tokens/DocumentParseState.h"

namespace nv::parsestatistics {

MarkdownTextStatistics countDocument(const QString& text, const MarkdownTokens& tokens) {
  return countVisibleTextStatistics(text, hiddenMarkupRanges(tokens));
}

std::shared_ptr<const void> countParse(const DocumentParseState& state) {
  const DocumentParseState::Snapshot snapshot = state.snapshot();
  if (!snapshot.valid) return nullptr;
  return std::make_shared<const MarkdownTextStatistics>(countDocument(snapshot.chars, snapshot.tokens));
}

}  // namespace nv::parsestatistics
