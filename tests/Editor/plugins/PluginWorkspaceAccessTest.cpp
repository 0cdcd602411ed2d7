// SPDX-License-Identifier: GPL-3.0-or-later
// Workspace reads for plugins: descriptor-relative, never through a link,
// refusing anything but a plain file that stays the same while it is read.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <functional>
#include <stop_token>
#include <vector>

#include "Editor/documents/MarkdownFile.h"
#include "Editor/plugins/PluginKitError.h"
#include "Editor/plugins/PluginWorkspaceAccess.h"
#include "Platform/runtime/CancellationError.h"
#include "tests/support/FileSandbox.h"

namespace nv {
namespace {

// The PluginKitError code a call ends with ("" when it succeeds); its path is always empty.
QString workspaceAccessCode(const std::function<void()>& call) {
  // Only PluginKitError is turned into a code. Another exception, such as CancellationError or
  // MarkdownFileError, passes through, so tests that expect one of those catch it themselves.
  try {
    call();
    return {};
  } catch (const PluginKitError& error) {
    EXPECT_TRUE(error.path().isEmpty());
    return error.code();
  }
}

// Used before and after a series of calls to find descriptors left open. Only the difference
// between two counts means anything, as the listing may include the descriptor it uses itself.
int openDescriptorCount() {
  int count = 0;
  QDir folder(QStringLiteral("/proc/self/fd"));
  // The entries are links that can lead to pipes, sockets or nothing at all; QDir::System keeps
  // those in the list.
  count = folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
  return count;
}

// The workspace is the folder ws inside the sandbox and not the sandbox itself, so tests can put
// links and other roots beside it.
class PluginWorkspaceAccessTest : public nv::testing::FileSandbox {
 protected:
  void SetUp() override {
    FileSandbox::SetUp();
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("ws"))));
    // The canonical path matters: a root reached through a link gets no identity, so a temporary
    // folder behind a link would make the reads fail.
    root_ = QFileInfo(path(QStringLiteral("ws"))).canonicalFilePath();
  }

  QString inRoot(const QString& relative) const { return root_ + QLatin1Char('/') + relative; }
  // Creates the folders on the way, and the tests also use it to restore a file that was changed.
  void put(const QString& relative, const QByteArray& bytes) const {
    QDir().mkpath(QFileInfo(inRoot(relative)).path());
    write(inRoot(relative), bytes);
  }
  // Builds a new object on each call, bound to the folder that is at root_ at that moment. A test
  // that replaces the root must keep the object it made earlier.
  PluginWorkspaceAccess access() const { return PluginWorkspaceAccess(QUrl::fromLocalFile(root_)); }

  QString root_;
};

