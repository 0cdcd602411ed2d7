// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTest>
#include <QThreadPool>
#include <atomic>
#include <memory>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/ContentUnavailableView.h"
#include "App/find/FolderSearchList.h"
#include "App/find/FolderSearchModel.h"
#include "App/find/FolderSearchResults.h"
#include "App/find/FolderSearchRows.h"
#include "App/notes/EditorReveals.h"
#include "App/notes/HitPreviewWidths.h"
#include "Editor/workspace/Workspace.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspace/WorkspaceTree.h"
#include "Platform/files/UserDefaults.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WorkspaceSessionSandbox.h"

namespace nv {
namespace {

// Runs the folder search over real files in a sandboxed folder, through the model and the list
// that shows its result. A test writes files with put(), calls make() to build session, model and
// list, types with search() and opens a hit with press(), which leaves a reveal in `reveals` for
// the opened document. Searching works off the test's thread, so results are awaited. make() has
// to come first, since the other helpers use what it builds.
class FolderSearchModelTest : public nv::testing::WorkspaceSessionSandbox {
 protected:
  void SetUp() override {
    WorkspaceSessionSandbox::SetUp();
    QDir().mkpath(path(QStringLiteral("ws")));
  }
  // Takes things down against the order of building: the list is made over the model and the model
  // over the session, so neither may outlive what it refers to.
  void TearDown() override {
    results.reset();
    model.reset();
    WorkspaceSessionSandbox::TearDown();
  }

  // Creates the folders in between, so a path such as "sub/deep/note.md" needs no preparation.
  void put(const QString& relative, const QByteArray& bytes) {
    const QString file = ws() + u'/' + relative;
    QDir().mkpath(QFileInfo(file).path());
    write(file, bytes);
  }

  // The session and model over the folder, listing through a counting hook.
  FolderSearchModel& make() {
    session = std::make_unique<WorkspaceSession>(path(QStringLiteral("ws")), WorkspaceFileOperations(), false);
    // A long delay keeps the timer from saving edits during a test, so unsaved text stays unsaved
    // until something else saves it.
    session->saveDelay = 1000;
    model = std::make_unique<FolderSearchModel>(*session, reveals);
    // The lister owns a share of the counter, which is atomic because listing happens on another
    // thread and may still go on when the test has moved on.
    model->setDocumentLister([listings = listings](const QString& root, qsizetype limit) {
      listings->fetch_add(1);
      return Workspace::documents(root, limit);
    });
    // Settings held in memory keep the theme apart from the user's stored ones.
    suite = platform::UserDefaults::inMemory();
    theme = std::make_unique<CurrentTheme>(suite.get());
    results = std::make_unique<FolderSearchResults>(*model, theme.get());
    return *model;
  }

  // Types `query` and waits for its result.
  void search(const QString& query) {
    // The query has to differ from the current one. An equal query starts nothing, and the wait
    // would then end at once with the old result.
    model->setQuery(query);
    ASSERT_TRUE(testwait::until([&] { return !model->isSearching(); }));
  }

  // The notifications of `property` from now on.
  std::shared_ptr<int> countChanges(const QString& property) {
    // The counter is shared between the caller and the connection. The model is the context object
    // too, so the connection ends with it.
    auto count = std::make_shared<int>(0);
    QObject::connect(model.get(), &platform::ObservableObject::didChange, model.get(),
                     [count, property](const QString& changed) {
                       if (changed == property) ++*count;
                     });
    return count;
  }

  // Returns null for a document without a row, which the tests check before using it.
  const FolderSearchFile* row(const QString& relativePath) const {
    for (const FolderSearchFile& file : results->rows().files())
      if (file.file.file.relativePath == relativePath) return &file;
    return nullptr;
  }

  // The hit row of `line` in a document, as the list holds it.
  QModelIndex hitRow(const QString& relativePath, qsizetype line) const {
    // `line` counts from 0, as in the search result, while the row's tooltip counts from 1.
    return results->rows().index(results->rows().rowOfHit(relativePath, line));
  }

