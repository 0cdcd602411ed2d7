// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/tables/TableOccurrences.h"

#include "MarkdownEngine/tables/ParsedTableCache.h"

namespace nv {

// Numbers tables with equal content by walking the table tokens of one length and storing each
// number under the token's start. Later questions about that length only read the stored numbers,
// so every call on one instance must pass the same tokens and text.
std::optional<qsizetype> TableOccurrences::occurrenceIndex(const MarkdownToken& token,
                                                           const std::vector<IndexedToken>& tableTokens,
                                                           QStringView text) {
  std::lock_guard guard(lock_);
  const qsizetype length = token.range.length;
  if (!countedLengths_.contains(length)) {
    countedLengths_.insert(length);
    // Identical tables have equal lengths: one scan per distinct length.
    QHash<quint64, qsizetype> seen;
    for (const IndexedToken& indexed : tableTokens) {
      const platform::Range range = indexed.second.range;
      if (range.length != length || range.location < 0 || range.end() > text.size()) continue;
      const ParsedTableEntry entry = MarkdownStyler::parsedTable(text.sliced(range.location, length).toString());
      if (!entry.table) continue;
      // The reference starts at 0 for a new hash: equal tables at 0, 40 and 80 get 0, 1 and 2.
      qsizetype& count = seen[entry.contentHash];
      indexByLocation_.insert(range.location, count);
      ++count;
    }
  }
  const auto found = indexByLocation_.constFind(token.range.location);
  if (found == indexByLocation_.cend()) return std::nullopt;
  return *found;
}

}  // namespace nv