TEST_F(PluginWorkspaceAccessTest, ReadsDocumentsAndAttachmentsBelowTheRoot) {
  put(QStringLiteral("notes/today.md"), "# Today\n\nTea at four. \xE2\x98\x95\n");
  // A real image, because reading an attachment checks that the contents are of the format the
  // name promises.
  QImage photo(16, 8, QImage::Format_ARGB32);
  photo.fill(Qt::darkCyan);
  QByteArray photoBytes;
  QBuffer buffer(&photoBytes);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(photo.save(&buffer, "PNG"));
  put(QStringLiteral("assets/photo.png"), photoBytes);
  // The same PNG bytes under a JPEG name, for the mismatch checked below.
  put(QStringLiteral("assets/renamed.jpg"), photoBytes);
  put(QStringLiteral("a/b/c/d/e/f/g/deep.markdown"), "deep");
  const PluginWorkspaceAccess workspace = access();
  ASSERT_TRUE(workspace.rootIdentity());
  EXPECT_EQ(workspace.readDocument(QStringLiteral("notes/today.md")),
            QString::fromUtf8("# Today\n\nTea at four. \xE2\x98\x95\n"));
  EXPECT_EQ(
      workspace.readAttachment(QStringLiteral("assets/photo.png"), PluginWorkspaceAccess::applicationAttachmentLimit),
      photoBytes);
  EXPECT_EQ(workspace.readAttachmentImage(QStringLiteral("assets/photo.png")).size(), QSize(16, 8));
  // 16777216 bytes (16 MiB) is the largest limit a caller may pass; the loop below shows that one
  // more is refused.
  EXPECT_EQ(workspace.readAttachment(QStringLiteral("assets/photo.png"), 16777216), photoBytes);
  // Refused before the file is touched: the path names nothing.
  for (const qint64 limit : {qint64(16777217), qint64(-1)}) {
    // A missing file would give workspace-unavailable if it were looked for, so workspace-limit
    // shows that the limit is judged first.
    EXPECT_EQ(workspaceAccessCode([&] { workspace.readAttachment(QStringLiteral("assets/none.png"), limit); }),
              QLatin1String("workspace-limit"))
        << limit;
  }
  // Here the limit itself is allowed, but the file is larger than it.
  EXPECT_EQ(workspaceAccessCode([&] { workspace.readAttachment(QStringLiteral("assets/photo.png"), 100); }),
            QLatin1String("workspace-limit"));
  EXPECT_EQ(workspaceAccessCode([&] { workspace.readAttachment(QStringLiteral("assets/renamed.jpg"), 393216); }),
            QLatin1String("image-format"));
  // The test never creates notes.txt. The answer is image-format and not workspace-unavailable, so
  // the extension is enough to refuse it.
  EXPECT_EQ(workspaceAccessCode([&] { workspace.readAttachmentImage(QStringLiteral("assets/notes.txt")); }),
            QLatin1String("image-format"));
  EXPECT_EQ(workspace.readDocument(QStringLiteral("a/b/c/d/e/f/g/deep.markdown")), QStringLiteral("deep"));
  // The root as given is cleaned of "." and ".." and doubled separators.
  const PluginWorkspaceAccess untidy(QUrl::fromLocalFile(root_ + QStringLiteral("/notes/..//./")));
  // "/notes/..//./" after the root cancels out, which leaves the root without a trailing slash.
  EXPECT_EQ(untidy.root(), QUrl::fromLocalFile(root_));
  EXPECT_EQ(untidy.rootIdentity(), workspace.rootIdentity());
}

