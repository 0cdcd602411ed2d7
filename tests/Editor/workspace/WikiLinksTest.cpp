// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Editor/workspace/WikiLinks.h"
#include "Platform/files/Paths.h"
#include "tests/support/FileSandbox.h"

namespace nv {
namespace {

using platform::Range;
using WikiLinks::Target;
using SearchResult = WorkspaceSearch::FileResult;
using WorkspaceSearch::Hit;

// Checks wiki links against a real folder tree: how the inside of a link is parsed, which listed
// document it leads to, and which lines link back to a given document. The fixture writes the
// documents to disk and appends each to one list, which the tests pass to the functions they
// check. The order of that list matters, because it breaks ties between equally short paths, sets
// the order of the backlink results and decides where a cancelled search stops. Results are
// compared by relative path, line index, preview and match range.
QString text(const char* utf8) { return QString::fromUtf8(utf8); }

TEST(WikiLinksTargetTest, SplitsNameHeadingAndShownText) {
  // The shown text is cut off at the bar first, then the name ends at the first "#", so a "#"
  // after the bar starts no heading and a second one before it stays in the heading. Both parts
  // are trimmed of Unicode spaces too. A blank heading becomes nullopt, and just Markdown
  // extensions are dropped, in either case: "Note.txt" keeps its ending.
  const std::vector<std::pair<QString, Target>> cases{
      {text("Note.md#Intro|Shown"), {text("Note"), text("Intro")}},
      {text("Note #"), {text("Note"), std::nullopt}},
      {text("Folder/Note.MARKDOWN"), {text("Folder/Note"), std::nullopt}},
      {text("Note.mdown"), {text("Note"), std::nullopt}},
      {text("Note.txt"), {text("Note.txt"), std::nullopt}},
      {text("\t Note\u00A0#\u3000Intro # two \u2003|x#y"), {text("Note"), text("Intro # two")}},
      {text("Shown|Note#Intro"), {text("Shown"), std::nullopt}},
      {text("#Intro"), {QString(), text("Intro")}},
  };
  for (const auto& [inner, expected] : cases) EXPECT_EQ(WikiLinks::target(inner), expected) << inner.toStdString();
}

class WikiLinksTest : public testing::FileSandbox {
 protected:
  void SetUp() override {
    FileSandbox::SetUp();
    root = platform::paths::canonical(path(QStringLiteral("ws")));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/a")));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/b/c")));
    // Must stay the first document added: the resolving test drops it with removeFirst() to get a
    // list without a Note.md at the root.
    add("Note.md", "# Note\n");
    add("a/Note.md", "# A note\n");
    add("a/Twice.md",
        "[[b/c/Note]] and [[b/c/note]]\r\n"
        "not [[Note]] here\u2028[[b/c/Note.md|again]]\n");
    add("b/c/Note.md", "# Intro\nItself: [[Note]] and [[b/c/Note]]\n");
    add("b/c/Other.md", "See [[Note]] and ![[Note]]\n![[Note]] only\n");
    index = add("Index.md", indexText(text("# Index")));
    add("Café.md", "");
    // Listed without being written, so that mkfifo can create the path. A plain open of a FIFO for
    // reading blocks until a writer comes, and none does here, so a search that tried it would
    // hang.
    fifo = add("fifo.md", nullptr);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo.url).constData(), 0600), 0);
    // Reading /dev/zero never reaches an end, so a search that followed this link and read to the
    // end would not return.
    const WorkspaceFile zero = add("zero.md", nullptr);
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(zero.url).constData()), 0);
    // The byte 0xff cannot occur in UTF-8. The link before it would otherwise count, yet the
    // expected backlinks leave this document out.
    add("bad.md", "[[b/c/Note]] \xff\n");
  }

  // Writes the document (unless `content` is null) and lists it.
  WorkspaceFile add(const char* relative, const char* content) {
    // The flag keeps null apart from "": "Café.md" is created empty, while a null content leaves
    // the path free for a FIFO or a symlink.
    return add(text(relative), content ? QByteArray(content) : QByteArray(), content != nullptr);
  }
  WorkspaceFile add(const char* relative, const QString& content) {
    return add(text(relative), content.toUtf8(), true);
  }
  WorkspaceFile add(const QString& relative, const QByteArray& content, bool write) {
    const WorkspaceFile file(root + u'/' + relative, relative);
    if (write) FileSandbox::write(file.url, content);
    files.append(file);
    return file;
  }
  // Returns a reference into the list, so don't add documents while holding one. An unknown path
  // fails the test but still returns the first entry, which needs a list that is not empty.
  const WorkspaceFile& file(const char* relative) const {
    for (const WorkspaceFile& f : files) {
      if (f.relativePath == text(relative)) return f;
    }
    ADD_FAILURE() << relative;
    return files.front();
  }
  // Two spaces, 100 characters, then the link on the second line.
  static QString indexText(const QString& firstLine) {
    QString line = QStringLiteral("  ");
    // One digit and " ten char" make exactly 10 characters, so ten rounds give the 100 that the
    // preview test counts on.
    for (int i = 0; i < 10; ++i) line += QStringLiteral("%1 ten char").arg(i).left(10);
    return firstLine + QStringLiteral("\n") + line + QStringLiteral("[[b/c/note#Intro|see]] after.\n") +
           QStringLiteral("split [[b/c/\nnote]] is none\n");
  }
  std::optional<QString> resolvedPath(const char* inner, const QList<WorkspaceFile>& list,
                                      const std::optional<QString>& from) const {
    const auto found = WikiLinks::resolve(text(inner), list, from);
    if (!found) return std::nullopt;
    return found->relativePath;
  }

  QString root;
  QList<WorkspaceFile> files;
  WorkspaceFile index;
  WorkspaceFile fifo;
};

