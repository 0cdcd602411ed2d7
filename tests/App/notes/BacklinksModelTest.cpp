// SPDX-License-Identifier: GPL-3.0-or-later
// The backlinks of a document searched against a real index of a temporary
// folder: what is found, when a search waits for the index, and which
// clicks open their link and which are dropped.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>

#include "App/notes/BacklinksList.h"
#include "App/notes/BacklinksModel.h"
#include "App/notes/BacklinksPanel.h"
#include "App/notes/DocumentIndex.h"
#include "App/notes/FileWikiResolver.h"
#include "Editor/workspace/WikiLinks.h"
#include "Platform/files/Paths.h"
#include "tests/support/EventLoopWait.h"

namespace nv {
namespace {

struct Opened {
  QString url;
  QString text;
  int line = 0;
  bool operator==(const Opened&) const = default;
};

class BacklinksModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    root = platform::paths::canonical(folder.path());
    write(QStringLiteral("Target.md"), "# Intro\n\nText.\n\n# Goals\n");
    write(QStringLiteral("A.md"), "see [[Target]]\n\nmore\n\nand [[Target|the target]] again\n");
    write(QStringLiteral("B.md"), "[[Other]]\n");
    ASSERT_TRUE(listed());
  }

  void write(const QString& name, const QByteArray& bytes) {
    QFile file(QDir(root).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }
  QString pathOf(const QString& name) const { return QDir(root).filePath(name); }
  // Watches the folder (first time) or lists it again, and waits for the list.
  bool listed() {
    const int before = index.generation();
    if (index.isWatching())
      index.refresh();
    else
      index.watch(root, DocumentIndex::documentWindowLimit);
    return testwait::until([&] { return index.generation() > before && !index.isRefreshing(); });
  }
  bool loaded(const QString& name) {
    model.load(pathOf(name), index);
    return testwait::until([&] { return !model.isLoading(); });
  }
  BacklinksModel::Navigate recorder() {
    return [this](const QString& url, const QString& text, int line) { opened.append({url, text, line}); };
  }

  QTemporaryDir folder;
  QString root;
  DocumentIndex index;
  BacklinksModel model;
  QList<Opened> opened;
};

// A's two links (one with an alias) are found, B's link elsewhere is not;
// opening a hit hands over the link's target, never the alias, and its line.
TEST_F(BacklinksModelTest, FindsTheLinkingDocumentsAndOpensAHitAtItsLink) {
  ASSERT_TRUE(loaded(QStringLiteral("Target.md")));
  ASSERT_EQ(model.results().size(), 1);
  const WorkspaceSearch::FileResult& a = model.results().first();
  EXPECT_EQ(a.file.url, pathOf(QStringLiteral("A.md")));
  ASSERT_EQ(a.hits.size(), 2);
  EXPECT_EQ(a.hits[0].line, 0);
  EXPECT_EQ(a.hits[1].line, 4);

  for (const WorkspaceSearch::Hit& hit : a.hits) model.open(a.file, hit, model.generation(), recorder());
  ASSERT_TRUE(testwait::until([&] { return !model.isOpening(); }));
  // The second open cancelled the first.
  EXPECT_EQ(opened, (QList<Opened>{{pathOf(QStringLiteral("A.md")), QStringLiteral("Target"), 4}}));
}

// A document outside the index, no document, and one nobody links to end
// with no results and nothing loading.
TEST_F(BacklinksModelTest, NothingToFindEndsAtOnce) {
  QTemporaryDir elsewhere;
  for (const std::optional<QString>& target :
       {std::optional<QString>(QDir(elsewhere.path()).filePath("X.md")), std::optional<QString>(),
        std::optional(pathOf(QStringLiteral("B.md")))}) {
    model.load(target, index);
    ASSERT_TRUE(testwait::until([&] { return !model.isLoading(); }));
    EXPECT_TRUE(model.results().isEmpty());
  }
  EXPECT_EQ(model.generation(), 3);
}

// While the index lists, a load waits: nothing is searched until the next
// load, which finds what the new list holds.
TEST_F(BacklinksModelTest, ALoadWhileTheIndexListsWaitsForTheNextLoad) {
  index.refresh();
  ASSERT_TRUE(index.isRefreshing());
  model.load(pathOf(QStringLiteral("Target.md")), index);
  EXPECT_TRUE(model.isLoading());
  ASSERT_TRUE(testwait::until([&] { return !index.isRefreshing(); }));
  testwait::run(100);
  EXPECT_TRUE(model.isLoading());
  EXPECT_TRUE(model.results().isEmpty());
  ASSERT_TRUE(loaded(QStringLiteral("Target.md")));
  EXPECT_EQ(model.results().size(), 1);
}

// A search whose index lists again before it returns is dropped; the load
// that follows the listing applies its own.
TEST_F(BacklinksModelTest, ASearchOvertakenByAListingIsDropped) {
  model.load(pathOf(QStringLiteral("Target.md")), index);
  index.refresh();
  ASSERT_TRUE(testwait::until([&] { return !index.isRefreshing(); }));
  testwait::run(100);
  EXPECT_TRUE(model.isLoading()) << "the result was dropped";
  EXPECT_TRUE(model.results().isEmpty());
}

// A click from an older list does nothing; a hit whose link was removed
// meanwhile opens nothing and lists the folder again.
TEST_F(BacklinksModelTest, StaleClicksOpenNothing) {
  ASSERT_TRUE(loaded(QStringLiteral("Target.md")));
  const WorkspaceSearch::FileResult a = model.results().first();
  const int shown = model.generation();
  ASSERT_TRUE(loaded(QStringLiteral("Target.md")));
  model.open(a.file, a.hits[0], shown, recorder());
  // The current list's click, after it, shows the older one did nothing.
  model.open(a.file, a.hits[0], model.generation(), recorder());
  ASSERT_TRUE(testwait::until([&] { return !model.isOpening(); }));
  EXPECT_EQ(opened.size(), 1);

  opened.clear();
  const int before = index.generation();
  write(QStringLiteral("A.md"), "see nothing\n\nmore\n\nand [[Target|the target]] again\n");
  // The folder's watch lists the edit; the list shown stays as it was.
  testwait::until([&] { return index.generation() > before && !index.isRefreshing(); }, 3000);
  const int listings = index.generation();
  model.open(a.file, a.hits[0], model.generation(), recorder());
  EXPECT_TRUE(testwait::until([&] { return index.isRefreshing() || index.generation() > listings; }))
      << "the index lists again";
  EXPECT_FALSE(model.isOpening());
  EXPECT_TRUE(opened.isEmpty());
}

}  // namespace
}  // namespace nv

