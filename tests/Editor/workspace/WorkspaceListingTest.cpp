// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "Editor/documents/ImageAssets.h"
#include "Editor/workspace/CloudWorkspace.h"
#include "Editor/workspace/Workspace.h"
#include "Platform/files/PosixFileManager.h"
#include "tests/support/FileSandbox.h"

namespace nv {
namespace {

using Order = WorkspaceSortOrder;

// The local file system, with birth times chosen by the test.
class StampedFileManager : public platform::PosixFileManager {
 public:
  // Keyed by the entry's bare name, not its path, with nanoseconds as values. A name left out of
  // the map counts as having no birth time at all.
  QHash<QString, qint64> created;
  platform::FileResult<QList<platform::DirectoryEntry>> contentsOfDirectory(const QString& path) override {
    // The real listing runs first, and its error is handed on untouched, so a missing folder fails
    // here just as it does with the plain manager.
    auto entries = PosixFileManager::contentsOfDirectory(path);
    if (!entries) return entries;
    QList<platform::DirectoryEntry> out = entries.value();
    for (platform::DirectoryEntry& entry : out) {
      // Every entry is overwritten, listed in the map or not, so the birth time the disk reports
      // cannot leak into an expected order.
      entry.attributes.creationTimeNs =
          created.contains(entry.name) ? std::optional<qint64>(created.value(entry.name)) : std::nullopt;
    }
    return out;
  }
};

// Fixture around one folder, "ws", inside the sandbox. Tests fill it through file() and link(),
// then read it back through names() or Workspace::listing(), with birth times coming from the
// stamped manager and modification times from file().
class WorkspaceListingTest : public testing::FileSandbox {
 protected:
  void SetUp() override {
    FileSandbox::SetUp();
    folder = path(QStringLiteral("ws"));
    ASSERT_TRUE(QDir().mkpath(folder));
  }
  QString at(const QString& name) const { return folder + u'/' + name; }
  // The stamp comes after the write because writing sets the modification time itself. The shared
  // default of 1000 seconds makes files tie on date unless a test says otherwise.
  void file(const QString& name, qint64 modifiedSeconds = 1000) {
    write(at(name), "x");
    const timespec times[2] = {{modifiedSeconds, 0}, {modifiedSeconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(at(name)).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
  }
  // The target is stored as given, while the name is placed inside the listed folder, so a link
  // can point outside it.
  void link(const QString& target, const QString& name) {
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at(name)).constData()), 0);
  }
  // Reduces a listing to its names in order. A link shows up under its target's name, since the
  // item carries the resolved path.
  QStringList names(Order order, bool descending, bool showHidden = false) {
    QStringList out;
    for (const WorkspaceItem& item : Workspace::listing(folder, {order, descending, false, showHidden}, manager)) {
      out.append(item.name());
    }
    return out;
  }

  QString folder;
  StampedFileManager manager;
};

TEST_F(WorkspaceListingTest, OrdersInBothDirections) {
  // "Zeta" would sort last by name, yet it leads each of the six lists below: folders come before
  // files whichever order or direction is asked for.
  ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("Zeta"))));
  file(QStringLiteral("alpha.md"), 3000);
  file(QStringLiteral("note 9.md"), 2000);
  file(QStringLiteral("note 10.md"), 2000);
  file(QStringLiteral("c.png"), 1000);
  // "note 10.md" is left out on purpose and so has no birth time, while "note 9.md" and "c.png"
  // tie at 10.
  manager.created = {
      {QStringLiteral("alpha.md"), 50}, {QStringLiteral("note 9.md"), 10}, {QStringLiteral("c.png"), 10}};

  // Digits compare as numbers: 9 comes before 10, where a character comparison would put "note
  // 10.md" first because '1' sorts below '9'.
  EXPECT_EQ(names(Order::name, false), (QStringList{"Zeta", "alpha.md", "c.png", "note 9.md", "note 10.md"}));
  EXPECT_EQ(names(Order::name, true), (QStringList{"Zeta", "note 10.md", "note 9.md", "c.png", "alpha.md"}));
  // Equal dates fall back to ascending names in both directions.
  EXPECT_EQ(names(Order::modified, false), (QStringList{"Zeta", "c.png", "note 9.md", "note 10.md", "alpha.md"}));
  // Both notes carry 2000 seconds, so 9 stays ahead of 10 although the dates now run downwards.
  // Reversing the ascending list would get this wrong.
  EXPECT_EQ(names(Order::modified, true), (QStringList{"Zeta", "alpha.md", "note 9.md", "note 10.md", "c.png"}));
  // No birth time is the distant past.
  EXPECT_EQ(names(Order::created, false), (QStringList{"Zeta", "note 10.md", "c.png", "note 9.md", "alpha.md"}));
  // Descending puts 50 first, then the two files at 10 by ascending name, and the one without a
  // birth time last.
  EXPECT_EQ(names(Order::created, true), (QStringList{"Zeta", "alpha.md", "c.png", "note 9.md", "note 10.md"}));
}

