#include "MarkdownEngine/coordinator/ParseStatistics.h"

#include <algorithm>
#include <utility>

#include "MarkdownEngine/coordinator/FindText.h"
#include "MarkdownEngine/syntax/tokens/DocumentParseState.h"

namespace nv::parsestatistics {

MarkdownTextStatistics countDocument(const QString& text, const MarkdownTokens& tokens) {
  // Block by block: a token hides only markup inside its block, so the
  // text a reader sees is the visible runs of each block in turn, and no
  // list of the whole note's hidden ranges is made or sorted.
  TextStatisticsCounter counter;
  QList<platform::Range> hidden;
  qsizetype cursor = 0;
  const auto feedBlock = [&] {
    std::sort(hidden.begin(), hidden.end(),
              [](const platform::Range& a, const platform::Range& b) { return a.location < b.location; });
    for (const platform::Range& range : std::as_const(hidden)) {
      if (range.length <= 0 || range.end() > text.size()) continue;
      if (cursor < range.location) counter.feed(QStringView(text).sliced(cursor, range.location - cursor));
      cursor = std::max(cursor, range.end());
    }
    hidden.clear();
  };
  qsizetype block = -1;
  for (auto it = tokens.begin(), end = tokens.end(); it != end; ++it) {
    if (it.blockStart() != block) feedBlock();
    block = it.blockStart();
    appendHiddenMarkup(it.stored(), block, hidden);
  }
  feedBlock();
  if (cursor < text.size()) counter.feed(QStringView(text).sliced(cursor));
  return counter.statistics();
}

std::shared_ptr<const void> countParse(const DocumentParseState& state) {
  const DocumentParseState::Snapshot snapshot = state.snapshot();
  if (!snapshot.valid) return nullptr;
  return std::make_shared<const MarkdownTextStatistics>(countDocument(snapshot.chars, snapshot.tokens));
}

}  // namespace nv::parsestatistics