TEST_F(WikiLinksTest, ResolvesByPathThenBySameFolderThenByShortestPath) {
  const QString fromOther = file("b/c/Other.md").url;
  const QString fromRoot = index.url;
  // The root's Note.md has the shorter path, but the one beside the linking document goes first.
  EXPECT_EQ(resolvedPath("Note", files, fromOther), text("b/c/Note.md"));
  EXPECT_EQ(resolvedPath("Note", files, fromRoot), text("Note.md"));
  EXPECT_EQ(resolvedPath("Note.md#Intro|Shown", files, std::nullopt), text("Note.md"));
  // The linking document's folder is found through links.
  ASSERT_EQ(::symlink("b/c", QFile::encodeName(root + QStringLiteral("/linked")).constData()), 0);
  // The path as spelled has no listed neighbour. Comparing folder names alone would fall through
  // to the shortest path, "Note.md".
  EXPECT_EQ(resolvedPath("Note", files, root + QStringLiteral("/linked/Other.md")), text("b/c/Note.md"));

  // Without a document at the root the shorter relative path wins.
  QList<WorkspaceFile> nested = files;
  nested.removeFirst();
  EXPECT_EQ(resolvedPath("Note", nested, fromRoot), text("a/Note.md"));
  EXPECT_EQ(resolvedPath("Note", nested, std::nullopt), text("a/Note.md"));
  // The same folder still beats the shorter "a/Note.md", and case does not matter.
  EXPECT_EQ(resolvedPath("note", nested, fromOther), text("b/c/Note.md"));
  // Equally short: the first in the list.
  const QList<WorkspaceFile> twins{WorkspaceFile(root + QStringLiteral("/y/Z.md"), text("y/Z.md")),
                                   WorkspaceFile(root + QStringLiteral("/x/Z.md"), text("x/Z.md"))};
  // Neither file exists on disk, so the list alone decides. "y" stands before "x" to tell list
  // order from alphabetical order.
  EXPECT_EQ(resolvedPath("Z", twins, std::nullopt), text("y/Z.md"));

  for (const std::optional<QString>& from :
       {std::optional(fromOther), std::optional(fromRoot), std::optional<QString>()}) {
    EXPECT_EQ(resolvedPath("b/c/note", files, from), text("b/c/Note.md"));
    EXPECT_EQ(resolvedPath("B/C/Note.md#Intro", files, from), text("b/c/Note.md"));
    // A path that matches no relative path, though a Note.md exists.
    EXPECT_EQ(resolvedPath("c/Note", files, from), std::nullopt);
    EXPECT_EQ(resolvedPath("#Intro", files, from), std::nullopt);
    // The name before the bar trims to nothing, and the shown text is never used as a target
    // instead.
    EXPECT_EQ(resolvedPath(" |Note", files, from), std::nullopt);
  }
  // Names match across case, accents, full-width letters and composed or decomposed forms.
  for (const char* name : {"cafe", "CAFÉ", "ｃａｆｅ", "Cafe\u0301.md"})
    EXPECT_EQ(resolvedPath(name, files, fromOther), text("Café.md")) << name;
}

TEST_F(WikiLinksTest, KnownNamesHoldFileNamesAndRelativePaths) {
  const QSet<QString> names = WikiLinks::names(files);
  for (const char* inner : {"Note", "b/c/Note", "B/C/NOTE.md#Intro", "a/Twice|x", "ｃａｆｅ", "twice"})
    EXPECT_TRUE(WikiLinks::exists(text(inner), names)) << inner;
  // The end of a path ("c/Note") and a folder ("b/c") are not names, nor is a link with an empty
  // name.
  for (const char* inner : {"c/Note", "#Intro", "", "Other.txt", "b/c"})
    EXPECT_FALSE(WikiLinks::exists(text(inner), names)) << inner;
}

