// SPDX-License-Identifier: GPL-3.0-or-later
// Capture against real folders: what is listed and skipped, the order, the
// bounds, refused roots and documents, and cancellation.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <stop_token>

#include "Editor/plugins/JSONWriter.h"
#include "Editor/plugins/PluginErrorCodes.h"
#include "Editor/plugins/PluginWorkspaceSnapshot.h"
#include "MarkdownEngine/syntax/tree/MarkdownSourceReference.h"
#include "Platform/runtime/CancellationError.h"
#include "tests/support/PluginFailure.h"

namespace nv {
using nv::testing::failureOf;
using nv::testing::noFailure;
using nv::testing::PluginFailure;

namespace {

using Snapshot = PluginWorkspaceSnapshot;
using Status = Snapshot::Link::Status;
using LinkKind = Snapshot::Link::Kind;
using FileKind = Snapshot::File::Kind;

// Tests compare the whole failure, so a change to the code, the empty second field or the message
// wording breaks them.
PluginFailure captureUnavailable() {
  return {QString(plugincode::workspaceUnavailable), "", "The workspace snapshot could not be captured."};
}
PluginFailure limit() {
  return {QString(plugincode::workspaceLimit), "", "The workspace snapshot exceeds its limits."};
}

// Each test gets its own fixture object, and so its own temporary folder. The workspace is a
// subfolder of it, which leaves room to put things beside the root, such as the alias link.
class PluginWorkspaceCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.isValid());
    // The temporary path may itself run through a link, and a root reached through a link is
    // refused. Without the canonical form every capture here could fail on such a system.
    root_ = QDir(temp_.path()).canonicalPath() + "/ws";
    ASSERT_TRUE(QDir().mkpath(root_));
  }

  // Plain joining with no clean-up, so a relative path that starts with ".." reaches beside the
  // workspace.
  QString path(const QString& relative) const { return root_ + u'/' + relative; }
  QUrl url(const QString& relative) const { return QUrl::fromLocalFile(path(relative)); }

  // Makes the parent folders first, then an empty file. An existing file is opened and left as it
  // is. A failed assertion here only leaves this helper; the test that called it runs on.
  void file(const QString& relative) const {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path(relative)).path()));
    const int fd = ::open(QFile::encodeName(path(relative)).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << relative.toStdString();
    ::close(fd);
  }
  // The target comes first and the place of the link second. Only the second is taken relative to
  // the root, so callers pass the target as a full path.
  void link(const QString& target, const QString& relative) const { ASSERT_TRUE(QFile::link(target, path(relative))); }

  Snapshot capture(const std::vector<Snapshot::Reference>& references = {},
                   const QString& document = "notes/today.md") const {
    return Snapshot::capture(QUrl::fromLocalFile(root_), url(document), references);
  }
  // Takes whole URLs, unlike capture(), so a test can give a root other than the fixture's. When
  // nothing is thrown the result equals noFailure().
  PluginFailure failure(const QUrl& root, const QUrl& document,
                        const std::vector<Snapshot::Reference>& references = {}) const {
    return failureOf([&] { Snapshot::capture(root, document, references); });
  }

  QTemporaryDir temp_;
  QString root_;
};

// Keeps the order of the snapshot, which is what the sorting test checks.
std::vector<QString> pathsOf(const Snapshot& snapshot) {
  std::vector<QString> paths;
  for (const Snapshot::File& file : snapshot.files) paths.push_back(file.path);
  return paths;
}

}  // namespace

