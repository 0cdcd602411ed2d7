// SPDX-License-Identifier: GPL-3.0-or-later
// Preparing a plugin's workspace writes: the checks of a batch, and the
// reviews the user sees (line diffs, image previews).
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <stop_token>
#include <vector>

#include "Editor/documents/MarkdownFile.h"
#include "Platform/runtime/CancellationError.h"
#include "Platform/runtime/Localization.h"
#include "tests/Editor/plugins/PluginWorkspaceWriteFixture.h"

namespace nv {
namespace {

using Write = PluginWorkspaceAccess::Write;
using testing::pngBytes;
using testing::writeErrorCode;

// Works on raw bytes, with no file or workspace involved, so the input need not be valid UTF-8.
QString diffOf(const QByteArray& before, const QByteArray& after) {
  return PluginWorkspaceAccess::unifiedDiff(PluginWorkspaceAccess::splitLines(before),
                                            PluginWorkspaceAccess::splitLines(after));
}

class PluginWorkspaceReviewTest : public testing::PluginWorkspaceWriteFixture {};

TEST_F(PluginWorkspaceReviewTest, RefusedBatches) {
  put(QStringLiteral("notes/a.md"), "alpha\n");
  // Differs from the file above only in letter case. The two are separate files only where names
  // are case-sensitive, and the check further down needs "alpha" to be still in the first.
  put(QStringLiteral("Notes/A.md"), "upper\n");
  // The new bytes for this path are a valid PNG, so the refusal can only come from what is on disk
  // now.
  put(QStringLiteral("pics/old.png"), "not an image");
  // Each "x" is one byte in UTF-8, so here the number of characters is the size in bytes.
  const QString exactly1MiB(PluginWorkspaceAccess::maxFileBytes, QLatin1Char('x'));
  // Distinct names in a folder that exists, so that only the number of writes can be the reason
  // for a refusal.
  const auto documents = [](int count) {
    QList<Write> writes;
    for (int i = 0; i < count; ++i) writes.append(Write::document(QStringLiteral("notes/n%1.md").arg(i), "n"));
    return writes;
  };
  // An empty code means that the batch is accepted. Paths in the open set are compared with letter
  // case and accent encoding ignored: "NOTES/A.md" blocks a write to "notes/a.md", and a composed
  // "é" blocks its decomposed form. Two writes in one batch are compared in the same way, as both
  // could land on one file.
  const struct {
    const char* name;
    QList<Write> writes;
    QSet<QString> open;
    const char* code;
  } cases[] = {
      {"no writes", {}, {}, "workspace-limit"},
      {"17 writes", documents(17), {}, "workspace-limit"},
      {"16 writes", documents(16), {}, ""},
      {"a document of exactly 1 MiB", {Write::document(QStringLiteral("notes/big.md"), exactly1MiB)}, {}, ""},
      {"one byte more", {Write::document(QStringLiteral("notes/big.md"), exactly1MiB + u'x')}, {}, "workspace-limit"},
      {"one file in two letter cases",
       {Write::document(QStringLiteral("Notes/A.md"), "1"), Write::document(QStringLiteral("notes/a.MD"), "2")},
       {},
       "workspace-path"},
      {"an open document",
       {Write::document(QStringLiteral("notes/a.md"), "beta")},
       {QStringLiteral("NOTES/A.md")},
       "workspace-open-document"},
      {"an open document under its composed name, written decomposed",
       {Write::document(QStringLiteral("notes/Cafe\u0301.md"), "beta")},
       {QStringLiteral("notes/Caf\u00E9.md")},
       "workspace-open-document"},
      {"one name composed and decomposed",
       {Write::document(QStringLiteral("notes/Caf\u00E9.md"), "1"),
        Write::document(QStringLiteral("notes/CAFE\u0301.md"), "2")},
       {},
       "workspace-path"},
      {"a folder that does not exist",
       {Write::document(QStringLiteral("nowhere/x.md"), "x")},
       {},
       "workspace-unavailable"},
      {"a hidden path", {Write::document(QStringLiteral("notes/.x.md"), "x")}, {}, "workspace-path"},
      {"PNG bytes named .jpg", {Write::attachment(QStringLiteral("pics/x.jpg"), pngBytes(4, 4))}, {}, "image-format"},
      {"a current file that is no image",
       {Write::attachment(QStringLiteral("pics/old.png"), pngBytes(4, 4))},
       {},
       "image-format"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(writeErrorCode([&] { access().prepare(c.writes, c.open); }), QLatin1String(c.code)) << c.name;
  }
  // Preparing wrote nothing.
  EXPECT_FALSE(QFile::exists(inRoot(QStringLiteral("notes/n0.md"))));
  // This file and n0.md belong to batches that were accepted, so their absence shows that
  // prepare() only plans the writes.
  EXPECT_FALSE(QFile::exists(inRoot(QStringLiteral("notes/big.md"))));
  EXPECT_EQ(contents(QStringLiteral("notes/a.md")), "alpha\n");

  // The byte E9 followed by a line feed is not valid UTF-8. A current document that cannot be
  // decoded throws the file error, not a workspace error with a code. Only prepare() is this
  // strict; the line diff itself accepts such bytes.
  put(QStringLiteral("notes/latin1.md"), "caf\xE9\n");
  EXPECT_THROW(access().prepare({Write::document(QStringLiteral("notes/latin1.md"), "cafe\n")}, {}), MarkdownFileError);
  std::stop_source stopped;
  stopped.request_stop();
  // The write is a valid one, so nothing but the stopped token can make this throw.
  EXPECT_THROW(access().prepare({Write::document(QStringLiteral("notes/a.md"), "b")}, {}, stopped.get_token()),
               CancellationError);
}

TEST_F(PluginWorkspaceReviewTest, UnchangedFilesGiveNoReview) {
  put(QStringLiteral("notes/a.md"), "same\n");
  // The same bytes are written to disk and offered again below, so the picture counts as
  // unchanged.
  const QByteArray picture = pngBytes(8, 8);
  put(QStringLiteral("pics/p.png"), picture);
  const PluginWorkspaceAccess::Prepared same =
      access().prepare({Write::document(QStringLiteral("notes/a.md"), "same\n"),
                        Write::attachment(QStringLiteral("pics/p.png"), picture)},
                       {});
  EXPECT_TRUE(same.reviews().isEmpty());
  // With no changes either, there is nothing left to write, not just nothing to show.
  EXPECT_TRUE(same.changes().isEmpty());
  const PluginWorkspaceAccess::Prepared mixed = access().prepare(
      {Write::document(QStringLiteral("notes/a.md"), "same\n"), Write::document(QStringLiteral("notes/b.md"), "b")},
      {});
  // The unchanged write is dropped from the list, so positions in reviews() do not match positions
  // in the batch. Find a review by its path.
  ASSERT_EQ(mixed.reviews().size(), 1);
  EXPECT_EQ(mixed.reviews()[0].path, QStringLiteral("notes/b.md"));
}

// A new file whose name a reader could take for one in its folder is reviewed
// with the name it looks like: letter case and accent encoding apart, or
// characters that look alike (another script, full width, a digit for a
// letter).
TEST_F(PluginWorkspaceReviewTest, ANewNameThatLooksLikeAnExistingOneIsNamedInItsReview) {
  put(QStringLiteral("notes/Caf\u00E9.md"), "composed\n");
  put(QStringLiteral("notes/Plan.md"), "plan\n");
  put(QStringLiteral("notes/Notes.md"), "notes\n");
  // Shares its name with a case below but lies in another folder, where it must not count.
  put(QStringLiteral("other/Todo.md"), "todo\n");
  const QString plan = QStringLiteral("Plan.md");
  const QString notes = QStringLiteral("Notes.md");
  const struct {
    QString path;
    // Set when the names differ only in letter case or accent encoding. The value is the bare file
    // name, without its folder.
    std::optional<QString> lookalikeOf;
    // Set when the names differ in characters that look alike. Letter case is ignored here too:
    // "NоТES.md" with two Cyrillic letters still points to Notes.md. No case below expects both
    // fields.
    std::optional<QString> confusableWith;
  } cases[] = {
      {QStringLiteral("notes/Cafe\u0301.md"), QStringLiteral("Caf\u00E9.md"), std::nullopt},
      {QStringLiteral("notes/PLAN.md"), plan, std::nullopt},
      {QStringLiteral("notes/Not\u0435s.md"), std::nullopt, notes},       // Cyrillic "е"
      {QStringLiteral("notes/\uFF2Eotes.md"), std::nullopt, notes},       // full-width "Ｎ"
      {QStringLiteral("notes/N\u043E\u0422ES.md"), std::nullopt, notes},  // Cyrillic "о", "Т", upper case
      {QStringLiteral("notes/P1an.md"), std::nullopt, plan},              // "1" for "l"
      {QStringLiteral("notes/Caf\u00E9s.md"), std::nullopt, std::nullopt},
      {QStringLiteral("notes/Todo.md"), std::nullopt, std::nullopt},  // only in another folder
      {QStringLiteral("notes/Plan.md"), std::nullopt, std::nullopt},  // the file itself
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    // Preparing writes nothing, so one case cannot leave a file that the next would resemble. The
    // text differs from all the files above, so even Plan.md itself gets a review.
    const PluginWorkspaceAccess::Prepared prepared = access().prepare({Write::document(c.path, "new\n")}, {});
    ASSERT_EQ(prepared.reviews().size(), 1);
    EXPECT_EQ(prepared.reviews()[0].lookalikeOf, c.lookalikeOf);
    EXPECT_EQ(prepared.reviews()[0].confusableWith, c.confusableWith);
  }
}

TEST_F(PluginWorkspaceReviewTest, AttachmentReviewsShowPreviews) {
  put(QStringLiteral("pics/p.png"), pngBytes(1024, 512));
  const QByteArray after = pngBytes(200, 100, Qt::red);
  const PluginWorkspaceAccess::Prepared prepared =
      access().prepare({Write::attachment(QStringLiteral("pics/p.png"), after)}, {});
  ASSERT_EQ(prepared.reviews().size(), 1);
  const PluginWorkspaceAccess::Review& review = prepared.reviews()[0];
  // Text and diff belong to documents; a review of an attachment leaves them empty and fills the
  // image fields instead.
  EXPECT_FALSE(review.documentDiff || review.beforeText || review.afterText);
  ASSERT_TRUE(review.beforeThumbnail && review.afterThumbnail);
  // The longer side is brought down to 256, so 1024 x 512 is divided by 4. The new image already
  // fits and keeps its 200 x 100.
  EXPECT_EQ(review.beforeThumbnail->size(), QSize(256, 128));
  EXPECT_EQ(review.afterThumbnail->size(), QSize(200, 100));
  // The full size is reported apart from the preview, which no longer shows it once the image was
  // scaled down.
  EXPECT_EQ(review.beforeImageSize, (PluginWorkspaceAccess::Review::ImageSize{1024, 512}));
  EXPECT_EQ(review.afterImageSize, (PluginWorkspaceAccess::Review::ImageSize{200, 100}));
  EXPECT_EQ(review.beforeBytes, QFileInfo(inRoot(QStringLiteral("pics/p.png"))).size());
  EXPECT_EQ(review.afterBytes, after.size());
}

TEST_F(PluginWorkspaceReviewTest, Thumbnails) {
  // For very thin images the short side would round to nothing: 1 x 256 / 4000 is about 0.06. It
  // is held at one pixel, as an image with no height or width would be empty.
  const struct {
    QSize image;
    QSize preview;
  } cases[] = {{{1024, 512}, {256, 128}}, {{4000, 1}, {256, 1}}, {{1, 4000}, {1, 256}}, {{200, 100}, {200, 100}}};
  for (const auto& c : cases) {
    QImage image(c.image, QImage::Format_RGB32);
    // A new QImage has undefined pixels until it is filled.
    image.fill(Qt::blue);
    const QImage preview = PluginWorkspaceAccess::thumbnail(image);
    EXPECT_EQ(preview.size(), c.preview) << c.image.width() << "x" << c.image.height();
    // The format is checked only for previews that were scaled; for an image that already fits,
    // only the size is.
    if (c.image != c.preview) {
      EXPECT_EQ(preview.format(), QImage::Format_ARGB32_Premultiplied);
    }
  }
}

TEST_F(PluginWorkspaceReviewTest, LineDiffs) {
  const QString marker = QStringLiteral("\\ No newline at end of file\n");
  const struct {
    const char* name;
    QByteArray before;
    QByteArray after;
    QString diff;
  } cases[] = {
      {"a new file", "", "a\nb\n", QStringLiteral("@@ -0,0 +1,2 @@\n+ a\n+ b\n")},
      {"an emptied file", "a\nb\n", "", QStringLiteral("@@ -1,2 +0,0 @@\n\u2212 a\n\u2212 b\n")},
      {"the final line feed removed", "a\nb\n", "a\nb", QStringLiteral("@@ -2,1 +2,1 @@\n\u2212 b\n+ b\n") + marker},
      {"the example: a, b into a, c", "a\nb\n", "a\nc", QStringLiteral("@@ -2,1 +2,1 @@\n\u2212 b\n+ c\n") + marker},
      {"carriage returns", "a\r\nb\r\n", "a\r\nc\r\n",
       QStringLiteral("@@ -2,1 +2,1 @@\n\u2212 b\\u{000D}\n+ c\\u{000D}\n")},
      {"a zero-width space and a tab", "x\n", "\tz\xE2\x80\x8B\n",
       QStringLiteral("@@ -1,1 +1,1 @@\n\u2212 x\n+ \tz\\u{200B}\n")},
      {"a line separator and an escape", "x\n", "\xE2\x80\xA8\x1B\n",
       QStringLiteral("@@ -1,1 +1,1 @@\n\u2212 x\n+ \\u{2028}\\u{001B}\n")},
      {"invalid UTF-8 in an old line", "\xFF\n", "y\n", QStringLiteral("@@ -1,1 +1,1 @@\n\u2212 \uFFFD\n+ y\n")},
      {"separate changes give separate hunks", "a\nb\nc\nd\ne\n", "a\nB\nc\nd\nE\nf\n",
       QStringLiteral("@@ -2,1 +2,1 @@\n\u2212 b\n+ B\n@@ -5,1 +5,2 @@\n\u2212 e\n+ E\n+ f\n")},
      {"an insertion between lines", "a\nc\n", "a\nb\nc\n", QStringLiteral("@@ -1,0 +2,1 @@\n+ b\n")},
      {"a removal between lines", "a\nb\nc\n", "a\nc\n", QStringLiteral("@@ -2,1 +1,0 @@\n\u2212 b\n")},
  };
  for (const auto& c : cases) EXPECT_EQ(diffOf(c.before, c.after), c.diff) << c.name;
}

TEST_F(PluginWorkspaceReviewTest, TheMarkerSpeaksTheUsersLanguage) {
  // Only the sentence is translated. The backslash and space before it stay the same in every
  // language.
  const struct {
    const char* language;
    QString marker;
  } cases[] = {{"ja", QStringLiteral("ファイル末尾に改行がありません")},
               {"zh-Hans", QStringLiteral("文件末尾没有换行符")}};
  for (const auto& c : cases) {
    // The language must really change, or the English marker would make the comparison below fail
    // for the wrong reason.
    ASSERT_TRUE(platform::Localization::setLanguage(QString::fromLatin1(c.language)));
    EXPECT_EQ(diffOf("", "a"), QStringLiteral("@@ -0,0 +1,1 @@\n+ a\n\\ ") + c.marker + u'\n') << c.language;
  }
  // The setting is shared by the whole process, and the line diff test expects the English marker.
  platform::Localization::setLanguage(QStringLiteral("en"));
}

// Lines named by the numbers, each ending in a line feed.
QByteArray numberedLines(const std::vector<int>& numbers) {
  // Every line gets a line feed, so the diffs made from this text never carry the marker. No
  // numbers give an empty text.
  QByteArray text;
  for (const int number : numbers) text += QByteArray::number(number) + '\n';
  return text;
}

// `before` with the hunks of `diff` applied (every line terminated, no marker).
QByteArray applied(const QByteArray& before, const QString& diff) {
  // Splitting leaves an empty piece after the last line feed: "1\n2\n" gives "1", "2" and "".
  // Taking as many pieces as there are line feeds drops it, and an empty text gives no lines.
  const QList<QByteArray> lines = before.split('\n').mid(0, before.count('\n'));
  QByteArray result;
  qsizetype position = 0;
  // The empty piece after the last line feed is skipped. No content is lost, since even an empty
  // line has its sign and space in the diff.
  for (const QString& line : diff.split(u'\n', Qt::SkipEmptyParts)) {
    if (line.startsWith(QLatin1String("@@"))) {
      // Skips "@@ -" and reads the old side up to the next space: "@@ -2,1 +2,1 @@" gives "2" and
      // "1".
      const QStringList fields = line.mid(4).section(u' ', 0, 0).split(u',');
      const qsizetype start = fields[0].toLongLong();
      const qsizetype removed = fields[1].toLongLong();
      // Turns the one-based start into an index of the first line not to copy. With "-2,1" one
      // line is copied and the second is dropped. With "-1,0" the start already names the line to
      // insert after, so one line is copied as well.
      const qsizetype first = removed > 0 ? start - 1 : start;
      for (; position < first; ++position) result += lines[position] + '\n';
      // Steps over the removed lines by their count, so the lines with a minus sign in the diff
      // need no handling of their own.
      position = first + removed;
    } else if (line.startsWith(u'+')) {
      // Drops the sign and the space after it.
      result += line.mid(2).toUtf8() + '\n';
    }
  }
  // What follows the last hunk is unchanged. With an empty diff this copies the whole text.
  for (; position < lines.size(); ++position) result += lines[position] + '\n';
  return result;
}

// The number of lines both lists keep: a shortest edit script removes and
// inserts every other line.
qsizetype longestCommonSubsequence(const std::vector<int>& a, const std::vector<int>& b) {
  // An entry holds the answer for the rest of a from i and the rest of b from j. The extra row and
  // column stay zero, for when one list is used up.
  std::vector<std::vector<qsizetype>> table(a.size() + 1, std::vector<qsizetype>(b.size() + 1, 0));
  // Runs from the end because each entry needs those after it. The test comes before the
  // decrement, so the unsigned index ends at 0 and does not wrap, also for an empty list.
  for (size_t i = a.size(); i-- > 0;) {
    for (size_t j = b.size(); j-- > 0;) {
      // Equal lines extend the best result for both remainders; otherwise one line is left out on
      // whichever side keeps more.
      table[i][j] = a[i] == b[j] ? table[i + 1][j + 1] + 1 : std::max(table[i + 1][j], table[i][j + 1]);
    }
  }
  return table[0][0];
}

TEST_F(PluginWorkspaceReviewTest, EditScriptsAreShortest) {
  // A fixed seed, so a failing round comes back on the next run.
  QRandomGenerator random(157);
  for (int round = 0; round < 200; ++round) {
    // From 0 to 11 lines, so empty files are covered too. Drawing from only four values makes many
    // lines repeat, which gives the script several ways to match them.
    std::vector<int> before(random.bounded(12));
    std::vector<int> after(random.bounded(12));
    for (int& line : before) line = random.bounded(4);
    for (int& line : after) line = random.bounded(4);
    const QByteArray beforeText = numberedLines(before);
    const QString diff = diffOf(beforeText, numberedLines(after));
    // The diff has to be correct before its length means anything: applying it to the old text
    // must give the new one.
    EXPECT_EQ(applied(beforeText, diff), numberedLines(after)) << diff.toStdString();
    // The line feed in front makes this count only signs that start a line. The first hunk header
    // supplies it for the first changed line.
    const qsizetype changed = diff.count(QStringLiteral("\n\u2212 ")) + diff.count(QStringLiteral("\n+ ")) +
                              (diff.startsWith(QStringLiteral("\u2212 ")) ? 1 : 0);
    // Lines that are not kept are removed or inserted once each. From 1, 2 to 1, 3 one line is
    // kept, so 2 + 2 - 2 x 1 = 2 changes; a longer script would still apply but fail here.
    EXPECT_EQ(changed, qsizetype(before.size() + after.size()) - 2 * longestCommonSubsequence(before, after))
        << diff.toStdString();
  }
}

TEST_F(PluginWorkspaceReviewTest, ManyChangedLinesSkipTheEditScript) {
  // One line in the middle is kept: the edit script finds it and makes two
  // hunks; past 2000 changed lines the middle is one removal and one insertion.
  const auto lines = [](int count, int name) {
    std::vector<int> numbers;
    for (int i = 0; i < count; ++i) numbers.push_back(i == 500 ? -1 : name + i);
    return numberedLines(numbers);
  };
  // 1000 old and 1000 new lines make exactly 2000, which is still within the bound. The 500 lines
  // before the shared one form the first hunk.
  const QString within = diffOf(lines(1000, 10000), lines(1000, 20000));
  EXPECT_EQ(within.count(QStringLiteral("@@ -")), 2);
  EXPECT_TRUE(within.startsWith(QStringLiteral("@@ -1,500 +1,500 @@\n"))) << within.left(40).toStdString();
  // One old line more makes 2001. The shared line is then no longer looked for and appears both as
  // removed and as inserted.
  const QString past = diffOf(lines(1001, 10000), lines(1000, 20000));
  EXPECT_TRUE(past.startsWith(QStringLiteral("@@ -1,1001 +1,1000 @@\n\u2212 10000\n")));
  EXPECT_EQ(past.count(QStringLiteral("@@ -")), 1);
  // All removals, then all insertions.
  EXPECT_LT(past.lastIndexOf(QStringLiteral("\u2212 ")), past.indexOf(QStringLiteral("+ ")));
  std::stop_source stopped;
  stopped.request_stop();
  // Even a diff of one line against another looks at the token, so the stop takes effect however
  // small the input is.
  EXPECT_THROW(PluginWorkspaceAccess::unifiedDiff(PluginWorkspaceAccess::splitLines("a\n"),
                                                  PluginWorkspaceAccess::splitLines("b\n"), stopped.get_token()),
               CancellationError);
}

}  // namespace
}  // namespace nv
