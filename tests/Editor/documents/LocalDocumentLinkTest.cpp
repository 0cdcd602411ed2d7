// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "Editor/documents/LocalDocumentLink.h"
#include "Platform/files/Paths.h"
#include "tests/support/FileSandbox.h"

namespace nv {
namespace {

using Kind = LocalDocumentLink::Kind;

// Runs each check against real entries on disk, because the results depend on what exists there:
// regular files, two symbolic links, folders and a named pipe. Every test gets a fresh tree from
// SetUp(), builds paths in it with at() and url(), and compares the links it gets back with URLs
// under the same root.
class LocalDocumentLinkTest : public testing::FileSandbox {
 protected:
  void SetUp() override {
    FileSandbox::SetUp();
    // Results come back with symbolic links resolved. The root must therefore be canonical too, or
    // the expected URLs built from it could differ from the resolved ones in their leading
    // folders.
    root = platform::paths::canonical(path(QStringLiteral("links")));
    // mkpath also makes the root itself, so this has to come before the files are written.
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/sub")));
    // A folder whose name passes the extension test, so only a check of the file type can refuse
    // it.
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/x.md")));
    // The names are decoded as UTF-8 because of the é in one of them; Latin-1 would create a
    // different file name.
    for (const char* name : {"source.md", "Other Note.md", "notes.md", "b.txt", "b.png", "Café.md", "sub/inner.md"})
      write(at(QString::fromUtf8(name)), "text\n");
    // The target is relative, so the system looks it up in the link's own folder: a.md leads to
    // b.txt beside it. Both names have a document extension.
    link("b.txt", "a.md");
    // Here the link's name passes but the file behind it does not, which shows that the extension
    // of the resolved file counts as well.
    link("b.png", "c.md");
    // A pipe is neither a folder nor a regular file. An ordinary blocking open for reading would
    // hang on it, as nothing ever writes to it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(at(QStringLiteral("fifo.md"))).constData(), 0600), 0);
  }
  // Joins the text without cleaning it, so "sub/../notes.md" keeps its dots and the code under
  // test has to resolve them.
  QString at(const QString& relative) const { return root + u'/' + relative; }
  // Takes a plain name, not a percent-encoded one; fromLocalFile treats a percent sign as part of
  // the name.
  QUrl url(const QString& relative) const { return QUrl::fromLocalFile(at(relative)); }
  // Stores the target exactly as given and puts only the name under the root. A failed ASSERT
  // leaves just this helper, but gtest still skips the test body when SetUp() has recorded a fatal
  // failure.
  void link(const char* target, const char* name) const {
    ASSERT_EQ(::symlink(target, QFile::encodeName(at(QString::fromLatin1(name))).constData()), 0);
  }
  QString root;
};

TEST_F(LocalDocumentLinkTest, ResolvesEveryKindOfTarget) {
  struct Case {
    QString target;
    const char* source;  // relative to the folder; nullptr for none
    Kind kind;
    // Set only in rows of kind document; the loop does not read it for the others.
    const char* document = nullptr;  // relative to the folder
    // Holds the decoded heading. It stays empty both when the target has no number sign and when
    // nothing follows the sign, as in "notes.md#".
    std::optional<QString> heading = std::nullopt;
  };
  const QString absolute = at(QStringLiteral("notes.md"));
  // A target without a document extension is external whether or not it exists, as with "sub/" and
  // "README"; one with the extension but no usable file is missing. "100%.md" is external because
  // its percent sign starts no valid escape. Relative targets start from the source's folder:
  // "../notes.md" in sub/inner.md gives notes.md in the root. Absolute paths and local file URLs
  // need no source.
  const std::vector<Case> cases{
      {QString(), "source.md", Kind::missing},
      {QStringLiteral(" \t\n "), "source.md", Kind::missing},
      {QStringLiteral("<>"), "source.md", Kind::missing},
      {QStringLiteral("https://example.com/notes.md"), "source.md", Kind::external},
      {QStringLiteral("HTTP://example.com"), "source.md", Kind::external},
      {QStringLiteral("mailto:someone@example.com"), "source.md", Kind::external},
      {QStringLiteral("ftp:notes.md"), "source.md", Kind::external},
      {QStringLiteral("//example.com/notes.md"), "source.md", Kind::external},
      {QStringLiteral("file://localhost") + absolute, nullptr, Kind::document, "notes.md"},
      {QStringLiteral("FILE://LocalHost") + absolute + QStringLiteral("#Top"), nullptr, Kind::document, "notes.md",
       QStringLiteral("Top")},
      {QStringLiteral("file://") + absolute, nullptr, Kind::document, "notes.md"},
      {QStringLiteral("file://elsewhere") + absolute, "source.md", Kind::external},
      {QStringLiteral("file:notes.md"), "source.md", Kind::missing},
      {absolute, nullptr, Kind::document, "notes.md"},
      {QStringLiteral("Other Note.md"), "source.md", Kind::document, "Other Note.md"},
      {QStringLiteral("Other%20Note.md"), "source.md", Kind::document, "Other Note.md"},
      {QStringLiteral(" <Other Note.md> "), "source.md", Kind::document, "Other Note.md"},
      {QStringLiteral("<Other%20Note.md>"), "source.md", Kind::document, "Other Note.md"},
      {QStringLiteral("Café.md"), "source.md", Kind::document, "Café.md"},
      {QStringLiteral("Caf%C3%A9.md"), "source.md", Kind::document, "Café.md"},
      {QStringLiteral("notes.md#Intro%20Part"), "source.md", Kind::document, "notes.md", QStringLiteral("Intro Part")},
      {QStringLiteral("notes.md#"), "source.md", Kind::document, "notes.md"},
      {QStringLiteral("#Intro"), "source.md", Kind::document, "source.md", QStringLiteral("Intro")},
      {QStringLiteral("#"), "source.md", Kind::document, "source.md"},
      {QStringLiteral("#Intro"), nullptr, Kind::missing},
      {QStringLiteral("#"), nullptr, Kind::missing},
      {QStringLiteral("#Intro"), "gone.md", Kind::missing},
      {QStringLiteral("picture.png"), "source.md", Kind::external},
      {QStringLiteral("sub/"), "source.md", Kind::external},
      {QStringLiteral("README"), "source.md", Kind::external},
      {QStringLiteral("100%.md"), "source.md", Kind::external},
      {QStringLiteral("../notes.md"), "sub/inner.md", Kind::document, "notes.md"},
      {QStringLiteral("./sub/../sub/inner.md"), "source.md", Kind::document, "sub/inner.md"},
      {QStringLiteral("notes.md"), nullptr, Kind::missing},
      {QStringLiteral("gone.md"), "source.md", Kind::missing},
      // The extension passes; the file system decides on letter case.
      {QStringLiteral("NOTES.MD"), "source.md", Kind::missing},
      {QStringLiteral("a.md"), "source.md", Kind::document, "b.txt"},
      {QStringLiteral("c.md"), "source.md", Kind::missing},
      {QStringLiteral("x.md"), "source.md", Kind::missing},
      {QStringLiteral("fifo.md"), "source.md", Kind::missing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.toStdString());
    // A null source becomes an empty optional. Passing it through url() would instead name the
    // root folder as the source.
    const std::optional<QUrl> source =
        c.source ? std::optional(url(QString::fromLatin1(c.source))) : std::optional<QUrl>();
    const LocalDocumentLink link = LocalDocumentLink::resolve(c.target, source);
    // Compared as integers so that a failure prints plain numbers.
    EXPECT_EQ(int(link.kind), int(c.kind));
    if (c.kind == Kind::document) {
      // One comparison covers the kind, the resolved file and the heading. The expected name is
      // decoded as UTF-8 for the row that leads to Café.md.
      EXPECT_EQ(link, LocalDocumentLink::document(url(QString::fromUtf8(c.document)), c.heading))
          << link.url.toString().toStdString();
    }
  }
  // A source that is no file has no folder and no heading to point into.
  const QUrl web(QStringLiteral("https://example.com/source.md"));
  // A web source gives the same result as having no source at all.
  EXPECT_EQ(LocalDocumentLink::resolve(QStringLiteral("notes.md"), web), LocalDocumentLink::missing());
  EXPECT_EQ(LocalDocumentLink::resolve(QStringLiteral("#Intro"), web), LocalDocumentLink::missing());
}

TEST_F(LocalDocumentLinkTest, ExistingDocumentsAreResolvedRegularFilesWithADocumentExtension) {
  EXPECT_EQ(LocalDocumentLink::existingDocument(url(QStringLiteral("sub/../notes.md"))),
            url(QStringLiteral("notes.md")));
  // The returned URL is that of the file behind the link, not of the link.
  EXPECT_EQ(LocalDocumentLink::existingDocument(url(QStringLiteral("a.md"))), url(QStringLiteral("b.txt")));
  EXPECT_EQ(LocalDocumentLink::existingDocument(url(QStringLiteral("b.txt"))), url(QStringLiteral("b.txt")));
  // One reason for refusal each: a wrong extension, a link to a wrong extension, a folder, a pipe
  // and a file that does not exist.
  for (const char* name : {"b.png", "c.md", "x.md", "fifo.md", "gone.md"})
    EXPECT_EQ(LocalDocumentLink::existingDocument(url(QString::fromLatin1(name))), std::nullopt) << name;
  // The path part names a document that exists, so only the scheme can be the reason for the
  // refusal.
  EXPECT_EQ(
      LocalDocumentLink::existingDocument(QUrl(QStringLiteral("https://example.com") + at(QStringLiteral("notes.md")))),
      std::nullopt);
  // Equality looks at the case, the file and the heading.
  EXPECT_NE(LocalDocumentLink::document(url(QStringLiteral("notes.md")), QStringLiteral("A")),
            LocalDocumentLink::document(url(QStringLiteral("notes.md")), std::nullopt));
  EXPECT_NE(LocalDocumentLink::external(), LocalDocumentLink::missing());
}

TEST(LocalDocumentLinkHeadingTest, OnlyTargetsThatBeginWithANumberSign) {
  // Surrounding white space and angle brackets go first, then the escapes are decoded: "
  // <#Intro%20Part>\n" becomes "Intro Part". "#50%" gives nothing because no two hex digits follow
  // the percent sign. "notes.md#Intro" has a heading, but in another file, so it gives nothing
  // here.
  const std::vector<std::pair<QString, std::optional<QString>>> cases{
      {QStringLiteral("#Intro"), QStringLiteral("Intro")},
      {QStringLiteral("  <#Intro%20Part>\n"), QStringLiteral("Intro Part")},
      {QStringLiteral("#Caf%C3%A9 und Tee"), QStringLiteral("Café und Tee")},
      {QStringLiteral("#"), std::nullopt},
      {QStringLiteral("notes.md#Intro"), std::nullopt},
      {QStringLiteral("#50%"), std::nullopt},
      {QString(), std::nullopt},
  };
  for (const auto& [target, heading] : cases)
    EXPECT_EQ(LocalDocumentLink::inDocumentHeading(target), heading) << target.toStdString();
}

}  // namespace
}  // namespace nv
