// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "MarkdownEngine/tables/ParsedTableCache.h"
#include "MarkdownEngine/tables/TableOccurrences.h"

namespace nv {
namespace {

// Checks a bounded cache of parsed tables and the numbering of identical tables in a document. The
// cache tests feed it texts from numberedTable, whose first body cell is the number, so different
// numbers give different texts and a parsed row tells which text it came from. One test fills the
// cache in a known order to see what is evicted, the other lets eight threads share one cache. The
// last test lays out a document and its tokens by hand, then asks for each table's index among
// equal ones.
QString numberedTable(int n) { return QStringLiteral("a|b\n-|-\n%1|x\n").arg(n); }

TEST(ParsedTableCache, StoresEveryReadingAndEvictsTheOldestStoredFirst) {
  ParsedTableCache cache(8192);
  const ParsedTableEntry first = cache.parsedTable(numberedTable(0));
  ASSERT_TRUE(first.table);
  EXPECT_EQ(first.table->rows, (QList<QStringList>{{"0", "x"}}));
  EXPECT_EQ(first.contentHash, tableContentHash(numberedTable(0)));
  EXPECT_NE(first.contentHash, tableContentHash(numberedTable(1)));

  // Texts that are no table are stored too.
  EXPECT_FALSE(cache.parsedTable(u"not a table"_qs).table);
  EXPECT_TRUE(cache.contains(u"not a table"_qs));

  // Number 0 and "not a table" already take two places, so the 8190 texts added here fill the
  // cache exactly, with nothing evicted yet.
  for (int n = 1; n < 8191; ++n) cache.parsedTable(numberedTable(n));
  ASSERT_EQ(cache.count(), 8192);
  // Reading the oldest does not keep it.
  EXPECT_EQ(cache.parsedTable(numberedTable(0)), first);
  cache.parsedTable(numberedTable(8191));
  EXPECT_EQ(cache.count(), 8192);
  EXPECT_FALSE(cache.contains(numberedTable(0)));
  EXPECT_TRUE(cache.contains(u"not a table"_qs));
  EXPECT_TRUE(cache.contains(numberedTable(8191)));
}

TEST(ParsedTableCache, StaysConsistentUnderConcurrentLookupsAndStores) {
  ParsedTableCache cache(64);
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 400; ++i) {
        // 7 and 100 share no factor, so each thread meets every number four times in its 400
        // steps.
        const int n = (i * 7 + t) % 100;  // overlapping texts, more than the cache holds
        const ParsedTableEntry entry = cache.parsedTable(numberedTable(n));
        // The null test must come first, because the next operand dereferences the table.
        if (!entry.table || entry.table->rows[0][0] != QString::number(n) ||
            entry.contentHash != tableContentHash(numberedTable(n)))
          ++wrong;
      }
    });
  }
  // The threads hold references to the cache and the counter, so they must end before either is
  // read or destroyed.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(cache.count(), 64);
  qsizetype held = 0;
  for (int n = 0; n < 100; ++n) held += cache.contains(numberedTable(n)) ? 1 : 0;
  EXPECT_EQ(held, 64);
}

TEST(TableOccurrences, NumbersIdenticalTablesInDocumentOrder) {
  // Two identical tables, one different table of the same length, one of
  // another length, and a "table" that does not parse.
  const QString same = u"a|b\n-|-\n1|2\n"_qs;
  const QString other = u"a|b\n-|-\n3|4\n"_qs;
  const QString longer = u"a|b\n-|-\n10|2\n"_qs;
  const QString broken = u"a|b\n \n \n \n \n"_qs;
  const QString text = same + u"\n"_qs + other + u"\n"_qs + same + u"\n"_qs + longer + u"\n"_qs + broken;
  std::vector<IndexedToken> tokens;
  qsizetype location = 0;
  for (const QString& table : {same, other, same, longer, broken}) {
    MarkdownToken token{MarkdownTokenKind::table(), platform::Range(location, table.size()), {}, {}, {}};
    tokens.push_back({qsizetype(tokens.size()), token});
    // The extra 1 steps over the line feed joined between two tables.
    location += table.size() + 1;
  }
  ASSERT_EQ(same.size(), broken.size());

  TableOccurrences occurrences;
  EXPECT_EQ(occurrences.occurrenceIndex(tokens[2].second, tokens, text), 1);
  EXPECT_EQ(occurrences.occurrenceIndex(tokens[0].second, tokens, text), 0);
  EXPECT_EQ(occurrences.occurrenceIndex(tokens[1].second, tokens, text), 0);
  EXPECT_EQ(occurrences.occurrenceIndex(tokens[3].second, tokens, text), 0);
  EXPECT_EQ(occurrences.occurrenceIndex(tokens[4].second, tokens, text), std::nullopt);
}

}  // namespace
}  // namespace nv