TEST_F(PluginWorkspaceAccessTest, HostileLayoutsEachEndWithTheirCode) {
  put(QStringLiteral("real/inside.md"), "inside");
  put(QStringLiteral("linked.md"), "linked");
  put(QStringLiteral("target.md"), "target");
  ASSERT_EQ(::symlink("real", QFile::encodeName(inRoot(QStringLiteral("link"))).constData()), 0);
  // Both names now belong to one file with a link count of two, so it could be changed under a
  // name the workspace does not see. linked.md is refused although it was there first.
  ASSERT_EQ(::link(QFile::encodeName(inRoot(QStringLiteral("linked.md"))).constData(),
                   QFile::encodeName(inRoot(QStringLiteral("second.md"))).constData()),
            0);
  ASSERT_EQ(::symlink("target.md", QFile::encodeName(inRoot(QStringLiteral("alias.md"))).constData()), 0);
  // Opening a pipe for reading normally waits for a writer, and there is none here. A read that
  // opened it that way would hang the test.
  ASSERT_EQ(::mkfifo(QFile::encodeName(inRoot(QStringLiteral("pipe.md"))).constData(), 0600), 0);
  ASSERT_TRUE(QDir().mkpath(inRoot(QStringLiteral("folder.md"))));
  put(QStringLiteral(".hidden/secret.md"), "secret");

  // Counted before the first access object exists and compared at the very end, so each refusal in
  // between has to close what it opened.
  const int descriptorsBefore = openDescriptorCount();
  const PluginWorkspaceAccess workspace = access();
  struct Row {
    const char* name;
    QString path;
    const char* code;
  };
  // Two codes are told apart: workspace-path when something is there that may not be used, and
  // workspace-unavailable when nothing is there.
  const std::vector<Row> rows = {
      {"linked folder on the way", QStringLiteral("link/inside.md"), "workspace-path"},
      {"second hard link", QStringLiteral("linked.md"), "workspace-path"},
      {"link as the file name", QStringLiteral("alias.md"), "workspace-path"},
      {"named pipe", QStringLiteral("pipe.md"), "workspace-path"},
      {"folder at the name", QStringLiteral("folder.md"), "workspace-path"},
      {"hidden piece", QStringLiteral(".hidden/secret.md"), "workspace-path"},
      {"missing folder", QStringLiteral("missing/inside.md"), "workspace-unavailable"},
      {"missing file", QStringLiteral("real/missing.md"), "workspace-unavailable"},
      {"file as a folder", QStringLiteral("target.md/inside.md"), "workspace-path"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(workspaceAccessCode([&] { workspace.readDocument(row.path); }), QLatin1String(row.code)) << row.name;
  }
  // The same file the first row could not reach through the link, so the link was the reason.
  EXPECT_EQ(workspace.readDocument(QStringLiteral("real/inside.md")), QStringLiteral("inside"));
  // Stale mode works from an earlier look: what is missing now has changed.
  EXPECT_EQ(workspaceAccessCode([&] {
              // Without stale mode the same path gave workspace-unavailable in the table above.
              PluginWorkspaceAccess::resolveLocation(workspace.openRoot(), QStringLiteral("missing/inside.md"), true,
                                                     true);
            }),
            QLatin1String("workspace-stale"));
  EXPECT_EQ(workspaceAccessCode([&] {
              PluginWorkspaceAccess::openDirectory(QUrl::fromLocalFile(inRoot(QStringLiteral("gone"))), true);
            }),
            QLatin1String("workspace-stale"));
  EXPECT_EQ(workspaceAccessCode([&] {
              // The same missing folder as before; only the flag differs, and with it the code.
              PluginWorkspaceAccess::openDirectory(QUrl::fromLocalFile(inRoot(QStringLiteral("gone"))), false);
            }),
            QLatin1String("workspace-unavailable"));
  // A root reached through a link is not its own real path.
  ASSERT_EQ(
      ::symlink(QFile::encodeName(root_).constData(), QFile::encodeName(path(QStringLiteral("alias"))).constData()), 0);
  const PluginWorkspaceAccess throughLink(QUrl::fromLocalFile(path(QStringLiteral("alias"))));
  // Construction does not throw for an unusable root. The missing identity is the sign of it, and
  // later calls fail.
  EXPECT_FALSE(throughLink.rootIdentity());

  // A root moved away and recreated under its name: every call is stale.
  ASSERT_TRUE(QDir().rename(root_, root_ + QStringLiteral("-old")));
  // The old folder lives on under its new name, so the new one cannot be given the same inode.
  ASSERT_TRUE(QDir().mkpath(root_));
  put(QStringLiteral("real/inside.md"), "new inside");
  // The first path exists in the new folder and the other two do not. All three end as stale, so
  // the root is compared before the path is followed.
  for (const char* relative : {"real/inside.md", "missing.md", "link/inside.md"}) {
    EXPECT_EQ(workspaceAccessCode([&] { workspace.readDocument(QString::fromLatin1(relative)); }),
              QLatin1String("workspace-stale"))
        << relative;
  }

  // A root that could not be opened at construction never becomes usable.
  const QString later = path(QStringLiteral("later"));
  const PluginWorkspaceAccess unopened(QUrl::fromLocalFile(later));
  EXPECT_FALSE(unopened.rootIdentity());
  // The folder and the file are now in place, so only what was found at construction can cause the
  // refusal.
  ASSERT_TRUE(QDir().mkpath(later + QStringLiteral("/notes")));
  write(later + QStringLiteral("/notes/x.md"), "x");
  for (const char* relative : {"notes/x.md", "missing.md"}) {
    EXPECT_EQ(workspaceAccessCode([&] { unopened.readDocument(QString::fromLatin1(relative)); }),
              QLatin1String("workspace-unavailable"))
        << relative;
  }
  EXPECT_EQ(workspaceAccessCode([&] { unopened.openRoot(); }), QLatin1String("workspace-unavailable"));
  // The access objects are still alive here, so this also shows that they hold no descriptor
  // between calls.
  EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
}

TEST_F(PluginWorkspaceAccessTest, ChangesDuringAReadAreStale) {
  const QString file = inRoot(QStringLiteral("notes/draft.md"));
  // Each change acts on the one draft file in a different way: another file takes its name, its
  // size grows or shrinks, or only its times move.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"renamed over",
       [&] {
         // The new file is written beside the old one and renamed onto it, so the name stays
         // present throughout but leads to a different file.
         write(file + QStringLiteral(".new"), "other");
         EXPECT_EQ(::rename(QFile::encodeName(file + QStringLiteral(".new")).constData(),
                            QFile::encodeName(file).constData()),
                   0);
       }},
      {"grown",
       [&] {
         QFile f(file);
         ASSERT_TRUE(f.open(QIODevice::Append));
         f.write("more");
       }},
      {"shrunk", [&] { EXPECT_EQ(::truncate(QFile::encodeName(file).constData(), 3), 0); }},
      {"touched",
       [&] {
         // Sets access and modification time to one second after the epoch. Contents and size stay
         // the same, so the times are all that can give the change away.
         const timespec times[2] = {{1, 0}, {1, 0}};
         EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
       }},
  };
  const int descriptorsBefore = openDescriptorCount();
  for (const auto& [name, change] : changes) {
    for (const bool afterRead : {false, true}) {
      // Written again for each round, because the previous change left the file with other
      // contents, size or times.
      put(QStringLiteral("notes/draft.md"), "draft text");
      // The probe's hooks run inside readFile, one before the bytes are read and one after. Each
      // change is tried in both places, since a check made only before the read would miss the
      // later one.
      PluginReadProbe probe;
      (afterRead ? probe.afterRead : probe.beforeRead) = change;
      EXPECT_EQ(
          workspaceAccessCode([&] { access().readFile(QStringLiteral("notes/draft.md"), true, 1024, {}, probe); }),
          QLatin1String("workspace-stale"))
          << name << (afterRead ? " after the read" : " before the read");
    }
  }
  // A named pipe swapped in after the first look never blocks the read.
  put(QStringLiteral("notes/draft.md"), "draft text");
  PluginWorkspaceAccess workspace = access();
  const PluginWorkspaceAccess::Location location =
      PluginWorkspaceAccess::resolveLocation(workspace.openRoot(), QStringLiteral("notes/draft.md"), true, false);
  // Remembers what the name led to while it was still a plain file; the swap to a pipe follows.
  const std::optional<PluginWorkspaceAccess::Metadata> first = location.lstatMetadata(location.name);
  ASSERT_TRUE(first);
  QFile::remove(file);
  ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
  // The comparison with the remembered look finds that the name now leads to something else.
  EXPECT_EQ(workspaceAccessCode([&] { location.verifyMetadata(location.name, first); }),
            QLatin1String("workspace-stale"));
  // Skips that comparison and reads directly, so the read has to recognise the pipe itself. It
  // answers with workspace-path, as for a pipe that was there from the start.
  EXPECT_EQ(workspaceAccessCode([&] { location.readContents(location.name, 1024, {}); }),
            QLatin1String("workspace-path"));
  EXPECT_EQ(openDescriptorCount(), descriptorsBefore + 1);  // the location's folder, still held
}

