// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Numbers the identical tables of one parse, 0, 1, 2, … in document order,
// so that the table pass can tell them apart without using their location.
// One instance per parse result (or styling run), shared by its copies; it
// only grows. Its lock may be held while the parsed-table cache's lock is
// taken, never the reverse.
#include <QHash>
#include <QSet>
#include <QStringView>
#include <mutex>
#include <optional>
#include <vector>

#include "MarkdownEngine/styling/RestyleScope.h"

namespace nv {

class TableOccurrences {
 public:
  // `token`'s index among the tables of `tableTokens` (all table tokens of
  // `text`, in document order) with the same source; nothing when its text
  // is no table. The first question about a token length indexes every
  // table of that length.
  std::optional<qsizetype> occurrenceIndex(const MarkdownToken& token, const std::vector<IndexedToken>& tableTokens,
                                           QStringView text);

 private:
  std::mutex lock_;
  QHash<qsizetype, qsizetype> indexByLocation_;
  QSet<qsizetype> countedLengths_;
};

}  // namespace nv