  // Return pressed on the hit's row.
  void press(const QModelIndex& hit) {
    // An assertion in a helper ends the helper and not the test, so a missing row leaves the list
    // unpressed and the test goes on to its own checks.
    ASSERT_TRUE(hit.isValid());
    results->list()->setCurrentIndex(hit);
    QTest::keyClick(results->list(), Qt::Key_Return);
  }

  QStringList resultPaths() const {
    QStringList paths;
    for (const WorkspaceSearch::FileResult& file : model->result().files) paths.append(file.file.relativePath);
    return paths;
  }

  std::shared_ptr<std::atomic_int> listings = std::make_shared<std::atomic_int>(0);
  // Passed to the model by reference, so it is declared before the model and destroyed after it.
  EditorReveals reveals;
  std::unique_ptr<FolderSearchModel> model;
  // The theme gets a bare pointer to this, so it has to stay declared before the theme.
  std::unique_ptr<platform::UserDefaults> suite;
  std::unique_ptr<CurrentTheme> theme;
  std::unique_ptr<FolderSearchResults> results;
};

TEST_F(FolderSearchModelTest, TypingSearchesOnceAndAHitOpensAtItsLine) {
  put(QStringLiteral("plan.md"), "# Title\n");
  put(QStringLiteral("notes/plan-b.md"), "plan one\nnothing\n  the plan two\n");
  put(QStringLiteral("other.md"), "nothing here\n");
  // Holds the word but is not valid UTF-8, and the expected results leave it out.
  put(QStringLiteral("bad.md"), QByteArray("plan \xff\xfe\n"));
  // A named pipe with a note's suffix. Opening a pipe for reading waits for a writer, so a search
  // that tried to read it would hang.
  ASSERT_EQ(::mkfifo(QFile::encodeName(ws(QStringLiteral("x.md"))).constData(), 0600), 0);
  FolderSearchModel& m = make();
  ASSERT_TRUE(session->open(ws(QStringLiteral("plan.md")), false));
  // On disk plan.md does not contain the word. A hit there can come from the unsaved text alone.
  session->document()->setText(QStringLiteral("# Title\nunsaved plan line\n"));

  const qint64 before = m.searchGeneration();
  m.setQuery(QStringLiteral("pla"));
  m.setQuery(QStringLiteral("plan"));
  // Every change of the query counts up, even though the first search is replaced before it lists
  // the folder.
  EXPECT_EQ(m.searchGeneration(), before + 2);
  EXPECT_TRUE(m.isSearching());
  EXPECT_EQ(results->summary(), QStringLiteral("Searching…"));
  EXPECT_EQ(results->placeholder(), nullptr);

  ASSERT_TRUE(testwait::until([&] { return !m.isSearching(); }));
  EXPECT_EQ(listings->load(), 1);
  EXPECT_EQ(resultPaths(), (QStringList{QStringLiteral("notes/plan-b.md"), QStringLiteral("plan.md")}));
  EXPECT_EQ(results->summary(), QStringLiteral("3 results in 2 documents"));
  ASSERT_EQ(m.result().files[1].hits.size(), 1);
  // Lines count from 0, so this is the second line of the unsaved text.
  EXPECT_EQ(m.result().files[1].hits[0].line, 1);
  EXPECT_EQ(m.result().files[1].hits[0].preview, QStringLiteral("unsaved plan line"));

  // The rows: one per document, the second hit of notes/plan-b.md clicked.
  ASSERT_EQ(results->rows().files().size(), 2);
  const FolderSearchFile* planB = row(QStringLiteral("notes/plan-b.md"));
  ASSERT_NE(planB, nullptr);
  ASSERT_EQ(planB->file.hits.size(), 2);
  // Two document rows plus their hits, two and one, make five.
  EXPECT_EQ(results->rows().rowCount(), 5);
  EXPECT_EQ(hitRow(QStringLiteral("notes/plan-b.md"), 2).data(Qt::ToolTipRole).toString(), QStringLiteral("Line 3"));
  press(hitRow(QStringLiteral("notes/plan-b.md"), 2));

  const QString url = ws(QStringLiteral("notes/plan-b.md"));
  ASSERT_NE(session->document(), nullptr);
  EXPECT_EQ(session->document()->url(), url);
  // The reveal carries the query and the line counted from 0, so the editor can find the same
  // match again.
  EXPECT_EQ(reveals.pending(url), EditorReveal::find(QStringLiteral("plan"), 2));
  // Opening a hit also unfolds the document's folder in the tree.
  EXPECT_TRUE(session->tree().isExpanded(ws(QStringLiteral("notes"))));
}

TEST_F(FolderSearchModelTest, BlankQueriesSearchNothingAndEqualQueriesChangeNothing) {
  put(QStringLiteral("a.md"), "b a\nba\n");
  FolderSearchModel& m = make();
  const auto generations = countChanges(QStringLiteral("searchGeneration"));
  const auto resultChanges = countChanges(QStringLiteral("result"));
  const auto searching = countChanges(QStringLiteral("isSearching"));

  struct Case {
    QString query;
    bool hasQuery;
  };
  // Spaces, tabs and no-break spaces alone are no query, but a newline is one. The model starts
  // out empty, so the first case is already a change, and the last one ends the search that " a"
  // had started.
  for (const Case& c :
       {Case{QStringLiteral(" "), false}, Case{QStringLiteral("\t \t"), false}, Case{QStringLiteral("\u00a0 "), false},
        Case{QStringLiteral("\n"), true}, Case{QStringLiteral(" a"), true}, Case{QString(), false}}) {
    m.setQuery(c.query);
    EXPECT_EQ(m.hasQuery(), c.hasQuery) << c.query.toStdString();
    EXPECT_EQ(m.isSearching(), c.hasQuery) << c.query.toStdString();
    EXPECT_TRUE(m.result().files.isEmpty());
  }
  // Six different queries in a row, blank ones included, each take a new generation.
  EXPECT_EQ(*generations, 6);
  EXPECT_EQ(*resultChanges, 6);  // the result is stored empty on every scheduling
  // " a" follows while the search for the newline is still on, so the flag stays set and sends no
  // further change.
  EXPECT_EQ(*searching, 2);      // set on "\n", cleared on the empty query

  // " a" is searched as typed, its space included.
  search(QStringLiteral(" a"));
  ASSERT_EQ(m.result().files.size(), 1);
  // "ba" has no space before its "a", so one line matches. A trimmed query would have found both.
  ASSERT_EQ(m.result().files[0].hits.size(), 1);
  EXPECT_EQ(m.result().files[0].hits[0].line, 0);
  // Only the searches of non-blank queries listed anything, once.
  EXPECT_EQ(listings->load(), 1);

  const qint64 generation = m.searchGeneration();
  const int changes = *resultChanges;
  m.setQuery(QStringLiteral(" a"));
  // Setting an equal query must not outdate the list shown, whose clicks are checked against the
  // generation.
  EXPECT_EQ(m.searchGeneration(), generation);
  EXPECT_EQ(*resultChanges, changes);
  EXPECT_FALSE(m.isSearching());

  const auto focus = countChanges(QStringLiteral("focusRequest"));
  m.requestFocus();
  m.requestFocus();
  EXPECT_EQ(m.focusRequest(), 2);
  EXPECT_EQ(*focus, 2);
}

TEST_F(FolderSearchModelTest, ClearingTheQueryDropsTheRunningSearch) {
  put(QStringLiteral("plan.md"), "plan\n");
  put(QStringLiteral("other.md"), "other\n");
  FolderSearchModel& m = make();
  // The first listing waits until the test lets it go.
  auto entered = std::make_shared<std::atomic_bool>(false);
  // The test holds this flag and so decides when the first search may go on.
  auto release = std::make_shared<std::atomic_bool>(false);
  m.setDocumentLister([entered, release, listings = listings](const QString& root, qsizetype limit) {
    // Only the first listing waits. The second goes straight through, or the newest search would
    // hang as well.
    if (listings->fetch_add(1) == 0) {
      entered->store(true);
      while (!release->load()) QThread::msleep(1);
    }
    return Workspace::documents(root, limit);
  });

  m.setQuery(QStringLiteral("plan"));
  // Makes sure that the first search has really begun. Before that, clearing the query would
  // merely cancel its delay.
  ASSERT_TRUE(testwait::until([&] { return entered->load(); }));
  // Every result applied from now on, and whether a search was running then.
  auto applied = std::make_shared<QList<QStringList>>();
  QObject::connect(&m, &platform::ObservableObject::didChange, &m, [this, applied](const QString& property) {
    if (property == u"result") applied->append(resultPaths());
  });
  m.setQuery(QString());
  // The model stops searching at once, although the worker is still held in its listing.
  EXPECT_FALSE(m.isSearching());
  m.setQuery(QStringLiteral("other"));
  EXPECT_TRUE(m.isSearching());

  // The stale search finishes; only the newest one's result is applied.
  release->store(true);
  ASSERT_TRUE(testwait::until([&] { return !m.isSearching(); }));
  // The old worker may finish after the newest result is in. Waiting for the pool and then running
  // the event loop once gives a late delivery its chance to show up in `applied`.
  QThreadPool::globalInstance()->waitForDone();
  testwait::turn();
  // Clearing stores an empty result, scheduling "other" stores a second one, and then the real
  // result follows. The stale search would have added a "plan.md" entry.
  EXPECT_EQ(*applied, (QList<QStringList>{{}, {}, {QStringLiteral("other.md")}}));
  EXPECT_EQ(resultPaths(), QStringList{QStringLiteral("other.md")});
  EXPECT_EQ(listings->load(), 2);
}

TEST_F(FolderSearchModelTest, ADestroyedModelNeverSearches) {
  put(QStringLiteral("plan.md"), "plan\n");
  // No event loop runs between typing and destroying, so the search is still waiting for its delay
  // when the model goes.
  make().setQuery(QStringLiteral("plan"));
  results.reset();
  model.reset();

  // A later model's search runs its delay out after the destroyed one's.
  FolderSearchModel later(*session, reveals);
  auto laterListings = std::make_shared<std::atomic_int>(0);
  later.setDocumentLister([laterListings](const QString& root, qsizetype limit) {
    laterListings->fetch_add(1);
    return Workspace::documents(root, limit);
  });
  later.setQuery(QStringLiteral("plan"));
  ASSERT_TRUE(testwait::until([&] { return !later.isSearching(); }));
  EXPECT_EQ(later.result().files.size(), 1);
  EXPECT_EQ(laterListings->load(), 1);
  // The first model's lister has its own counter, so a search that outlived its model would be
  // seen here.
  EXPECT_EQ(listings->load(), 0);
}

TEST_F(FolderSearchModelTest, OnlyAClickOnTheCurrentListOpens) {
  put(QStringLiteral("plan.md"), "plan first\n");
  put(QStringLiteral("sub/deep/note.md"), "x\nplan\n");
  FolderSearchModel& m = make();
  search(QStringLiteral("plan"));
  ASSERT_EQ(m.result().files.size(), 2);
  // Copied, because the result it comes from is emptied as soon as the query changes.
  const WorkspaceSearch::FileResult first = m.result().files[0];
  ASSERT_EQ(first.file.relativePath, QStringLiteral("plan.md"));
  // A click hands in the generation of the list it was made on, and open() acts only if that is
  // still the current one.
  const qint64 shown = m.searchGeneration();
  EXPECT_EQ(results->generation(), shown);

  // Superseded, pending, then blank: none of them opens anything.
  m.setQuery(QStringLiteral("plan "));
  m.open(first.file, first.hits[0], shown);
  m.open(first.file, first.hits[0], m.searchGeneration());  // still searching
  ASSERT_TRUE(testwait::until([&] { return !m.isSearching(); }));
  // The search has finished by now, but the generation belongs to the earlier list, so the hit is
  // outdated all the same.
  m.open(first.file, first.hits[0], shown);
  m.setQuery(QStringLiteral("  "));
  // Current generation and no search running: here it is the blank query that rules the click out.
  m.open(first.file, first.hits[0], m.searchGeneration());
  EXPECT_EQ(session->document(), nullptr);
  // Still at its starting value, so no reveal was left behind by the ignored calls.
  EXPECT_EQ(reveals.generation(), 0);

  // The first line reads "Line 1" and reveals line 0.
  search(QStringLiteral("plan"));
  const FolderSearchFile* planRow = row(QStringLiteral("plan.md"));
  ASSERT_NE(planRow, nullptr);
  EXPECT_EQ(hitRow(QStringLiteral("plan.md"), 0).data(Qt::ToolTipRole).toString(), QStringLiteral("Line 1"));
  press(hitRow(QStringLiteral("plan.md"), 0));
  // The reveal is stored under the document's full path.
  EXPECT_EQ(reveals.pending(ws(QStringLiteral("plan.md"))), EditorReveal::find(QStringLiteral("plan"), 0));

  // A session that refuses to open leaves the reveals and the tree alone.
  const int revealGeneration = reveals.generation();
  // From here on the session opens nothing. The press below still reaches the model with a valid,
  // current hit.
  session->shutDown();
  press(hitRow(QStringLiteral("sub/deep/note.md"), 1));
  EXPECT_EQ(reveals.generation(), revealGeneration);
  EXPECT_FALSE(session->tree().isExpanded(ws(QStringLiteral("sub"))));
}

TEST_F(FolderSearchModelTest, AFailedSaveStillSearchesWhatIsOnDisk) {
  put(QStringLiteral("sub/e.md"), "plan on disk\n");
  put(QStringLiteral("a.md"), "plan\n");
  make();
  // Opened while the folder still exists, so the document has a path that becomes unwritable
  // later.
  ASSERT_TRUE(session->open(ws(QStringLiteral("sub/e.md")), false));
  session->document()->setText(QStringLiteral("plan unsaved\n"));
  // Its folder becomes a file: the save cannot write there.
  ASSERT_TRUE(QDir(ws(QStringLiteral("sub"))).removeRecursively());
  put(QStringLiteral("sub"), "now a file");

  search(QStringLiteral("plan"));
  // The search tries to save the open document first, and the failure shows up as the session's
  // problem instead of stopping the search.
  EXPECT_TRUE(session->problem());
  // The unsaved text holds the word too, but its file is gone from the disk, so it gives no hit.
  EXPECT_EQ(resultPaths(), QStringList{QStringLiteral("a.md")});
}

TEST_F(FolderSearchModelTest, TheHitLimitMarksTheResultTruncated) {
  QByteArray thousand;
  for (int i = 0; i < 1000; ++i) thousand += "plan line\n";
  // Three documents hold 3000 hits, which are cut to 2000, so the third never appears. Two hold
  // exactly 2000, and reaching the limit already counts as truncated.
  for (const int documents : {3, 2}) {
    SCOPED_TRACE(documents);
    QDir(ws()).removeRecursively();
    QDir().mkpath(ws());
    for (int i = 0; i < documents; ++i) put(QStringLiteral("doc%1.md").arg(i), thousand);
    FolderSearchModel& m = make();
    search(QStringLiteral("plan"));
    EXPECT_EQ(m.result().hitCount(), 2000);
    EXPECT_TRUE(m.result().isTruncated);
    EXPECT_EQ(results->summary(), QStringLiteral("2000 results in 2 documents +"));
    // make() replaces the session first, so the list and the model built on the old one have to be
    // gone before the next round.
    results.reset();
    model.reset();
  }
}

// The notes that hold the word sort after more notes than other listings
// stop at: the search still reaches every one, and a result that is whole
// carries no " +".
TEST_F(FolderSearchModelTest, EveryNoteIsSearchedPastTheListingLimit) {
  // Numbers padded with zeros keep the names in order, and "a" sorts all of these before the "z"
  // notes that hold the word.
  for (int i = 0; i < 20001; ++i) put(QStringLiteral("a%1.md").arg(i, 5, 10, QChar(u'0')), "nothing here\n");
  for (int i = 0; i < 100; ++i) put(QStringLiteral("z%1.md").arg(i, 3, 10, QChar(u'0')), "a rare needle\n");
  FolderSearchModel& m = make();
  search(QStringLiteral("needle"));
  EXPECT_EQ(m.result().hitCount(), 100);
  EXPECT_FALSE(m.result().isTruncated);
  EXPECT_EQ(results->summary(), QStringLiteral("100 results in 100 documents"));
}

TEST_F(FolderSearchModelTest, NoHitsShowTheZeroSummaryAndThePlaceholder) {
  put(QStringLiteral("a.md"), "alpha\n");
  FolderSearchModel& m = make();
  search(QStringLiteral("zebra"));
  EXPECT_TRUE(m.result().files.isEmpty());
  EXPECT_EQ(results->summary(), QStringLiteral("0 results in 0 documents"));
  ASSERT_NE(results->placeholder(), nullptr);
  // The placeholder quotes the query, and the summary above still counts the zeros.
  EXPECT_EQ(results->placeholder()->title(), QStringLiteral("No Results for “zebra”"));
  EXPECT_EQ(results->placeholder()->description(), QStringLiteral("Check the spelling or try a new search."));
  EXPECT_EQ(results->placeholder()->symbol(), QStringLiteral("magnifyingglass"));

  search(QStringLiteral("alp"));
  EXPECT_EQ(results->placeholder(), nullptr);
  ASSERT_EQ(results->rows().files().size(), 1);
  // Row 0 is the document's own row. Tooltips with a line belong to hit rows.
  EXPECT_FALSE(results->rows().index(0).data(Qt::ToolTipRole).isValid());
}

// A result far longer than the list shows: every row is in the list, laid
// out a batch at a time, and once laid out the list posts itself no work.
TEST_F(FolderSearchModelTest, ALongResultIsLaidOutAndThenRests) {
  for (int i = 0; i < 300; ++i) put(QStringLiteral("note %1.md").arg(i, 3, 10, QChar(u'0')), "plan\nthe plan\n");
  make();
  // The list needs a size and has to be shown before it lays out rows the way it does in use. At
  // this size the 900 rows go far beyond the view.
  results->resize(260, 400);
  results->show();
  search(QStringLiteral("plan"));
  ASSERT_EQ(model->result().files.size(), 300);
  // The result is there before its rows are laid out, so this waits for the batches as well.
  ASSERT_TRUE(testwait::until([&] { return results->isComplete(); }));
  // Each of the 300 documents takes one row of its own and two for its hits.
  EXPECT_EQ(results->rows().rowCount(), 900);

  // Counts queued calls and timer ticks, the two ways a widget gives itself more work, and returns
  // false so that the events still arrive.
  struct PostedWork : QObject {
    int calls = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::MetaCall || event->type() == QEvent::Timer) ++calls;
      return false;
    }
  } posted;
  // Lets work left over from the layout run out before the counting starts.
  testwait::run(100);
  results->installEventFilter(&posted);
  results->list()->installEventFilter(&posted);
  results->list()->viewport()->installEventFilter(&posted);
  testwait::run(200);
  EXPECT_EQ(posted.calls, 0);