TEST_F(PluginWorkspaceAccessTest, PathRules) {
  // 63 folders and the file name make the 64 components that are still allowed.
  const QString folders63 = QStringLiteral("a/").repeated(63);
  put(folders63 + QStringLiteral("x.md"), "deep");
  // 252 + 3 = 255 bytes, the longest name that common Linux file systems can store. The 256-byte
  // case therefore exists only as a path and never as a file.
  const QString long255 = QString(252, QLatin1Char('n')) + QStringLiteral(".md");
  put(long255, "long");
  put(QStringLiteral("LOUD.MD"), "loud");
  put(QStringLiteral("note.md"), "note");
  put(QStringLiteral("picture.png"), "png");
  // 17 components of 240 bytes and 16 separators: 4096 bytes in all.
  const QString path4096 =
      (QString(240, QLatin1Char('d')) + QLatin1Char('/')).repeated(16) + QString(237, QLatin1Char('f')) + ".md";
  // Guards the sum: 16 * 241 = 3856 bytes for folders and separators, and 237 + 3 = 240 for the
  // file name.
  ASSERT_EQ(path4096.toUtf8().size(), 4096);

  const PluginWorkspaceAccess workspace = access();
  struct Row {
    const char* name;
    QString path;
    bool document;
    const char* code;  // "" for a successful read
  };
  const QString zeroWidthJoiner = QString(QChar(0x200D));
  // Several paths here name nothing on disk. The 4096-byte one passes the rules and ends as
  // workspace-unavailable; one more byte gives workspace-path. The extra "d" makes the first
  // component 241 bytes, well below 255, so only the total length can be the cause.
  const std::vector<Row> rows = {
      {"64 components", folders63 + QStringLiteral("x.md"), true, ""},
      {"65 components", QStringLiteral("a/") + folders63 + QStringLiteral("x.md"), true, "workspace-path"},
      {"255-byte component", long255, true, ""},
      {"256-byte component", QStringLiteral("n") + long255, true, "workspace-path"},
      {"4096-byte path", path4096, true, "workspace-unavailable"},
      {"4097-byte path", QStringLiteral("d") + path4096, true, "workspace-path"},
      {"leading slash", QStringLiteral("/note.md"), true, "workspace-path"},
      {"trailing slash", QStringLiteral("note.md/"), true, "workspace-path"},
      {"doubled slash", QStringLiteral("a//x.md"), true, "workspace-path"},
      {"dot", QStringLiteral("./note.md"), true, "workspace-path"},
      {"dot dot", QStringLiteral("a/../note.md"), true, "workspace-path"},
      {"backslash", QStringLiteral("a\\note.md"), true, "workspace-path"},
      {"zero-width joiner", QStringLiteral("no") + zeroWidthJoiner + QStringLiteral("te.md"), true, "workspace-path"},
      {"control character", QStringLiteral("no\nte.md"), true, "workspace-path"},
      {"hidden piece", QStringLiteral("a/.x.md"), true, "workspace-path"},
      {"empty path", QString(), true, "workspace-path"},
      {"upper-case document extension", QStringLiteral("LOUD.MD"), true, ""},
      {"document as an attachment", QStringLiteral("note.md"), false, "workspace-path"},
      {"attachment as a document", QStringLiteral("picture.png"), true, "workspace-path"},
      {"attachment", QStringLiteral("picture.png"), false, ""},
  };
  for (const Row& row : rows) {
    // picture.png holds just the three letters "png" and is still read, so readFile judges
    // attachments by name and leaves the image format to other calls.
    EXPECT_EQ(workspaceAccessCode([&] { workspace.readFile(row.path, row.document, 1024); }), QLatin1String(row.code))
        << row.name;
  }
  // Paths that differ only in case fold to the same text, for letters outside ASCII too.
  EXPECT_EQ(PluginWorkspaceAccess::foldPath(QStringLiteral("Notes/\u00C4RGER.md")),
            PluginWorkspaceAccess::foldPath(QStringLiteral("notes/\u00E4rger.md")));
  // One side has a single code point for the accented letter, the other an E followed by a
  // combining accent. Folding has to even out this difference as well as the case.
  EXPECT_EQ(PluginWorkspaceAccess::foldPath(QStringLiteral("Caf\u00E9.md")),
            PluginWorkspaceAccess::foldPath(QStringLiteral("CAFE\u0301.md")));
  // Accents still count: folding must not merge names that differ in one.
  EXPECT_NE(PluginWorkspaceAccess::foldPath(QStringLiteral("notes/a.md")),
            PluginWorkspaceAccess::foldPath(QStringLiteral("notes/\u00E4.md")));
}

