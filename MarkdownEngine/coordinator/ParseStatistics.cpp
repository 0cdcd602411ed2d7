#include "MarkdownEngine/coordinator/ParseStatistics.h"

#include "MarkdownEngine/coordinator/FindText.h"
#include "MarkdownEngine/syntax/tokens/DocumentParseState.h"

namespace nv::parsestatistics {

MarkdownTextStatistics countDocument(const QString& text, const MarkdownTokens& tokens) {
  const QString visible = NativeTextViewCoordinator::FindText::make(text, hiddenMarkupRanges(tokens)).text;
  return countTextStatistics(visible, {platform::Range(0, visible.size())}, false);
}

std::shared_ptr<const void> countParse(const DocumentParseState& state) {
  const DocumentParseState::Snapshot snapshot = state.snapshot();
  if (!snapshot.valid) return nullptr;
  return std::make_shared<const MarkdownTextStatistics>(countDocument(snapshot.chars, snapshot.tokens));
}

}  // namespace nv::parsestatistics