  // A list laid out again keeps its place: resized, or a document below
  // the rows shown folded.
  QScrollBar* middle = results->list()->verticalScrollBar();
  middle->setValue(middle->maximum() / 2);
  const int place = middle->value();
  results->resize(250, 380);
  // Unfolded, document 290 starts at row 870, while the list stands near row 450, so the fold
  // happens well below the rows in view.
  results->rows().setExpanded(290, false);
  testwait::run(50);
  ASSERT_TRUE(testwait::until([&] { return results->isComplete(); }));
  EXPECT_EQ(middle->value(), place);
  // Brings the two hidden rows back, so that the last row is 899 again below.
  results->rows().setExpanded(290, true);
  ASSERT_TRUE(testwait::until([&] { return results->isComplete(); }));

  // Scrolled to the end, the last hit shows at the bottom.
  QScrollBar* bar = results->list()->verticalScrollBar();
  bar->setValue(bar->maximum());
  // Row 899 is the second hit of the last document: 299 * 3 + 2.
  const QRect last = results->list()->visualRect(results->rows().index(899));
  EXPECT_TRUE(results->list()->viewport()->rect().contains(last)) << last.y() << " " << last.height();
}

// The rows of documents appended, folded and unfolded in any order map to
// the same places as a list written out in full.
TEST(FolderSearchRowsTest, PlacesFollowAppendsAndFolds) {
  QList<WorkspaceSearch::FileResult> files;
  for (int i = 0; i < 7; ++i) {
    WorkspaceSearch::FileResult file{WorkspaceFile(QStringLiteral("/w/%1.md").arg(i), QStringLiteral("%1.md").arg(i)),
                                     {}};
    // Gives 1, 4, 3, 2, 1, 4 and 3 hits, so the documents differ in height and a wrong offset
    // shows. The lines are doubled to keep a hit's line apart from its index.
    for (int line = 0; line < 1 + (i * 3) % 4; ++line) file.hits.append({line * 2, QStringLiteral("x"), {0, 1}});
    files.append(file);
  }
  FolderSearchRows rows;
  rows.clear(QFont());
  // The preview widths are measured with the same font that clear() was given.
  for (const WorkspaceSearch::FileResult& file : files) rows.append(file, hitPreviewWidths(file, QFont()));
  std::vector<bool> expanded(7, true);
  // Writes out the expected rows from `expanded`, where a hit of -1 stands for the document's own
  // row, and then compares the mapping in both directions.
  const auto check = [&] {
    QList<FolderSearchRows::Place> plain;
    for (int f = 0; f < 7; ++f) {
      plain.append({f, -1});
      if (expanded[size_t(f)])
        for (int h = 0; h < files[f].hits.size(); ++h) plain.append({f, h});
    }
    ASSERT_EQ(rows.rowCount(), plain.size());
    for (int row = 0; row < plain.size(); ++row) {
      EXPECT_EQ(rows.placeAt(row), plain[row]) << row;
      EXPECT_EQ(rows.rowOf(plain[row]), row);
    }
  };
  check();
  // Folds and unfolds the first, middle and last documents in mixed order, so a change has to move
  // the rows after it whatever was folded before. It ends with documents 5 and 6 folded.
  for (const auto& [file, open] : {std::pair{3, false}, {0, false}, {6, false}, {3, true}, {5, false}, {0, true}}) {
    SCOPED_TRACE(file);
    rows.setExpanded(file, open);
    expanded[size_t(file)] = open;
    check();
  }
  // Document 5 is folded, so its hits have no row.
  EXPECT_EQ(rows.rowOf({5, 0}), -1);
  EXPECT_EQ(rows.rowOfHit(QStringLiteral("3.md"), 2), rows.rowOf({3, 1}));
}

}  // namespace
}  // namespace nv