TEST_F(PluginWorkspaceAccessTest, DocumentLimitsAndEncoding) {
  // 524288 bytes is 512 KiB, the largest document accepted; the next file is one byte over.
  put(QStringLiteral("exact.md"), QByteArray(524288, 'x'));
  put(QStringLiteral("over.md"), QByteArray(524289, 'x'));
  put(QStringLiteral("huge.md"), QByteArray(524292, 'x'));
  // Byte E9 is an accented letter in Latin-1. In UTF-8 it starts a sequence of three bytes, and
  // here the text ends right after it.
  put(QStringLiteral("latin1.md"), "caf\xE9");
  const PluginWorkspaceAccess workspace = access();
  EXPECT_EQ(workspace.readDocument(QStringLiteral("exact.md")).size(), 524288);
  for (const char* name : {"over.md", "huge.md"}) {
    EXPECT_EQ(workspaceAccessCode([&] { workspace.readDocument(QString::fromLatin1(name)); }),
              QLatin1String("document-read-limit"))
        << name;
  }
  // More than the on-disk limit is refused by its size, before any byte is read.
  bool read = false;
  PluginReadProbe probe;
  // The hook only records that it ran, so the flag tells whether the call got as far as reading.
  probe.beforeRead = [&] { read = true; };
  EXPECT_EQ(workspaceAccessCode([&] {
              // Through readDocument the same file gave document-read-limit; readFile reports the
              // plain workspace-limit.
              workspace.readFile(QStringLiteral("huge.md"), true, PluginWorkspaceAccess::maxDocumentFileBytes, {},
                                 probe);
            }),
            QLatin1String("workspace-limit"));
  EXPECT_FALSE(read);
  // Caught here because MarkdownFileError is not a PluginKitError and would pass through
  // workspaceAccessCode.
  try {
    workspace.readDocument(QStringLiteral("latin1.md"));
    ADD_FAILURE() << "read text that is not UTF-8";
  } catch (MarkdownFileError error) {
    EXPECT_EQ(error, MarkdownFileError::invalidUTF8);
  }
  std::stop_source stop;
  // Requested before the read starts, so the result does not depend on timing. The file was read
  // without trouble above, which leaves the stop as the only cause.
  stop.request_stop();
  EXPECT_THROW(workspace.readDocument(QStringLiteral("exact.md"), stop.get_token()), CancellationError);
}

TEST_F(PluginWorkspaceAccessTest, WorkspaceWithAPathLongerThan1024BytesIsRead) {
  QString deep = path(QStringLiteral("ws"));
  // Five names of 250 bytes, each with a separator, add 5 * 251 = 1255 bytes, while each name
  // stays within the 255 bytes a component may have.
  for (int i = 0; i < 5; ++i) deep += QLatin1Char('/') + QString(250, QLatin1Char('a' + i));
  ASSERT_TRUE(QDir().mkpath(deep));
  deep = QFileInfo(deep).canonicalFilePath();
  // Makes sure that the path really is over the length this test is about, whatever folder the
  // sandbox uses.
  ASSERT_GT(deep.toUtf8().size(), 1024);
  write(deep + QStringLiteral("/note.md"), "far away");
  const PluginWorkspaceAccess workspace(QUrl::fromLocalFile(deep));
  ASSERT_TRUE(workspace.rootIdentity());
  // The long part belongs to the root and the relative path is short, so the limits on relative
  // paths play no part.
  EXPECT_EQ(workspace.readDocument(QStringLiteral("note.md")), QStringLiteral("far away"));
}

}  // namespace
}  // namespace nv
