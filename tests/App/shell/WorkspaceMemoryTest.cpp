// SPDX-License-Identifier: GPL-3.0-or-later
// Workspace memory: what a stored record reads as (one table), the record's
// written form, folder keys through links, and pruning past 40 folders,
// where the folder just recorded always stays.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "App/shell/WorkspaceMemory.h"
#include "Platform/files/StoredValues.h"
#include "tests/App/shell/ShellSandbox.h"

namespace nv {
namespace {

using MemoryEntry = WorkspaceMemory::Entry;

class WorkspaceMemoryTest : public nv::testing::ShellSandbox {
 protected:
  QByteArray storedBytes() const {
    return platform::storedData(*defaults, WorkspaceMemory::key()).value_or(QByteArray("<none>"));
  }
  QStringList storedFolders() const { return QJsonDocument::fromJson(storedBytes()).object().keys(); }
  // `count` folders under "m/", recorded in order.
  QStringList rememberFolders(int count) {
    QStringList folders;
    for (int i = 0; i < count; ++i) {
      // Padded to two digits, f00 to f39, so that the order of names is also the order of
      // recording.
      folders.append(makeFolder(QStringLiteral("m/f%1").arg(i, 2, 10, QLatin1Char('0'))));
      WorkspaceMemory::record(std::nullopt, {}, folders.last(), *defaults);
    }
    return folders;
  }
};

// Reading is strict about "expanded", which must be a list of strings, and lenient about the rest:
// the document may be absent or null, and unknown members are passed over. One bad entry, even
// another folder's, makes the whole record read as nothing.
TEST_F(WorkspaceMemoryTest, StoredRecordsReadAsTheirEntryOrAsNothing) {
  const QString folder = makeFolder(QStringLiteral("Notes"));
  const QByteArray key = folder.toUtf8();
  struct Case {
    const char* name;
    QVariant stored;  // invalid: nothing stored
    std::optional<MemoryEntry> expected;
  };
  // Wraps a member as the folder's entry beside a sound one for "/elsewhere", so that a case fails
  // or passes by its own member: {"expanded":[]} becomes
  // {"<folder>":{"expanded":[]},"/elsewhere":{"expanded":[]}}.
  const auto json = [&key](const QByteArray& member) {
    return QVariant(QByteArray("{\"") + key + "\":" + member + ",\"/elsewhere\":{\"expanded\":[]}}");
  };
  const std::vector<Case> cases{
      {"nothing stored", {}, std::nullopt},
      {"a document and folders", json(R"({"document":"/d.md","expanded":["a","a/b"]})"),
       MemoryEntry{QStringLiteral("/d.md"), {"a", "a/b"}}},
      {"no document", json(R"({"expanded":[]})"), MemoryEntry{std::nullopt, {}}},
      {"a null document", json(R"({"document":null,"expanded":["x"]})"), MemoryEntry{std::nullopt, {"x"}}},
      {"other members", json(R"({"expanded":["x"],"pinned":true,"v":{"w":1}})"), MemoryEntry{std::nullopt, {"x"}}},
      {"no member for the folder", QVariant(QByteArray(R"({"/elsewhere":{"expanded":[]}})")), std::nullopt},
      {"lacking expanded", json(R"({"document":"/d.md"})"), std::nullopt},
      {"another folder lacking expanded",
       QVariant(QByteArray("{\"") + key + R"(":{"expanded":[]},"/other":{"document":"/o.md"}})"), std::nullopt},
      {"a document of another type", json(R"({"document":7,"expanded":[]})"), std::nullopt},
      {"expanded not a list", json(R"({"expanded":"a"})"), std::nullopt},
      {"expanded holding a number", json(R"({"expanded":["a",1]})"), std::nullopt},
      {"an entry that is no object", json(R"(["a"])"), std::nullopt},
      {"not an object", QVariant(QByteArray(R"([{"expanded":[]}])")), std::nullopt},
      {"not JSON", QVariant(QByteArray("{\"")), std::nullopt},
      {"text instead of data", QVariant(QString::fromUtf8(json(R"({"expanded":[]})").toByteArray())), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    defaults->removeObject(WorkspaceMemory::key());
    // An invalid variant stands for no stored value, so the key stays removed for that case.
    if (c.stored.isValid()) defaults->set(c.stored, WorkspaceMemory::key());
    EXPECT_EQ(WorkspaceMemory::entry(folder, *defaults), c.expected);
  }
}

TEST_F(WorkspaceMemoryTest, RecordsAsCompactJsonAndLeavesOutAMissingDocument) {
  const QString folder = makeFolder(QStringLiteral("Notes"));
  WorkspaceMemory::record(std::nullopt, {"a", "a/b"}, folder, *defaults);
  // Compared byte for byte: no spaces, and a missing document leaves its member out instead of
  // writing null.
  EXPECT_EQ(storedBytes(), QByteArray("{\"") + folder.toUtf8() + R"(":{"expanded":["a","a/b"]}})");
  EXPECT_EQ(WorkspaceMemory::entry(folder, *defaults), (MemoryEntry{std::nullopt, {"a", "a/b"}}));

  const QString document = folder + QStringLiteral("/Read me.md");
  // The second record replaces the entry instead of merging into it: the two folders are gone and
  // there is still one key.
  WorkspaceMemory::record(document, {}, folder, *defaults);
  EXPECT_EQ(WorkspaceMemory::entry(folder, *defaults), (MemoryEntry{document, {}}));
  EXPECT_EQ(storedFolders(), QStringList{folder});
}

TEST_F(WorkspaceMemoryTest, AFolderReachedThroughALinkSharesItsRealKey) {
  const QString real = makeFolder(QStringLiteral("Real/Notes"));
  const QString link = makeLink(QStringLiteral("Link"), inHome(QStringLiteral("Real")));
  // The path takes every detour at once: Link leads to Real, "/./" and "Notes/.." drop out, and
  // the trailing slash goes, which leaves Real/Notes as the key.
  WorkspaceMemory::record(QStringLiteral("/d.md"), {"x"}, link + QStringLiteral("/./Notes/../Notes/"), *defaults);
  EXPECT_EQ(storedFolders(), QStringList{real});
  EXPECT_EQ(WorkspaceMemory::entry(real, *defaults), (MemoryEntry{QStringLiteral("/d.md"), {"x"}}));
  // Reading resolves the folder in the same way as writing, so the link finds the entry too.
  EXPECT_EQ(WorkspaceMemory::entry(link + QStringLiteral("/Notes"), *defaults),
            WorkspaceMemory::entry(real, *defaults));
}

TEST_F(WorkspaceMemoryTest, AnUnreadableRecordIsReplacedByTheNewEntryAlone) {
  const QString folder = makeFolder(QStringLiteral("Notes"));
  // The entry for "/b" lacks "expanded", which spoils the record as a whole.
  defaults->set(QByteArray(R"({"/a":{"expanded":[]},"/b":{"document":"/b.md"}})"), WorkspaceMemory::key());
  EXPECT_FALSE(WorkspaceMemory::entry(QStringLiteral("/a"), *defaults));
  // Since the old record reads as nothing, writing starts from an empty one, and the sound entry
  // for "/a" is lost with the bad one.
  WorkspaceMemory::record(std::nullopt, {}, folder, *defaults);
  EXPECT_EQ(storedFolders(), QStringList{folder});
}

// Folders that no longer exist are dropped first, and the first keys in order go only if more than
// 40 remain. Two gone: 40 + 1 - 2 = 39, so f00 stays. None gone: 41, so f00 goes. One gone: 40 + 1
// - 1 = 40, so f00 stays.
TEST_F(WorkspaceMemoryTest, PruningPast40KeepsTheFolderJustRecorded) {
  struct Case {
    const char* name;
    QString newFolder;  // relative to home; empty: one of the 40 again
    int missing;        // of the 40, deleted before the write
    int expectedCount;
    bool firstOfTheFortyGoes;
  };
  const std::vector<Case> cases{
      {"two folders gone", QStringLiteral("z-new"), 2, 39, false},
      {"none gone, new key sorts last", QStringLiteral("z-new"), 0, 40, true},
      {"none gone, new key sorts first", QStringLiteral("a-new"), 0, 40, true},
      {"one gone, new key sorts first", QStringLiteral("a-new"), 1, 40, false},
      {"a remembered folder again", QString(), 0, 40, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    defaults->removeObject(WorkspaceMemory::key());
    // Clears what the last case left, so that each case starts with 40 folders that all exist.
    QDir(inHome(QStringLiteral("m"))).removeRecursively();
    const QStringList forty = rememberFolders(WorkspaceMemory::limit);
    ASSERT_EQ(storedFolders().size(), 40);
    // The last folders go missing, so that the first stays the first.
    for (int i = 0; i < c.missing; ++i) ASSERT_TRUE(QDir(forty[39 - i]).removeRecursively());
    // A folder from the middle of the forty adds no key, so the count stays at 40 and nothing has
    // to go.
    const QString recorded = c.newFolder.isEmpty() ? forty[20] : makeFolder(c.newFolder);

    WorkspaceMemory::record(QStringLiteral("/new.md"), {}, recorded, *defaults);

    const QStringList kept = storedFolders();
    EXPECT_EQ(kept.size(), c.expectedCount);
    // This matters most for "a-new", which sorts before f00 and would be the first to go if
    // pruning went by order alone.
    EXPECT_TRUE(kept.contains(recorded));
    EXPECT_EQ(WorkspaceMemory::entry(recorded, *defaults), (MemoryEntry{QStringLiteral("/new.md"), {}}));
    EXPECT_EQ(kept.contains(forty[0]), !c.firstOfTheFortyGoes);
    for (int i = 0; i < c.missing; ++i) EXPECT_FALSE(kept.contains(forty[39 - i]));
    // Covers the folders between the first and the missing ones. With two missing, i runs from 1
    // to 37, and f38 and f39 were checked just above.
    for (int i = 1; i < 40 - c.missing; ++i) EXPECT_TRUE(kept.contains(forty[i])) << i;
  }
}

}  // namespace
}  // namespace nv