TEST_F(PluginWorkspaceCaptureTest, ListsVisibleFilesAndResolvesTheDocumentsReferences) {
  // Fourteen names, of which eleven are listed. The three that are left out have a part that
  // starts with a dot, either the file itself or a folder above it.
  for (const char16_t* name :
       {u"notes/today.md", u"notes/tasks.md", u"notes/my file.md", u"notes/Plan.md", u"Plan.md", u"Résumé.md",
        u"README.MD", u"notes.txt", u"image.PNG", u"images/photo.png", u"archive/deep/old.markdown",
        u".hidden/secret.md", u".git/config", u"notes/.DS_Store"}) {
    file(QString::fromUtf16(name));
  }
  // Neither link appears in the listing. A reference through one is unsupported rather than
  // missing, since the capture remembers what it skipped.
  link(path("notes"), "linked");
  link(path("notes/tasks.md"), "tasklink.md");
  // A named pipe is not a regular file, so it stays out of the listing in spite of its Markdown
  // name. Unlike the links, a reference to it comes back as missing.
  ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.md")).constData(), 0600), 0);

  // The references as the editor collects them from the document, then more.
  const QString text = "[tasks](tasks.md) [[Plan]] ![photo](../images/photo.png) ![[Pic.png]]";
  std::vector<Snapshot::Reference> references;
  for (const MarkdownSourceReference& reference : MarkdownSourceReference::collect(text, {}, 513)) {
    references.push_back(Snapshot::Reference::from(reference));
  }
  ASSERT_EQ(references.size(), 4u);
  // The path is percent-encoded because the target has to be a valid URI. The host "localhost"
  // counts as this machine, so the target resolves like a plain file URL.
  const QString localhost = "file://localhost" + QUrl::fromLocalFile(path("Plan.md")).path(QUrl::FullyEncoded);
  // All of these are read from notes/, the folder of the document: "../tasklink.md" is at the
  // root, and "../../x.md" is one step above it. The last one repeats "tasks.md" to show that
  // duplicates are not merged.
  const std::vector<Snapshot::Reference> more = {
      {"../tasklink.md", LinkKind::markdown},
      {"../linked/tasks.md", LinkKind::markdown},
      {"../.hidden/secret.md", LinkKind::markdown},
      {"../../x.md", LinkKind::markdown},
      {"<my file.md>", LinkKind::markdown},
      {localhost, LinkKind::markdown},
      {"Resume", LinkKind::wiki},
      {"#intro", LinkKind::image},
      {"../pipe.md", LinkKind::markdown},
      {"../README.MD", LinkKind::image},
      {"tasks.md", LinkKind::markdown},
  };
  references.insert(references.end(), more.begin(), more.end());

  const Snapshot snapshot = capture(references);
  EXPECT_EQ(snapshot.document, "notes/today.md");
  // Whole paths are compared, not folder by folder: "notes.txt" comes before "notes/Plan.md"
  // because "." (U+002E) sorts before "/" (U+002F). Capitals come before small letters. The
  // extension decides the kind whatever its case, so README.MD is a document and image.PNG an
  // attachment.
  const std::vector<Snapshot::File> files = {
      {"Plan.md", FileKind::document},
      {"README.MD", FileKind::document},
      {QString::fromUtf16(u"Résumé.md"), FileKind::document},
      {"archive/deep/old.markdown", FileKind::document},
      {"image.PNG", FileKind::attachment},
      {"images/photo.png", FileKind::attachment},
      {"notes.txt", FileKind::attachment},
      {"notes/Plan.md", FileKind::document},
      {"notes/my file.md", FileKind::document},
      {"notes/tasks.md", FileKind::document},
      {"notes/today.md", FileKind::document},
  };
  EXPECT_EQ(snapshot.files, files);

  const auto resolved = [](QString target, LinkKind kind, QString path) {
    return Snapshot::Link{std::move(target), kind, Status::resolved, std::move(path)};
  };
  const auto unresolved = [](QString target, LinkKind kind, Status status) {
    return Snapshot::Link{std::move(target), kind, status, std::nullopt};
  };
  // One link for each reference, fifteen in all, in the order given and with the target exactly as
  // written, angle brackets included. "Plan" fits two files, and the one in the document's folder
  // wins. README.MD resolves even as an image, so the kind of link does not restrict the kind of
  // file.
  const std::vector<Snapshot::Link> links = {
      resolved("tasks.md", LinkKind::markdown, "notes/tasks.md"),
      resolved("Plan", LinkKind::wiki, "notes/Plan.md"),
      resolved("../images/photo.png", LinkKind::image, "images/photo.png"),
      unresolved("Pic.png", LinkKind::image, Status::missing),
      unresolved("../tasklink.md", LinkKind::markdown, Status::unsupported),
      unresolved("../linked/tasks.md", LinkKind::markdown, Status::unsupported),
      unresolved("../.hidden/secret.md", LinkKind::markdown, Status::unsupported),
      unresolved("../../x.md", LinkKind::markdown, Status::outsideWorkspace),
      resolved("<my file.md>", LinkKind::markdown, "notes/my file.md"),
      resolved(localhost, LinkKind::markdown, "Plan.md"),
      resolved("Resume", LinkKind::wiki, QString::fromUtf16(u"Résumé.md")),
      unresolved("#intro", LinkKind::image, Status::unsupported),
      unresolved("../pipe.md", LinkKind::markdown, Status::missing),
      resolved("../README.MD", LinkKind::image, "README.MD"),
      resolved("tasks.md", LinkKind::markdown, "notes/tasks.md"),
  };
  EXPECT_EQ(snapshot.links, links);

  EXPECT_EQ(failureOf([&] { snapshot.validate(); }), noFailure());
  const QByteArray json = writeJSON(snapshot.toJSON());
  // The snapshot must survive the trip through JSON: decoding strictly what was written has to
  // give an equal value, links without a path included.
  EXPECT_EQ(strictDecode<Snapshot>(json, 1 << 20), snapshot);
}

