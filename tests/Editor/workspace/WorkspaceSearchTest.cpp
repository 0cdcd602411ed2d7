// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "Editor/workspace/QuickOpenRanking.h"
#include "Editor/workspace/Workspace.h"
#include "Editor/workspace/WorkspaceSearch.h"
#include "Platform/files/Paths.h"
#include "tests/support/FileSandbox.h"

namespace nv {
namespace {

using platform::Range;
using WorkspaceSearch::Hit;

// Runs WorkspaceSearch over real files in a temporary workspace and checks which files, lines,
// character ranges and previews come back. Tests write bytes with document(), or just name a path
// with missing(), and pass the resulting files to search(), which counts in "asked" how often the
// search asks whether it was cancelled. That count shows how far a search got, including over
// files that give no hit. One test also feeds the same files through the workspace listing and the
// quick-open ranking.
class WorkspaceSearchTest : public testing::FileSandbox {
 protected:
  void SetUp() override {
    FileSandbox::SetUp();
    root = platform::paths::canonical(path(QStringLiteral("ws")));
    ASSERT_TRUE(QDir().mkpath(root));
  }
  // The loops below call this repeatedly with one name and rely on the new bytes replacing the
  // old.
  WorkspaceFile document(const QString& name, const QByteArray& bytes) {
    write(root + u'/' + name, bytes);
    return WorkspaceFile(root + u'/' + name, name);
  }
  // Writes nothing. It serves for a file that does not exist and for paths where a test then
  // places a FIFO or a link.
  WorkspaceFile missing(const QString& name) const { return WorkspaceFile(root + u'/' + name, name); }
  // The search, counting the questions it asks.
  WorkspaceSearch::Result search(const QString& query, const QList<WorkspaceFile>& files, qsizetype limit = 2000,
                                 int cancelAfter = -1) {
    // Reset for each search, so a test reads the count of its latest call alone.
    asked = 0;
    // The counter rises before the comparison, so a question is counted whatever the answer. With
    // cancelAfter at 1, the first gives 1 > 1, no, and the second 2 > 1, yes; the default of -1
    // never cancels.
    return WorkspaceSearch::search(query, files, limit, [&] { return ++asked > cancelAfter && cancelAfter >= 0; });
  }
  QString root;
  int asked = 0;
};

TEST_F(WorkspaceSearchTest, FindsAcrossCaseAndDiacriticsAndPassesOverWhatItCannotRead) {
  const WorkspaceFile accented = document(QStringLiteral("a.md"), "# Mon Résumé\n\nNothing here.\n");
  const WorkspaceFile upper = document(QStringLiteral("b.md"), "RESUME: twice resume\r\nresume again");
  // The word itself is plain ASCII, but the two bytes after it are not valid UTF-8, and that rules
  // out the whole file.
  const WorkspaceFile invalid = document(QStringLiteral("bad.md"), "resume \xff\xfe");
  const WorkspaceFile fifo = missing(QStringLiteral("stuck.md"));
  // Opening a FIFO for reading normally waits for a writer, and none ever comes, so a search that
  // opened it that way would hang the test.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo.url).constData(), 0600), 0);
  const WorkspaceFile device = missing(QStringLiteral("zero.md"));
  // This device never reaches an end, so reading it as a file would not finish. The link has a
  // document's name, which means the name alone cannot rule it out.
  ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(device.url).constData()), 0);
  // The four files that yield nothing stand first, so the hits prove that the search carries on
  // after each of them.
  const QList<WorkspaceFile> files{fifo, device, invalid, missing(QStringLiteral("gone.md")), accented, upper};

