// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/coordinator/ParseStatistics.h"

#include <QHash>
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

namespace {

// Blocks an edit's parse made again but found equal to the earlier ones lie
// within one chunk of the edge of what it replaced: the text of so many
// blocks next to each edge is compared as well.
constexpr qsizetype comparedNearEdit = 2 * BlockTokenTable::pieceLimit;

DocumentCounts::Piece countBlock(QStringView text, qsizetype start, const ParsedBlock& block, std::size_t hash) {
  QList<platform::Range> hidden;
  for (const MarkdownToken& token : block.tokens) appendHiddenMarkup(token, start, hidden);
  std::sort(hidden.begin(), hidden.end(),
            [](const platform::Range& a, const platform::Range& b) { return a.location < b.location; });
  TextStatisticsCounter counter;
  const qsizetype end = start + block.length;
  qsizetype cursor = start;
  for (const platform::Range& range : std::as_const(hidden)) {
    const qsizetype from = std::max(range.location, start), to = std::min(range.end(), end);
    if (to <= from) continue;
    if (cursor < from) counter.feed(text.sliced(cursor, from - cursor));
    cursor = std::max(cursor, to);
  }
  if (cursor < end) counter.feed(text.sliced(cursor, end - cursor));
  return {counter.statistics(), counter.opening(), counter.endsInWord(), hash};
}

}  // namespace

std::shared_ptr<const DocumentCounts> countDocumentBlocks(const QString& text, const MarkdownTokens& tokens,
                                                          const DocumentCounts* before) {
  const BlockTokenTable& table = tokens.table();
  if (table.length() != text.size()) return nullptr;
  auto counts = std::make_shared<DocumentCounts>();
  counts->table = table;
  const qsizetype n = table.blockCount();
  counts->pieces.reserve(size_t(n));
  BlockTokenTable::CommonBlocks common;
  const qsizetype earlier = before ? qsizetype(before->pieces.size()) : 0;
  if (before && earlier == before->table.blockCount()) common = table.commonBlocks(before->table);
  const QStringView source(text);
  qsizetype start = 0;
  for (auto it = BlockTokenTable::BlockIterator(table, 0); it.index() < n; ++it) {
    const ParsedBlock& block = it.parsedBlock();
    const qsizetype i = it.index();
    const DocumentCounts::Piece* kept = nullptr;
    bool nearEdit = false;
    if (i < common.leading) {
      kept = &before->pieces[size_t(i)];
      nearEdit = i >= common.leading - comparedNearEdit;
    } else if (i >= n - common.trailing) {
      kept = &before->pieces[size_t(i - n + earlier)];
      nearEdit = i < n - common.trailing + comparedNearEdit;
    }
    // Shared blocks hold the same text; those found equal near the edit may not.
    const std::size_t hash = !kept || nearEdit ? qHash(source.sliced(start, block.length)) : kept->sourceHash;
    if (kept && hash == kept->sourceHash)
      counts->pieces.push_back(*kept);
    else
      counts->pieces.push_back(countBlock(source, start, block, hash));
    start += block.length;
  }
  // The pieces joined: a word running from one block into the next is one.
  MarkdownTextStatistics& total = counts->total;
  bool inWord = false;
  for (const DocumentCounts::Piece& piece : counts->pieces) {
    total.words += piece.stats.words;
    total.characters += piece.stats.characters;
    total.cjkCharacters += piece.stats.cjkCharacters;
    if (inWord && piece.opening == TextStatisticsCounter::Opening::word) --total.words;
    if (piece.opening != TextStatisticsCounter::Opening::none) inWord = piece.endsInWord;
  }
  return counts;
}

std::shared_ptr<const void> countParse(const DocumentParseState& state) {
  const DocumentParseState::Snapshot snapshot = state.snapshot();
  if (!snapshot.valid) return nullptr;
  return std::make_shared<const MarkdownTextStatistics>(countDocument(snapshot.chars, snapshot.tokens));
}

}  // namespace nv::parsestatistics