TEST_F(PluginWorkspaceCaptureTest, OnlyTheDocument) {
  file("today.md");
  // Empty targets are kept as unsupported links and do not fail the capture.
  const Snapshot snapshot = capture({{"", LinkKind::markdown}, {"", LinkKind::wiki}}, "today.md");
  EXPECT_EQ(snapshot.files, (std::vector<Snapshot::File>{{"today.md", FileKind::document}}));
  EXPECT_EQ(snapshot.links, (std::vector<Snapshot::Link>{{"", LinkKind::markdown, Status::unsupported, {}},
                                                         {"", LinkKind::wiki, Status::unsupported, {}}}));
}

TEST_F(PluginWorkspaceCaptureTest, SortsByScalarValuesOfCanonicalForms) {
  // U+FF21 is one UTF-16 unit above the surrogates, so UTF-16 order would put
  // it after U+1F600; "e" with a combining accent sorts as "é" (U+00E9).
  for (const char16_t* name :
       {u"alpha.md", u"Zeta.md", u"b.md", u"a.md", u"B.md", u"f.md", u"e\u0301.md", u"\U0001F600.md", u"\uFF21.md"}) {
    file(QString::fromUtf16(name));
  }
  // The accented name sorts after "f.md" because its composed first letter is U+00E9; by its raw
  // first letter "e" it would land between "b.md" and "f.md". Only the comparison uses the
  // composed form, and the path keeps its decomposed spelling.
  const std::vector<QString> expected = {"B.md",
                                         "Zeta.md",
                                         "a.md",
                                         "alpha.md",
                                         "b.md",
                                         "f.md",
                                         QString::fromUtf16(u"e\u0301.md"),
                                         QString::fromUtf16(u"\uFF21.md"),
                                         QString::fromUtf16(u"\U0001F600.md")};
  EXPECT_EQ(pathsOf(capture({}, "a.md")), expected);
}

TEST_F(PluginWorkspaceCaptureTest, FileLimitCountsListedFilesOnly) {
  file("a/today.md");
  // Starts at 1 because today.md is already one of the files, so the folder holds exactly maxFiles
  // visible ones. The hidden files added next must not push it over.
  for (int i = 1; i < Snapshot::maxFiles; ++i) file(QString("a/%1.txt").arg(i));
  for (int i = 0; i < 10; ++i) file(QString("a/.hidden%1").arg(i));
  file("z/.git/config");
  EXPECT_EQ(capture({}, "a/today.md").files.size(), size_t(Snapshot::maxFiles));

  // The 4097th file fails at once, with folders still to walk after it.
  file("a/extra.txt");
  file("b/more.txt");
  EXPECT_EQ(failureOf([&] { capture({}, "a/today.md"); }), limit());
}