  const WorkspaceSearch::Result result = search(QStringLiteral("resume"), files);
  EXPECT_FALSE(result.isTruncated);
  // One question per file, six in total, with the four that were passed over included.
  EXPECT_EQ(asked, 6);
  ASSERT_EQ(result.files.size(), 2);
  EXPECT_EQ(result.files[0].file, accented);
  // "# Mon " takes characters 0 to 5, so the match starts at 6. The accented letters count as one
  // character each, which gives length 6.
  EXPECT_EQ(result.files[0].hits, (QList<Hit>{{0, QStringLiteral("# Mon Résumé"), Range(6, 6)}}));
  EXPECT_EQ(result.files[0].id(), accented.url);
  EXPECT_EQ(result.files[1].file, upper);
  // One hit per line, for its first match; CR LF ends one line.
  EXPECT_EQ(result.files[1].hits, (QList<Hit>{{0, QStringLiteral("RESUME: twice resume"), Range(0, 6)},
                                              {1, QStringLiteral("resume again"), Range(0, 6)}}));
  EXPECT_EQ(result.hitCount(), 3);
  EXPECT_EQ(WorkspaceSearch::Result().hitCount(), 0);
}

// The byte test that passes over most files must never pass over one whose
// folded text holds the query: letters that fold into ASCII, marks that
// vanish between ASCII letters, and text around other non-ASCII characters.
TEST_F(WorkspaceSearchTest, FilesThatHoldTheQueryOnlyOnceFoldedAreFound) {
  // Non-ASCII characters are spelled as UTF-8 bytes. Some literals are split because a hex escape
  // takes in every hex digit that follows: without the break, the 'e' of "elvin" would join the
  // escape before it.
  const struct {
    const char* query;
    const char* text;
    bool found;
  } cases[] = {
      {"resume", "r\xc3\xa9sum\xc3\xa9", true},    // precomposed é
      {"resume", "re\xcc\x81sume\xcc\x81", true},  // e and a combining acute
      {"kelvin",
       "\xe2\x84\xaa"
       "elvin",
       true},  // the Kelvin sign
      {"strasse",
       "Stra\xc3\x9f"
       "e",
       true},                                             // ß folds to ss
      {"quote", "\xe2\x80\x9cQUOTE\xe2\x80\x9d", true},   // around curly quotes
      {"quote", "\xe2\x80\x9cquo\xe2\x80\x94te", false},  // a dash stays between
      {"plan", "\xe4\xbc\x9a\xe8\xad\xb0 only", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const WorkspaceFile file = document(QStringLiteral("case.md"), c.text);
    // Both directions matter: the false rows show that characters which do not fold away, such as
    // a dash inside the word, still keep it from matching.
    EXPECT_EQ(search(QString::fromUtf8(c.query), {file}).files.size(), c.found ? 1 : 0);
  }
}

// Only the lines that may hold the query are decoded: a line that holds it
// only once folded, among plain ones, keeps its number and its preview,
// and a byte-order mark stays a character of the first line.
TEST_F(WorkspaceSearchTest, FindsEachLineOfAFileWhateverItHolds) {
  const WorkspaceFile mixed = document(QStringLiteral("m.md"),
                                       "\xef\xbb\xbfresume first\n"
                                       "caf\xc3\xa9 and tea\r\n"
                                       "nothing\n"
                                       "Re\xcc\x81sume\xcc\x81 folded\xe2\x80\xa8"
                                       "\xe4\xbc\x9a\xe8\xad\xb0 RESUME\n");
  const auto result = search(QStringLiteral("resume"), {mixed});
  ASSERT_EQ(result.files.size(), 1);
  // The byte-order mark is character 0, so the first match starts at 1. An 'e' with its combining
  // accent counts as one character, so the folded word is 6 long, and two ideographs and a space
  // put the last match at 3.
  EXPECT_EQ(result.files[0].hits, (QList<Hit>{{0, QStringLiteral("\uFEFFresume first"), Range(1, 6)},
                                              {3, QStringLiteral("Re\u0301sume\u0301 folded"), Range(0, 6)},
                                              {4, QStringLiteral("会議 RESUME"), Range(3, 6)}}));
}

TEST_F(WorkspaceSearchTest, ListsRanksAndSearchesAWorkspace) {
  document(QStringLiteral("Plan.md"), "Mon Résumé\n");
  ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/archive")));
  document(QStringLiteral("archive/Plan old.md"), "old\nRESUME\n");
  // A FIFO with a document's name is listed like the others, which is why three files come back
  // below. The search has to cope with it later.
  ASSERT_EQ(::mkfifo(QFile::encodeName(root + QStringLiteral("/stuck.md")).constData(), 0600), 0);
  const QList<WorkspaceFile> files = Workspace::documents(root, 20000);
  ASSERT_EQ(files.size(), 3);

  const auto ranked = QuickOpenRanking::rank(QStringLiteral("plan"), files, 60);
  // "stuck.md" does not match "plan" and drops out. The exact scores are pinned, so a change to
  // the ranking's weights shows up here.
  ASSERT_EQ(ranked.size(), 2);
  EXPECT_EQ(ranked[0].file.relativePath, QStringLiteral("Plan.md"));
  EXPECT_EQ(ranked[0].score, 1036);
  EXPECT_EQ(ranked[1].file.relativePath, QStringLiteral("archive/Plan old.md"));
  EXPECT_EQ(ranked[1].score, 1032);

  const auto found = search(QStringLiteral("resume"), files);
  ASSERT_EQ(found.files.size(), 2);
  // In listing order: "archive/…", "Plan.md", then the FIFO, passed over.
  EXPECT_EQ(found.files[0].hits, (QList<Hit>{{1, QStringLiteral("RESUME"), Range(0, 6)}}));
  EXPECT_EQ(found.files[1].hits, (QList<Hit>{{0, QStringLiteral("Mon Résumé"), Range(4, 6)}}));
  // The FIFO gives no hits but still costs one question.
  EXPECT_EQ(asked, 3);
}

TEST_F(WorkspaceSearchTest, BuildsPreviewsAroundTheMatch) {
  struct Case {
    QString line;
    QString query;
    QString preview;
    Range match;
  };
  const QString x30(30, u'x');
  // Leading white space is dropped and at most 30 characters are kept before the match. With 40
  // x's, 30 remain behind an ellipsis and the match starts at 31; with exactly 30 nothing is cut
  // and it starts at 30. The text then runs to 160 characters, so "needle" is followed by 154 y's
  // and an ellipsis. Thirty x's and a 140-character match make 170, which is kept whole.
  const Case cases[] = {
      {QStringLiteral("    Hello world"), QStringLiteral("world"), QStringLiteral("Hello world"), Range(6, 5)},
      {QStringLiteral("\t world"), QStringLiteral("world"), QStringLiteral("world"), Range(0, 5)},
      {QString(40, u'x') + QStringLiteral("needle"), QStringLiteral("needle"), u'…' + x30 + QStringLiteral("needle"),
       Range(31, 6)},
      {x30 + QStringLiteral("needle"), QStringLiteral("needle"), x30 + QStringLiteral("needle"), Range(30, 6)},
      {u'x' + x30 + QStringLiteral("needle"), QStringLiteral("needle"), u'…' + x30 + QStringLiteral("needle"),
       Range(31, 6)},
      // However long, leading white space is skipped up to the match.
      {QStringLiteral("  ") + QString(35, u' ') + QStringLiteral("needle"), QStringLiteral("needle"),
       QStringLiteral("needle"), Range(0, 6)},
      {QStringLiteral("needle") + QString(294, u'y'), QStringLiteral("needle"),
       QStringLiteral("needle") + QString(154, u'y') + u'…', Range(0, 6)},
      // A match reaching past 160 characters extends the preview to its end.
      {x30 + QString(140, u'q') + QStringLiteral("zz"), QString(140, u'q'), x30 + QString(140, u'q') + u'…',
       Range(30, 140)},
      // Positions are characters, not UTF-16 units.
      {QStringLiteral("👍🏽 Re\u0301sume\u0301 done"), QStringLiteral("résumé"),
       QStringLiteral("👍🏽 Re\u0301sume\u0301 done"), Range(2, 6)},
      {QStringLiteral("needle then needle"), QStringLiteral("NEEDLE"), QStringLiteral("needle then needle"),
       Range(0, 6)},
  };
  for (const Case& c : cases) {
    // The line is written without a line ending, so these cases also cover a last line that the
    // end of the file closes.
    const auto result = search(c.query, {document(QStringLiteral("p.md"), c.line.toUtf8())});
    ASSERT_EQ(result.files.size(), 1) << c.line.toStdString();
    EXPECT_EQ(result.files[0].hits, (QList<Hit>{{0, c.preview, c.match}})) << c.line.toStdString();
  }
}

TEST_F(WorkspaceSearchTest, CountsEveryLineWhateverEndsIt) {
  const struct {
    QByteArray text;
    qsizetype line;
  } cases[] = {
      {"a\n\nquery", 2},
      {"a\r\n\r\nquery\n", 2},
      {"1\r2\xc2\x85"
       "3\xe2\x80\xa8"
       "4\xe2\x80\xa9"
       "5\n\nquery",
       6},
  };
  for (const auto& c : cases) {
    const auto result = search(QStringLiteral("query"), {document(QStringLiteral("l.md"), c.text)});
    ASSERT_EQ(result.files.size(), 1);
    EXPECT_EQ(result.files[0].hits, (QList<Hit>{{c.line, QStringLiteral("query"), Range(0, 5)}}));
  }
}

TEST_F(WorkspaceSearchTest, StopsAtTheHitLimit) {
  const WorkspaceFile five = document(QStringLiteral("five.md"), "hit 1\nhit 2\nhit 3\nhit 4\nhit 5\n");
  const WorkspaceFile later = document(QStringLiteral("later.md"), "hit\n");
  const auto cut = search(QStringLiteral("hit"), {five, later}, 3);
  EXPECT_TRUE(cut.isTruncated);
  ASSERT_EQ(cut.files.size(), 1);
  EXPECT_EQ(cut.files[0].hits.size(), 3);
  EXPECT_EQ(cut.files[0].hits[2].line, 2);
  // The later file was never asked for.
  EXPECT_EQ(asked, 1);

  // Two hits here and one in the later file make exactly 3. Nothing is left out, yet the result
  // counts as truncated: the flag says that the limit was reached, not that more hits exist.
  const WorkspaceFile two = document(QStringLiteral("two.md"), "hit\nhit\n");
  const auto exact = search(QStringLiteral("hit"), {two, later}, 3);
  EXPECT_TRUE(exact.isTruncated);
  EXPECT_EQ(exact.hitCount(), 3);
}

TEST_F(WorkspaceSearchTest, EmptyQueriesAndCancellation) {
  const WorkspaceFile first = document(QStringLiteral("1.md"), "word\n");
  const WorkspaceFile second = document(QStringLiteral("2.md"), "word\n");
  EXPECT_EQ(search(QString(), {first, second}), WorkspaceSearch::Result());
  // An empty query returns before the first file, so not even the cancel question is asked.
  EXPECT_EQ(asked, 0);
  // Cancelled before the second file: what was found, not truncated.
  const auto cancelled = search(QStringLiteral("word"), {first, second}, 2000, 1);
  // The second file holds the word as well, so its absence comes from the cancellation. The flag
  // stays false because it stands for the hit limit alone.
  EXPECT_FALSE(cancelled.isTruncated);
  ASSERT_EQ(cancelled.files.size(), 1);
  EXPECT_EQ(cancelled.files[0].file, first);
  // The second question, asked before the second file, is the one answered with yes.
  EXPECT_EQ(asked, 2);
}

}  // namespace
}  // namespace nv
