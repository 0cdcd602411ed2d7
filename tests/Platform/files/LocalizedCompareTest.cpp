// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QStringList>
#include <thread>

#include "Platform/files/LocalizedCompare.h"

using namespace nv::platform;

namespace {

// Checks localizedStandardCompare against a table of pairs and then in sorts running on several
// threads at once. sign() reduces its result to -1, 0 or 1, because only the sign of a comparison
// has a meaning.
int sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

TEST(LocalizedStandardCompare, OrdersNamesLikeAFileBrowser) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  // Digits count as numbers, so 9 comes before 10. In img2 and img02b the numbers are equal and
  // the rest decides, '.' before 'b'. Names that differ only in case compare equal.
  const Case cases[] = {
      {"file9.md", "file10.md", -1}, {"file10.md", "file9.md", 1},   {"a.md", "A.md", 0}, {"Notes.md", "notes.md", 0},
      {"apple.md", "Banana.md", -1}, {"img2.png", "img02b.png", -1}, {"z.md", "a.md", 1}, {"", "a", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sign(localizedStandardCompare(QString::fromUtf8(c.a), QString::fromUtf8(c.b))), c.order)
        << c.a << " vs " << c.b;
  }
}

TEST(LocalizedStandardCompare, SortsFromSeveralThreadsAlike) {
  const QStringList names{"file10.md", "File2.md", "file1.md", "b.md", "A.md"};
  const QStringList expected{"A.md", "b.md", "file1.md", "File2.md", "file10.md"};
  // One list per thread, so the comparison is all that they share.
  std::vector<QStringList> results(4, names);
  std::vector<std::thread> threads;
  for (QStringList& list : results) {
    threads.emplace_back([&list] {
      for (int i = 0; i < 200; ++i) {
        std::sort(list.begin(), list.end(),
                  [](const QString& a, const QString& b) { return localizedStandardCompare(a, b) < 0; });
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (const QStringList& list : results) EXPECT_EQ(list, expected);
}
