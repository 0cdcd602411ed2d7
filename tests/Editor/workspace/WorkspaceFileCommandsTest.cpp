// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "Editor/workspace/WorkspaceFileCommands.h"

namespace nv {
namespace {

using relocation::relocatedURL;

// The comparison is exact, including the lower-case "to" in "Move to Trash".
TEST(WorkspaceFileCommandsTest, ActionNames) {
  EXPECT_EQ(actionName(WorkspaceFileCommand::newDocument), QStringLiteral("New Document"));
  EXPECT_EQ(actionName(WorkspaceFileCommand::newFolder), QStringLiteral("New Folder"));
  EXPECT_EQ(actionName(WorkspaceFileCommand::rename), QStringLiteral("Rename"));
  EXPECT_EQ(actionName(WorkspaceFileCommand::move), QStringLiteral("Move"));
  EXPECT_EQ(actionName(WorkspaceFileCommand::moveToTrash), QStringLiteral("Move to Trash"));
}

// The moved item takes the new path, and what lies below it keeps the rest of its own:
// "/ws/a/x/y.md" swaps "/ws/a" for "/ws/box/b". A result of nullopt says that the move does not
// affect the path.
TEST(WorkspaceFileCommandsTest, PathsFollowAMovedItem) {
  const QString from = QStringLiteral("/ws/a");
  const QString to = QStringLiteral("/ws/box/b");
  EXPECT_EQ(relocatedURL(QStringLiteral("/ws/a"), from, to), to);
  EXPECT_EQ(relocatedURL(QStringLiteral("/ws/a/x/y.md"), from, to), QStringLiteral("/ws/box/b/x/y.md"));
  // Whole components only.
  EXPECT_EQ(relocatedURL(QStringLiteral("/ws/ab"), from, to), std::nullopt);
  // The parent of a moved item stays where it is.
  EXPECT_EQ(relocatedURL(QStringLiteral("/ws"), from, to), std::nullopt);
  // Paths differing only in letter case are different items.
  EXPECT_EQ(relocatedURL(QStringLiteral("/ws/A"), from, to), std::nullopt);
  EXPECT_TRUE(relocation::liesAtOrInside(QStringLiteral("/ws/a/b"), from));
  EXPECT_FALSE(relocation::liesAtOrInside(QStringLiteral("/ws/a.md"), from));
}

// Four entries become three: the identity "moved" takes the key "/ws/Ideas.md", and the "stale"
// one already there is dropped, whatever order the hash is walked in. Entries outside the move
// keep their keys.
TEST(WorkspaceFileCommandsTest, EditorIdentitiesFollowAndTheMovedOneWins) {
  const QHash<QString, QString> ids{{QStringLiteral("/ws/notes.md"), QStringLiteral("moved")},
                                    {QStringLiteral("/ws/Ideas.md"), QStringLiteral("stale")},
                                    {QStringLiteral("/ws/d/x.md"), QStringLiteral("x")},
                                    {QStringLiteral("/ws/other.md"), QStringLiteral("other")}};
  const auto renamed =
      relocation::relocatedEditorIDs(ids, QStringLiteral("/ws/notes.md"), QStringLiteral("/ws/Ideas.md"));
  EXPECT_EQ(renamed, (QHash<QString, QString>{{QStringLiteral("/ws/Ideas.md"), QStringLiteral("moved")},
                                              {QStringLiteral("/ws/d/x.md"), QStringLiteral("x")},
                                              {QStringLiteral("/ws/other.md"), QStringLiteral("other")}}));
  // Moving a folder rewrites the keys below it, though the folder itself has no entry. Nothing was
  // stored under "/ws/e", so all four entries survive.
  const auto folder = relocation::relocatedEditorIDs(ids, QStringLiteral("/ws/d"), QStringLiteral("/ws/e"));
  EXPECT_EQ(folder.value(QStringLiteral("/ws/e/x.md")), QStringLiteral("x"));
  EXPECT_FALSE(folder.contains(QStringLiteral("/ws/d/x.md")));
  EXPECT_EQ(folder.size(), 4);
}

}  // namespace
}  // namespace nv