TEST_F(WikiLinksTest, BacklinksListTheFirstLinkOfEachLineThatLeadsToTheDocument) {
  int asked = 0;
  // The callback counts its calls and never cancels, since the count is never below zero.
  const QList<SearchResult> found = WikiLinks::backlinks(file("b/c/Note.md"), files, [&] { return ++asked < 0; });
  // The linked document itself is never read.
  EXPECT_EQ(asked, files.size() - 1);

  QString before;
  for (int i = 0; i < 10; ++i) before += QStringLiteral("%1 ten char").arg(i).left(10);
  const QString link = QStringLiteral("[[b/c/note#Intro|see]]");
  // The preview keeps 30 characters before the link and puts an ellipsis in place of the rest, so
  // the match starts at 1 + 30 = 31. The line index counts from zero.
  const Hit indexHit{1, QString(QChar(0x2026)) + before.right(30) + link + QStringLiteral(" after."),
                     Range(31, link.size())};
  const QList<SearchResult> expected{
      // "[[Note]]" from a/ names a/Note.md; CR LF and U+2028 each end a line.
      {file("a/Twice.md"),
       {{0, text("[[b/c/Note]] and [[b/c/note]]"), Range(0, 12)}, {2, text("[[b/c/Note.md|again]]"), Range(0, 21)}}},
      // The embeds are not links.
      {file("b/c/Other.md"), {{0, text("See [[Note]] and ![[Note]]"), Range(4, 8)}}},
      {index, {indexHit}},
  };
  EXPECT_EQ(found, expected);

  // Every plain "[[Note]]" above finds the Note.md of its own folder.
  EXPECT_EQ(WikiLinks::backlinks(file("Note.md"), files, {}), QList<SearchResult>());
}

TEST_F(WikiLinksTest, CancellingKeepsTheResultsOfTheDocumentsAlreadySearched) {
  int asked = 0;
  // The fourth question answers yes, before b/c/Other.md is searched, so its link is missing from
  // the results while a/Twice.md keeps its hits.
  const QList<SearchResult> found = WikiLinks::backlinks(file("b/c/Note.md"), files, [&] { return ++asked > 3; });
  EXPECT_EQ(asked, 4);  // Note.md, a/Note.md, a/Twice.md, (b/c/Note.md passed over), b/c/Other.md
  ASSERT_EQ(found.size(), 1);
  EXPECT_EQ(found[0].file, file("a/Twice.md"));
}

TEST_F(WikiLinksTest, ABacklinkIsCurrentOnlyWhileItsLineAndPreviewAreUnchanged) {
  const WorkspaceFile& note = file("b/c/Note.md");
  const QList<SearchResult> found = WikiLinks::backlinks(note, files, {});
  ASSERT_EQ(found.size(), 3);
  const Hit hit = found[2].hits[0];
  EXPECT_TRUE(WikiLinks::isCurrentBacklink(hit, index, note, files));
  // Another line changed, with as many lines as before.
  write(index.url, indexText(text("# Index, renamed")).toUtf8());
  EXPECT_TRUE(WikiLinks::isCurrentBacklink(hit, index, note, files));
  // A line inserted above.
  write(index.url, indexText(text("# Index\nnew line")).toUtf8());
  EXPECT_FALSE(WikiLinks::isCurrentBacklink(hit, index, note, files));
  // The text before the link, inside the preview.
  QString edited = indexText(text("# Index"));
  // These are the last ten of the 100 characters, inside the 30 that the preview shows. A change
  // further left would be hidden by the ellipsis.
  edited.replace(QStringLiteral("9 ten char"), QStringLiteral("9 ten chaR"));
  write(index.url, edited.toUtf8());
  EXPECT_FALSE(WikiLinks::isCurrentBacklink(hit, index, note, files));
  write(index.url, indexText(text("# Index")).toUtf8());
  // Putting the old text back makes the hit current again, although the file was rewritten:
  // content decides, not the file's time.
  EXPECT_TRUE(WikiLinks::isCurrentBacklink(hit, index, note, files));

  // Elsewhere, past the end, towards another document, or from what is no document.
  EXPECT_FALSE(WikiLinks::isCurrentBacklink({5, hit.preview, hit.match}, index, note, files));
  EXPECT_FALSE(WikiLinks::isCurrentBacklink(hit, index, file("a/Note.md"), files));
  // The preview is decoded from the same invalid bytes, so a lenient reading of the file could
  // match it. The answer is no because the file is not valid UTF-8.
  EXPECT_FALSE(WikiLinks::isCurrentBacklink({0, text("[[b/c/Note]] \xff"), Range(0, 12)}, file("bad.md"), note, files));
  // This must return at once instead of waiting for a writer on the FIFO.
  EXPECT_FALSE(WikiLinks::isCurrentBacklink(hit, fifo, note, files));
  ASSERT_TRUE(QFile::remove(index.url));
  EXPECT_FALSE(WikiLinks::isCurrentBacklink(hit, index, note, files));
}

}  // namespace
}  // namespace nv