TEST_F(WorkspaceListingTest, TypeOrderAndCaseTies) {
  for (const char* name : {"z.md", "c.png", "a.md", "b.mov"}) file(QString::fromUtf8(name));
  EXPECT_EQ(names(Order::type, false), (QStringList{"a.md", "z.md", "b.mov", "c.png"}));
  // The extensions turn round (png, mov, md), but "a.md" still precedes "z.md": names within one
  // type stay ascending.
  EXPECT_EQ(names(Order::type, true), (QStringList{"c.png", "b.mov", "a.md", "z.md"}));

  for (const char* name : {"z.md", "c.png", "b.mov"}) ASSERT_TRUE(QFile::remove(at(QString::fromUtf8(name))));
  // Joins the "a.md" left from above, which needs a file system that tells upper from lower case.
  file(QStringLiteral("A.md"));
  EXPECT_EQ(names(Order::name, false), (QStringList{"A.md", "a.md"}));
  // Names that differ just by case do swap when descending, unlike the name ties under the date
  // and type orders.
  EXPECT_EQ(names(Order::name, true), (QStringList{"a.md", "A.md"}));
}

TEST_F(WorkspaceListingTest, WhatIsListedAndUnderWhichPath) {
  // The link targets lie beside the listed folder, so a resolved path is easy to tell from one
  // inside it.
  ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("target/inner"))));
  write(path(QStringLiteral("target/doc.md")), "x");
  for (const char* name : {"README.MD", "notes.txt", "paper.pdf", "clip.MOV", ".hidden.md", "photo.jpeg"}) {
    file(QString::fromUtf8(name));
  }
  // The two links share a target and differ in extension. The bare one is left out; the one ending
  // in ".md" is listed under the target's path, and as a non-folder although the target is a
  // folder.
  link(path(QStringLiteral("target/inner")), QStringLiteral("folderLink"));
  link(path(QStringLiteral("target/inner")), QStringLiteral("folderLink.md"));
  link(path(QStringLiteral("target/doc.md")), QStringLiteral("docLink.md"));

  const QList<WorkspaceItem> items = Workspace::listing(folder, {Order::name, false, false, false}, manager);
  const QList<WorkspaceItem> expected{{at(QStringLiteral("clip.MOV")), false},
                                      {path(QStringLiteral("target/doc.md")), false},
                                      {path(QStringLiteral("target/inner")), false},
                                      {at(QStringLiteral("photo.jpeg")), false},
                                      {at(QStringLiteral("README.MD")), false}};
  EXPECT_EQ(items, expected);
  EXPECT_TRUE(names(Order::name, false, true).contains(QStringLiteral(".hidden.md")));
  // A folder that is not there and a path that names a file both give an empty list, not an error.
  EXPECT_TRUE(Workspace::listing(path(QStringLiteral("missing")), {}, manager).isEmpty());
  EXPECT_TRUE(Workspace::listing(at(QStringLiteral("README.MD")), {}, manager).isEmpty());
}

TEST_F(WorkspaceListingTest, TheStoreFolderStaysOutOnlyWhileItIsAStore) {
  const CloudWorkspace cloud(folder);
  ASSERT_TRUE(cloud.enable());
  EXPECT_FALSE(names(Order::name, false, true).contains(QStringLiteral(".norvel-sync")));
  // Without its marker the folder is an ordinary hidden one: listed when hidden items are shown,
  // left out when they are not. This also proves the folder existed during the check above.
  ASSERT_TRUE(QFile::remove(cloud.markerFile()));
  EXPECT_TRUE(names(Order::name, false, true).contains(QStringLiteral(".norvel-sync")));
  EXPECT_FALSE(names(Order::name, false, false).contains(QStringLiteral(".norvel-sync")));

  // The real folder has to go first, as symlink() fails when the name is already in use.
  ASSERT_TRUE(QDir(cloud.storeFolder()).removeRecursively());
  ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("real"))));
  // The folder behind the link holds genuine marker bytes, so what keeps it from counting as a
  // store is the link itself.
  write(path(QStringLiteral("real/format")), CloudWorkspace::markerBytes());
  link(path(QStringLiteral("real")), QStringLiteral(".norvel-sync"));
  // Not a store, but a link is listed only by a listed extension, which this name has not.
  EXPECT_FALSE(CloudWorkspace(folder).isEnabled());
  EXPECT_EQ(names(Order::name, false, true), QStringList{});
}