TEST_F(PluginWorkspaceCaptureTest, EntryLimitCountsSkippedEntriesAndFolders) {
  // today.md, the folder, and the hidden files below: 32768 entries.
  file("today.md");
  file("x/.0");
  const QByteArray folder = QFile::encodeName(path("x"));
  // Together with x/.0 this makes 32766 hidden files; today.md and the folder x bring the total to
  // 32768. Each descriptor is closed at once, or the process would run out of them.
  for (int i = 1; i < 32766; ++i) {
    const int fd = ::open(folder + "/." + QByteArray::number(i), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  EXPECT_EQ(failureOf([&] { capture({}, "today.md"); }), noFailure());
  file("x/.last");
  // The one hidden file more is the 32769th entry, and it fails the capture although it would
  // never be listed.
  EXPECT_EQ(failureOf([&] { capture({}, "today.md"); }), limit());
}

TEST_F(PluginWorkspaceCaptureTest, ReferenceLimits) {
  file("today.md");
  // The same reference repeated maxLinks times: duplicates count towards the limit, and each one
  // gets its own link.
  const std::vector<Snapshot::Reference> most(Snapshot::maxLinks, {"x.md", LinkKind::markdown});
  EXPECT_EQ(capture(most, "today.md").links.size(), size_t(Snapshot::maxLinks));
  // Refused before the disk is looked at: the root need not exist.
  std::vector<Snapshot::Reference> tooMany = most;
  tooMany.push_back({"x.md", LinkKind::markdown});
  const QUrl nowhere = QUrl::fromLocalFile(root_ + "/missing");
  // If the root were examined first, this would give the unavailable failure instead of the limit.
  EXPECT_EQ(failure(nowhere, nowhere, tooMany), limit());

  // "é" is two bytes of UTF-8.
  const QString longest = QString(Snapshot::maxPathBytes - 2, u'a') + QString::fromUtf16(u"é");
  // At the limit the target is still looked up, and is merely missing.
  EXPECT_EQ(capture({{longest, LinkKind::markdown}}, "today.md").links[0].status, Status::missing);
  EXPECT_EQ(failure(url(""), url("today.md"), {{u'a' + longest, LinkKind::markdown}}), limit());
  // A raw NUL character fails the whole capture, however short the target is.
  EXPECT_EQ(failure(url(""), url("today.md"), {{QString("a") + QChar(0), LinkKind::wiki}}), limit());
}

TEST_F(PluginWorkspaceCaptureTest, RefusesRootsAndDocumentsItCannotStandBehind) {
  file("notes/today.md");
  file("notes.txt");
  file(".hidden/secret.md");
  link(root_, "../alias");
  link(path("notes/today.md"), "shortcut.md");
  const QUrl root = QUrl::fromLocalFile(root_);
  const QString alias = QFileInfo(root_).path() + "/alias";
  // Every case must give the same failure, so the name is what tells them apart in the output. In
  // the case outside the root, the root is notes and the document is its sibling notes.txt: the
  // two paths share a prefix as text, yet one does not contain the other.
  const struct {
    const char* name;
    QUrl root;
    QUrl document;
  } cases[] = {
      {"a root through a link", QUrl::fromLocalFile(alias), QUrl::fromLocalFile(alias + "/notes/today.md")},
      {"a document through a link", root, url("shortcut.md")},
      {"a document in a hidden folder", root, url(".hidden/secret.md")},
      {"a document that is not Markdown", root, url("notes.txt")},
      {"a missing document", root, url("notes/gone.md")},
      {"a document outside the root", url("notes"), url("notes.txt")},
      {"the root as its own document", root, root},
      {"a root that is a file", url("notes/today.md"), url("notes/today.md/x.md")},
      {"a root that is not a file URL", QUrl("https://example.com/ws"), url("notes/today.md")},
  };
  for (const auto& c : cases) EXPECT_EQ(failure(c.root, c.document), captureUnavailable()) << c.name;
  // "." and ".." in what is given are fine once standardised.
  EXPECT_EQ(failure(QUrl::fromLocalFile(root_ + "/notes/.."), QUrl::fromLocalFile(root_ + "/./notes/today.md")),
            noFailure());
}

TEST_F(PluginWorkspaceCaptureTest, AnUnreadableFolderFailsTheWholeCapture) {
  // Permission bits do not stop the superuser, so the capture would succeed and the test would
  // fail.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  file("today.md");
  file("locked/inside.md");
  ASSERT_EQ(::chmod(QFile::encodeName(path("locked")).constData(), 0), 0);
  // An EXPECT rather than an ASSERT, so that the permissions are put back even when it fails;
  // otherwise the temporary folder could not be removed.
  EXPECT_EQ(failureOf([&] { capture({}, "today.md"); }), captureUnavailable());
  ::chmod(QFile::encodeName(path("locked")).constData(), 0700);
}

TEST_F(PluginWorkspaceCaptureTest, CancellationIsNotAPluginError) {
  file("today.md");
  std::stop_source source;
  source.request_stop();
  // The stop is requested before the call, so the result does not depend on timing. Root and
  // document are valid, which leaves cancellation as the only reason to throw.
  EXPECT_THROW(Snapshot::capture(url(""), url("today.md"), {}, source.get_token()), CancellationError);
}

}  // namespace nv
