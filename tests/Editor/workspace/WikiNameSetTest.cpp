// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QSet>
#include <QString>

#include "Editor/workspace/WikiNameSet.h"

namespace nv {
namespace {

QSet<QString> manyNames(int count) {
  QSet<QString> names;
  for (int i = 0; i < count; ++i) names.insert(QStringLiteral("note %1").arg(i));
  return names;
}

TEST(WikiNameSet, HoldsWhatWasInsertedAndNotWhatWasRemoved) {
  WikiNameSet names;
  EXPECT_TRUE(names.isEmpty());
  EXPECT_FALSE(names.contains(QStringLiteral("plan")));
  EXPECT_FALSE(names.remove(QStringLiteral("plan")));
  EXPECT_TRUE(names.insert(QStringLiteral("plan")));
  EXPECT_FALSE(names.insert(QStringLiteral("plan")));
  EXPECT_TRUE(names.insert(QString()));  // an empty name is a name like any other
  EXPECT_EQ(names.size(), 2);
  EXPECT_TRUE(names.contains(QStringLiteral("plan")));
  EXPECT_FALSE(names.contains(QStringLiteral("Plan")));
  EXPECT_TRUE(names.remove(QStringLiteral("plan")));
  EXPECT_FALSE(names.contains(QStringLiteral("plan")));
  EXPECT_EQ(names.toSet(), QSet<QString>{QString()});
}

// A copy keeps the names it was taken with while the original moves on,
// and the original ends where a set built afresh would be.
TEST(WikiNameSet, CopiesAreValuesAndEqualityIsBySet) {
  const QSet<QString> start = manyNames(5000);
  WikiNameSet names(start);
  const WikiNameSet copy = names;
  EXPECT_EQ(copy, names);
  QSet<QString> expected = start;
  for (int i = 0; i < 5000; i += 7) {
    const QString gone = QStringLiteral("note %1").arg(i);
    const QString made = QStringLiteral("new %1").arg(i);
    names.remove(gone);
    names.insert(made);
    expected.remove(gone);
    expected.insert(made);
  }
  EXPECT_EQ(copy.toSet(), start);
  EXPECT_EQ(copy.size(), 5000);
  EXPECT_EQ(names.toSet(), expected);
  EXPECT_EQ(names.size(), expected.size());
  EXPECT_NE(names, copy);
  EXPECT_EQ(names, WikiNameSet(expected));
  // The same names reached another way compare equal.
  WikiNameSet back = names;
  for (int i = 0; i < 5000; i += 7) {
    back.remove(QStringLiteral("new %1").arg(i));
    back.insert(QStringLiteral("note %1").arg(i));
  }
  EXPECT_EQ(back, copy);
  EXPECT_EQ(WikiNameSet(), WikiNameSet(QSet<QString>{}));
}

}  // namespace
}  // namespace nv