TEST(Workspace, ItemsNamesAndKinds) {
  // Two dots in the name show that just the last extension is dropped for display; a folder keeps
  // its full name either way.
  const WorkspaceItem file{QStringLiteral("/w/notes.v2.md"), false};
  const WorkspaceItem folder{QStringLiteral("/w/archive.d"), true};
  EXPECT_EQ(file.id(), QStringLiteral("/w/notes.v2.md"));
  EXPECT_EQ(file.name(), QStringLiteral("notes.v2.md"));
  EXPECT_EQ(file.displayName(), QStringLiteral("notes.v2"));
  EXPECT_EQ(file.displayName(true), QStringLiteral("notes.v2.md"));
  EXPECT_EQ(folder.displayName(), QStringLiteral("archive.d"));
  EXPECT_EQ(folder.displayName(false), QStringLiteral("archive.d"));
  // The kind is part of an item's identity: the same path as a file and as a folder gives unequal
  // items with different hashes.
  EXPECT_NE(file, (WorkspaceItem{file.url, true}));
  EXPECT_NE(qHash(file), qHash(WorkspaceItem{file.url, true}));

  EXPECT_TRUE(Workspace::isDocument(QStringLiteral("/w/README.MD")));
  EXPECT_TRUE(Workspace::isImage(QStringLiteral("/w/a.SVG")));
  EXPECT_TRUE(Workspace::isVideo(QStringLiteral("/w/a.m4v")));
  // A dot in a parent folder's name does not count, and a name that is nothing but ".md" has no
  // extension.
  EXPECT_FALSE(Workspace::isDocument(QStringLiteral("/w.md/notes")));
  EXPECT_FALSE(Workspace::isDocument(QStringLiteral("/w/.md")));
  EXPECT_EQ(ImageAssets::imageExtensions().size(), 10);

  EXPECT_EQ(WorkspaceSortOrderInfo::allCases(),
            (QList<WorkspaceSortOrder>{Order::name, Order::created, Order::modified, Order::type}));
  for (const WorkspaceSortOrder order : WorkspaceSortOrderInfo::allCases()) {
    // Raw values must survive the round trip for each order, and they are case-sensitive, as the
    // refused "Name" shows.
    EXPECT_EQ(WorkspaceSortOrderInfo::fromRawValue(WorkspaceSortOrderInfo::rawValue(order)), order);
  }
  EXPECT_FALSE(WorkspaceSortOrderInfo::fromRawValue(u"Name"));
}

TEST(Workspace, UniqueNamesAskOncePerCandidate) {
  QStringList asked;
  const QSet<QString> taken{QStringLiteral("Untitled.md"), QStringLiteral("Untitled 2.md"),
                            QStringLiteral("New Folder")};
  // Records each question, so the test can check the order and number of lookups as well as the
  // answer.
  const auto exists = [&](const QString& name) {
    asked.append(name);
    return taken.contains(name);
  };
  EXPECT_EQ(Workspace::uniqueName(QStringLiteral("Untitled"), QStringLiteral("md"), exists),
            QStringLiteral("Untitled 3.md"));
  // The plain name is tried first, then numbers from 2 up, stopping at the first free one. This
  // check must precede the calls below, which add to the same list.
  EXPECT_EQ(asked, (QStringList{"Untitled.md", "Untitled 2.md", "Untitled 3.md"}));
  // Without an extension the number ends the name and no dot is added.
  EXPECT_EQ(Workspace::uniqueName(QStringLiteral("New Folder"), std::nullopt, exists), QStringLiteral("New Folder 2"));
  EXPECT_EQ(Workspace::uniqueName(QStringLiteral("Free"), QStringLiteral("md"), exists), QStringLiteral("Free.md"));
  EXPECT_EQ(Workspace::numberedName(QStringLiteral("image"), 12, QStringLiteral("png")),
            QStringLiteral("image 12.png"));
}

}  // namespace
}  // namespace nv
