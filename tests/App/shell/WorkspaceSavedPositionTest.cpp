// SPDX-License-Identifier: GPL-3.0-or-later
// The caret and scroll position a workspace window keeps with its scene
// state: read back for its own note only, and anything unreadable or
// another note's ignored.
#include <gtest/gtest.h>

#include "App/shell/WorkspaceSavedPosition.h"

namespace nv {
namespace {

TEST(WorkspaceSavedPositionTest, ReadsBackItsOwnNoteAsAPlaceFromAnEarlierRun) {
  WorkspaceNavigationPosition position;
  position.selectedRanges = {platform::Range(22, 0), platform::Range(40, 5)};
  position.selectionAffinity = platform::Affinity::upstream;
  position.scrollOrigin = QPointF(0, 812.5);
  position.textHash = 1234;
  position.textLength = 977;
  const QString kept = savedPositionText(QStringLiteral("/ws/Trip plan.md"), position);

  const std::optional<WorkspaceNavigationPosition> back = savedPosition(kept, QStringLiteral("/ws/Trip plan.md"));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->selectedRanges, position.selectedRanges);
  EXPECT_EQ(back->selectionAffinity, platform::Affinity::upstream);
  EXPECT_EQ(back->scrollOrigin, QPointF(0, 812.5));
  EXPECT_EQ(back->textLength, 977);
  // This run's hashes mean nothing to the next one.
  EXPECT_TRUE(back->fromEarlierRun);
  EXPECT_FALSE(savedPosition(kept, QStringLiteral("/ws/Other.md")));
}

TEST(WorkspaceSavedPositionTest, IgnoresWhatItCannotTrust) {
  const QString note = QStringLiteral("/ws/a.md");
  const QString cases[] = {
      QString(),
      QStringLiteral("not json"),
      QStringLiteral(R"(["/ws/a.md"])"),
      QStringLiteral(R"({"document":"/ws/a.md","ranges":[]})"),
      QStringLiteral(R"({"document":"/ws/a.md","ranges":[[-1,0]]})"),
      QStringLiteral(R"({"document":"/ws/a.md","ranges":[[2.5,0]]})"),
      QStringLiteral(R"({"document":"/ws/a.md","ranges":[[1]]})"),
      QStringLiteral(R"({"document":"/ws/a.md","ranges":[["1","0"]]})"),
      QStringLiteral(R"({"document":"/ws/a.md","ranges":[[1e300,0]]})"),
  };
  for (const QString& text : cases) EXPECT_FALSE(savedPosition(text, note)) << text.toStdString();
  // A scroll origin that is no number is the top.
  const auto top = savedPosition(QStringLiteral(R"({"document":"/ws/a.md","ranges":[[3,0]],"scrollY":"x"})"), note);
  ASSERT_TRUE(top);
  EXPECT_EQ(top->scrollOrigin, QPointF(0, 0));
  EXPECT_EQ(top->textLength, -1) << "a place kept without its text's length moves with nothing";
}

}  // namespace
}  // namespace nv
