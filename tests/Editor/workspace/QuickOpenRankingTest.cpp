// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "Editor/workspace/QuickOpenRanking.h"

namespace nv {
namespace {

WorkspaceFile doc(const QString& relativePath) {
  return WorkspaceFile(QStringLiteral("/ws/") + relativePath, relativePath);
}

QStringList paths(const QList<QuickOpenRanking::Match>& matches) {
  QStringList out;
  for (const auto& m : matches) out.append(m.file.relativePath);
  return out;
}

TEST(QuickOpenRankingTest, ScoresOneFileAtATime) {
  struct Case {
    QString query;
    QString path;
    qint64 score;
    QList<qint64> nameHits;
  };
  const Case cases[] = {
      // 16 for "p" at position 0, then 8 for each consecutive character.
      {"plan", "Plan.md", 1036, {0, 1, 2, 3}},
      {"plan", "archive/Plan old.md", 1032, {0, 1, 2, 3}},
      {"p l a n", "Plan.md", 1036, {0, 1, 2, 3}},
      // No "p" starts a word: the first one, one character skipped each time.
      {"pl", "Apple.md", 993, {1, 3}},
      // "b" starts a word after "-": +6, one character skipped.
      {"ab", "a-b.md", 1018, {0, 2}},
      // Position 0 gets +6 and +10, never +8.
      {"p", "p.md", 1015, {0}},
      // A consecutive word start gets both +8 and +6.
      {"-b", "-b.md", 1028, {0, 1}},
      // A letter after a digit starts a word; one after a letter never does.
      {"b", "1b.md", 1003, {1}},
      {"b", "aB.md", 997, {1}},
      // The later word start would leave no room for "b": matched again
      // without preferring word starts.
      {"ab", "xab-a.md", 1002, {1, 2}},
      // Only the folder matches: the path's score, no name hits.
      {"arch", "archive/Plan.md", 25, {}},
      {"É", "e.md", 1015, {0}},
      {"Ａ", "a.md", 1015, {0}},
      {"resume", "Re\u0301sume\u0301.md", 1050, {0, 1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    const QList<QuickOpenRanking::Match> ranked = QuickOpenRanking::rank(c.query, {doc(c.path)}, 10);
    ASSERT_EQ(ranked.size(), 1) << c.query.toStdString() << " / " << c.path.toStdString();
    EXPECT_EQ(ranked[0].score, c.score) << c.query.toStdString() << " / " << c.path.toStdString();
    EXPECT_EQ(ranked[0].nameHits, c.nameHits) << c.query.toStdString() << " / " << c.path.toStdString();
  }
}

TEST(QuickOpenRankingTest, RanksNamesAbovePathsThenByPath) {
  const QList<WorkspaceFile> files{
      doc("archive/Plan old.md"), doc("archive/Notes.md"), doc("b/Plan.md"), doc("a/Plan.md"), doc("Plan.md"),
      doc("Unrelated.md"),        doc("Search.md")};
  const auto ranked = QuickOpenRanking::rank(QStringLiteral("plan"), files, 10);
  EXPECT_EQ(paths(ranked), (QStringList{"a/Plan.md", "b/Plan.md", "Plan.md", "archive/Plan old.md"}));
  // "arch" lies in the name "Search" and otherwise only in folders, far below.
  const auto byPath = QuickOpenRanking::rank(QStringLiteral("arch"), files, 10);
  EXPECT_EQ(paths(byPath), (QStringList{"Search.md", "archive/Notes.md", "archive/Plan old.md"}));
  EXPECT_EQ(byPath[0].score, 1016);
  EXPECT_EQ(byPath[1].score, 24);
  EXPECT_TRUE(byPath[1].nameHits.isEmpty());
  EXPECT_EQ(paths(QuickOpenRanking::rank(QStringLiteral("plan"), files, 2)), (QStringList{"a/Plan.md", "b/Plan.md"}));
  EXPECT_TRUE(QuickOpenRanking::rank(QStringLiteral("plan"), files, 0).isEmpty());
  EXPECT_TRUE(QuickOpenRanking::rank(QStringLiteral("zzz"), files, 10).isEmpty());
}

TEST(QuickOpenRankingTest, AnEmptyQueryKeepsTheListingOrder) {
  const QList<WorkspaceFile> files{doc("b.md"), doc("a.md"), doc("c.md")};
  for (const QString& query : {QString(), QStringLiteral("  "), QStringLiteral("\t\u3000")}) {
    const auto ranked = QuickOpenRanking::rank(query, files, 2);
    EXPECT_EQ(paths(ranked), (QStringList{"b.md", "a.md"}));
    for (const auto& m : ranked) {
      EXPECT_EQ(m.score, 0);
      EXPECT_TRUE(m.nameHits.isEmpty());
    }
  }
}

}  // namespace
}  // namespace nv