namespace nv {
namespace {

// A document linked from outside after the list showed joins it without a
// new load: the other rows stay, and so does the generation their clicks name.
TEST_F(BacklinksModelTest, ADocumentLinkingFromOutsideJoinsTheShownList) {
  QObject::connect(&index, &platform::ObservableObject::didChange, &index, [this](const QString& property) {
    if (property == QStringLiteral("generation")) model.load(pathOf(QStringLiteral("Target.md")), index);
  });
  ASSERT_TRUE(loaded(QStringLiteral("Target.md")));
  ASSERT_EQ(model.results().size(), 1);
  const int generation = model.generation();
  int loadingShown = 0;
  QObject::connect(&model, &platform::ObservableObject::didChange, &model, [&](const QString& property) {
    if (property == QStringLiteral("isLoading") && model.isLoading()) ++loadingShown;
  });
  write(QStringLiteral("C.md"), "back to [[Target]]\n");
  ASSERT_TRUE(testwait::until([&] { return model.results().size() == 2; }));
  EXPECT_EQ(model.results()[1].file.url, pathOf(QStringLiteral("C.md")));
  EXPECT_EQ(model.generation(), generation);
  EXPECT_EQ(loadingShown, 0);
  // A linking document removed leaves the list the same way.
  QFile::remove(pathOf(QStringLiteral("A.md")));
  ASSERT_TRUE(testwait::until([&] { return model.results().size() == 1; }));
  EXPECT_EQ(model.results()[0].file.url, pathOf(QStringLiteral("C.md")));
}

// A folder one document past the limit, the linked note sorted last: the
// index lists it all the same, so its links resolve and its backlinks are
// counted exactly.
TEST_F(BacklinksModelTest, AFolderPastTheLimitHidesNoDocument) {
  for (const char* name : {"N1.md", "N2.md", "N3.md"}) write(QString::fromLatin1(name), "to [[Zz Hub]]\n");
  write(QStringLiteral("Zz Hub.md"), "# Hub\n");
  BacklinksPanel panel(model, {});
  const qsizetype documents = 7;
  index.watch(root, documents - 1);
  ASSERT_TRUE(testwait::until([&] { return !index.isRefreshing() && index.files().size() == documents; }));
  EXPECT_FALSE(index.isTruncated());
  const QString hub = pathOf(QStringLiteral("Zz Hub.md"));
  EXPECT_EQ(index.files().last().url, hub);

  const auto [names, generation] = index.wikiResolver();
  FileWikiResolver resolver(names, generation);
  EXPECT_TRUE(resolver.resolve(QStringLiteral("Zz Hub"), {})->exists);
  const auto resolved = WikiLinks::resolve(QStringLiteral("zz hub"), index.files(), pathOf(QStringLiteral("N2.md")));
  ASSERT_TRUE(resolved);
  EXPECT_EQ(resolved->url, hub);

  ASSERT_TRUE(loaded(QStringLiteral("Zz Hub.md")));
  EXPECT_EQ(model.target()->url, hub);
  EXPECT_FALSE(model.isPartial());
  EXPECT_EQ(model.results().size(), 3);
  EXPECT_EQ(panel.countText(), QStringLiteral("3"));
}

// A long list shows its whole count at once and its first few hundred
// rows; more come, in order, each time the list is scrolled to its last
// row, until every linking document has its rows.
TEST_F(BacklinksModelTest, ALongListComesIntoThePanelInOrder) {
  const int linking = 400;
  for (int i = 0; i < linking; ++i) write(QStringLiteral("L%1.md").arg(i, 3, 10, QLatin1Char('0')), "[[Target]]\n");
  ASSERT_TRUE(testwait::until([&] { return index.files().size() == linking + 3 && !index.isRefreshing(); }));
  BacklinksPanel panel(model, {});
  panel.resize(260, 300);
  panel.show();
  BacklinksList& list = *panel.list();
  const BacklinksRows& rows = list.rows();
  // Told after the panel: what the panel made in the results' own turn.
  qsizetype firstTurn = -1;
  QObject::connect(&model, &platform::ObservableObject::didChange, &panel, [&](const QString& property) {
    if (property == u"results" && !model.results().isEmpty() && firstTurn < 0) firstTurn = rows.hitCount();
  });
  ASSERT_TRUE(loaded(QStringLiteral("Target.md")));
  ASSERT_EQ(model.results().size(), linking + 1);
  EXPECT_EQ(panel.countText(), QString::number(linking + 1));
  EXPECT_GT(firstTurn, 0);
  EXPECT_LT(firstTurn, linking) << "the first turn makes only the first rows";
  EXPECT_TRUE(panel.isShowing());
  testwait::run(100);
  EXPECT_FALSE(panel.isComplete()) << "the rest waits for the list to scroll";
  QScrollBar& bar = *list.verticalScrollBar();
  ASSERT_TRUE(testwait::until([&] {
    if (list.isLaidOut()) bar.setValue(bar.maximum());
    return panel.isComplete();
  }));
  EXPECT_EQ(rows.hitCount(), linking + 2);
  EXPECT_EQ(rows.files(), model.results());
  // A's row and its two hits come first.
  EXPECT_EQ(rows.files()[0].file.url, pathOf(QStringLiteral("A.md")));
  EXPECT_EQ(rows.rowOf({1, 0}), 4);
  EXPECT_EQ(rows.placeAt(4), (BacklinksRows::Place{1, 0}));
  EXPECT_EQ(rows.hitAt({1, 0}).preview, QStringLiteral("[[Target]]"));
}

// A linking document changed while a long list is shown scrolled down: its
// rows are replaced, the others stay where they are, and so does the
// scroll position.
TEST_F(BacklinksModelTest, AChangedDocumentReplacesOnlyItsRows) {
  for (int i = 0; i < 60; ++i) write(QStringLiteral("L%1.md").arg(i, 3, 10, QLatin1Char('0')), "[[Target]]\n");
  ASSERT_TRUE(listed());
  QObject::connect(&index, &platform::ObservableObject::didChange, &index, [this](const QString& property) {
    if (property == QStringLiteral("generation")) model.load(pathOf(QStringLiteral("Target.md")), index);
  });
  BacklinksPanel panel(model, {});
  panel.resize(260, 200);
  panel.show();
  BacklinksList& list = *panel.list();
  ASSERT_TRUE(loaded(QStringLiteral("Target.md")));
  ASSERT_TRUE(testwait::until([&] { return panel.isComplete() && list.isLaidOut(); }));
  list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum() / 2);
  const int scrolled = list.verticalScrollBar()->value();
  ASSERT_GT(scrolled, 0);
  int resets = 0, removed = 0;
  QObject::connect(&list.rows(), &QAbstractItemModel::modelReset, [&] { ++resets; });
  QObject::connect(&list.rows(), &QAbstractItemModel::rowsRemoved,
                   [&](const QModelIndex&, int first, int last) { removed += last - first + 1; });
  const int generation = panel.shownGeneration();
  write(QStringLiteral("L030.md"), "[[Target]] twice\n\n[[Target]]\n");
  const QString changed = pathOf(QStringLiteral("L030.md"));
  const auto changedHits = [&] {
    for (const WorkspaceSearch::FileResult& file : model.results())
      if (file.file.url == changed) return file.hits.size();
    return qsizetype(0);
  };
  ASSERT_TRUE(testwait::until([&] { return changedHits() == 2 && panel.isComplete(); }));
  EXPECT_EQ(list.rows().files(), model.results());
  EXPECT_EQ(panel.shownGeneration(), generation);
  EXPECT_EQ(resets, 0);
  EXPECT_EQ(removed, 2) << "the changed document's two rows";
  ASSERT_TRUE(list.isLaidOut());
  EXPECT_EQ(list.verticalScrollBar()->value(), scrolled);
}

// The shown document's own saves leave its backlinks as they are: no new
// load, no "Looking for links…", the same rows.
TEST_F(BacklinksModelTest, SavingTheDocumentKeepsItsBacklinks) {
  QObject::connect(&index, &platform::ObservableObject::didChange, &index, [this](const QString& property) {
    if (property == QStringLiteral("generation")) model.load(pathOf(QStringLiteral("Target.md")), index);
  });
  BacklinksPanel panel(model, {});
  ASSERT_TRUE(loaded(QStringLiteral("Target.md")));
  ASSERT_EQ(panel.list()->rows().hitCount(), 2);
  const int generation = model.generation();
  int changes = 0, rowChanges = 0;
  QObject::connect(&model, &platform::ObservableObject::didChange, &model, [&](const QString&) { ++changes; });
  const BacklinksRows& rows = panel.list()->rows();
  QObject::connect(&rows, &QAbstractItemModel::modelReset, [&] { ++rowChanges; });
  QObject::connect(&rows, &QAbstractItemModel::rowsRemoved, [&] { ++rowChanges; });
  QObject::connect(&rows, &QAbstractItemModel::rowsInserted, [&] { ++rowChanges; });
  const int before = index.generation();
  write(QStringLiteral("Target.md"), "# Intro\n\nSaved again.\n");
  ASSERT_TRUE(testwait::until([&] { return index.generation() > before && !model.isLoading(); }));
  testwait::run(100);
  EXPECT_EQ(model.generation(), generation);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(rowChanges, 0);

  // Gone, it has no backlinks left.
  QFile::remove(pathOf(QStringLiteral("Target.md")));
  ASSERT_TRUE(testwait::until([&] { return model.results().isEmpty() && !model.isLoading(); }));
  EXPECT_FALSE(model.target());
}

}  // namespace
}  // namespace nv
