// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>
#include <utility>
#include <vector>

#include "App/notes/DocumentIndex.h"
#include "App/notes/FileWikiResolver.h"
#include "App/notes/WikiCompletionModel.h"
#include "Editor/workspace/WikiLinks.h"
#include "Editor/workspace/Workspace.h"
#include "Platform/files/Paths.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FileSandbox.h"

namespace nv {
namespace {

InlineSelectionState typedWikiLink(const QString& text, InlineSelectionKind kind = InlineSelectionKind::wikiLink) {
  InlineSelectionState state;
  state.kind = kind;
  state.selection.displayRange = platform::Range(4, text.size());
  state.selection.storageRange = platform::Range(4, text.size());
  state.selection.placeholder = text;
  return state;
}

QStringList matchPaths(const WikiCompletionModel& model) {
  QStringList paths;
  for (const QuickOpenRanking::Match& match : model.matches()) paths.append(match.file.relativePath);
  return paths;
}

class DocumentIndexTest : public nv::testing::FileSandbox {
 protected:
  void SetUp() override {
    nv::testing::FileSandbox::SetUp();
    root = platform::paths::canonical(path(QStringLiteral("notesroot")));
    for (const char* relative :
         {"Ideas.md", "Journal.md", "Current.md", "notes/Plan.md", "archive/plan.md", "planning/Todo.md"})
      put(QString::fromLatin1(relative), "# Intro\n");
  }

  void put(const QString& relative, const QByteArray& bytes) {
    const QString file = root + QLatin1Char('/') + relative;
    QDir().mkpath(platform::paths::deletingLastComponent(file));
    write(file, bytes);
  }

  // Watches the folder and waits for the first listing.
  void watchRoot(qsizetype limit = DocumentIndex::documentWindowLimit) {
    const int before = index.generation();
    index.watch(root, limit);
    ASSERT_TRUE(testwait::until([&] { return index.generation() > before && !index.isRefreshing(); }));
    // Let the watcher settle so that later changes are the test's own.
    testwait::run(100);
  }

  QString root;
  DocumentIndex index;
};

TEST_F(DocumentIndexTest, UnwatchedAndRootlessIndexes) {
  index.refresh();
  EXPECT_FALSE(index.isRefreshing());
  testwait::run(250);
  EXPECT_EQ(index.generation(), 0);

  index.watch(std::nullopt, DocumentIndex::documentWindowLimit);
  EXPECT_TRUE(index.isRefreshing());
  ASSERT_TRUE(testwait::until([&] { return index.generation() == 1; }));
  EXPECT_TRUE(index.files().isEmpty());
  EXPECT_FALSE(index.isRefreshing());
  EXPECT_FALSE(index.isWatching());
}

// Past the limit the first documents come first, the index still
// refreshing, and then all of them.
TEST_F(DocumentIndexTest, ListsUpToTheLimitThenAllAndDebouncesRequests) {
  QList<std::pair<qsizetype, bool>> lists;
  const auto listed = QObject::connect(&index, &platform::ObservableObject::didChange, [&](const QString& property) {
    if (property == QStringLiteral("generation")) lists.append({index.files().size(), index.isRefreshing()});
  });
  watchRoot(4);
  QObject::disconnect(listed);
  EXPECT_EQ(lists, (QList<std::pair<qsizetype, bool>>{{4, true}, {6, false}}));

  watchRoot();
  ASSERT_EQ(index.files().size(), 6);
  EXPECT_TRUE(index.isWatching());
  const int before = index.generation();
  const int resolverBefore = index.resolverGeneration();
  int filesNotified = 0;
  QObject::connect(&index, &platform::ObservableObject::didChange, [&](const QString& property) {
    if (property == QStringLiteral("files")) ++filesNotified;
  });
  index.refresh();
  testwait::run(100);
  index.refresh();
  ASSERT_TRUE(testwait::until([&] { return !index.isRefreshing(); }));
  testwait::run(300);
  // One listing; the same list tells no observer of `files`.
  EXPECT_EQ(index.generation(), before + 1);
  EXPECT_EQ(filesNotified, 0);
  EXPECT_EQ(index.resolverGeneration(), resolverBefore);
}

// The folder's watch is set up on a pool thread: a document made before it
// is up is in the first listing, one made right after is followed, and a
// watch replaced before it came up reports nothing.
TEST_F(DocumentIndexTest, NothingIsLostWhileTheWatchIsSetUp) {
  index.watch(root, DocumentIndex::documentWindowLimit);
  EXPECT_TRUE(index.isWatching());
  EXPECT_TRUE(index.isRefreshing());
  put(QStringLiteral("Early.md"), "x");
  ASSERT_TRUE(testwait::until([&] { return index.generation() == 1; }));
  EXPECT_TRUE(index.names().contains(QStringLiteral("early")));

  put(QStringLiteral("notes/Later.md"), "x");
  ASSERT_TRUE(testwait::until([&] { return index.names().contains(QStringLiteral("later")); }));

  // Another folder at once: only its own documents, whatever the first
  // watch would have reported.
  const QString other = platform::paths::canonical(path(QStringLiteral("other")));
  QDir().mkpath(other);
  write(other + QStringLiteral("/Elsewhere.md"), "x");
  index.watch(root, DocumentIndex::documentWindowLimit);
  index.watch(other, DocumentIndex::documentWindowLimit);
  put(QStringLiteral("Ignored.md"), "x");
  ASSERT_TRUE(testwait::until([&] { return !index.isRefreshing() && index.files().size() == 1; }));
  testwait::run(600);
  ASSERT_EQ(index.files().size(), 1);
  EXPECT_EQ(index.files().first().relativePath, QStringLiteral("Elsewhere.md"));
}

TEST_F(DocumentIndexTest, FollowsDocumentsOnDisk) {
  watchRoot();
  auto [names, resolverGeneration] = index.wikiResolver();
  const int fingerprintBefore = FileWikiResolver(names, resolverGeneration).fingerprint();

  // A new document: one listing, new names, a new resolver fingerprint.
  const int before = index.generation();
  put(QStringLiteral("Recipes.md"), "x");
  ASSERT_TRUE(testwait::until([&] { return index.generation() > before; }));
  testwait::run(500);
  // Creating and writing the file usually come as one burst and one listing; on a loaded machine the watcher
  // may hand them over more than the debounce apart, which lists twice.
  EXPECT_GE(index.generation(), before + 1);
  EXPECT_LE(index.generation(), before + 2);
  EXPECT_TRUE(index.names().contains(QStringLiteral("recipes")));
  EXPECT_NE(index.names(), names);
  auto [newNames, newGeneration] = index.wikiResolver();
  EXPECT_NE(FileWikiResolver(newNames, newGeneration).fingerprint(), fingerprintBefore);

  // New text in a document: a listing that keeps the names.
  const int afterCreate = index.generation();
  const int resolverAfterCreate = index.resolverGeneration();
  put(QStringLiteral("Ideas.md"), "new text\n");
  ASSERT_TRUE(testwait::until([&] { return index.generation() > afterCreate; }));
  EXPECT_EQ(index.resolverGeneration(), resolverAfterCreate);

  // An image is not a document.
  testwait::run(300);
  const int afterSave = index.generation();
  put(QStringLiteral("picture.png"), "png");
  testwait::run(800);
  EXPECT_EQ(index.generation(), afterSave);
  EXPECT_FALSE(index.isRefreshing());

  // A new folder may hold documents.
  ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("later")));
  EXPECT_TRUE(testwait::until([&] { return index.generation() > afterSave; }));
}

// Each change from outside moves the list by what changed, without a whole
// listing, and leaves it, and its names, as a fresh listing has them.
TEST_F(DocumentIndexTest, OutsideChangesLeaveTheListAsAFreshListingWould) {
  watchRoot();
  int listings = 0;
  QObject::connect(&index, &platform::ObservableObject::didChange, [&](const QString& property) {
    if (property == QStringLiteral("isRefreshing") && index.isRefreshing()) ++listings;
  });
  const auto file = [&](const QString& relative) { return root + u'/' + relative; };
  const std::vector<std::pair<const char*, std::function<void()>>> steps{
      {"a new document in a folder", [&] { put(QStringLiteral("notes/New one.md"), "x\n"); }},
      {"new text in a document", [&] { put(QStringLiteral("Ideas.md"), "changed\n"); }},
      {"a document moved to another folder",
       [&] { QFile::rename(file(QStringLiteral("Journal.md")), file(QStringLiteral("notes/Journal 2.md"))); }},
      {"a document removed", [&] { QFile::remove(file(QStringLiteral("archive/plan.md"))); }},
      {"a new folder with documents",
       [&] {
         QDir().mkpath(file(QStringLiteral("later/deep")));
         put(QStringLiteral("later/deep/One.md"), "1\n");
         put(QStringLiteral("later/Two.md"), "2\n");
       }},
      {"a folder renamed", [&] { QDir(root).rename(QStringLiteral("planning"), QStringLiteral("plans")); }},
      {"a folder removed", [&] { QDir(file(QStringLiteral("later"))).removeRecursively(); }},
      {"a hidden folder's document", [&] { put(QStringLiteral(".hidden/Secret.md"), "s\n"); }},
  };
  for (const auto& [what, change] : steps) {
    SCOPED_TRACE(what);
    change();
    const QList<WorkspaceFile> fresh = Workspace::documents(root, DocumentIndex::documentWindowLimit);
    EXPECT_TRUE(testwait::until([&] { return index.files() == fresh; }));
    testwait::run(400);
    EXPECT_EQ(index.files(), fresh);
    EXPECT_EQ(index.names().toSet(), WikiLinks::names(fresh));
    EXPECT_FALSE(index.isTruncated());
  }
  EXPECT_EQ(listings, 0);
}

// Past the limit the index lists the rest of the folder too, and a
// document that comes later joins it; the few changed paths since a
// generation are told, and nothing across a whole listing.
TEST_F(DocumentIndexTest, ListsPastItsLimitAndTellsWhatChanged) {
  watchRoot(4);
  EXPECT_EQ(index.files(), Workspace::documents(root, Workspace::noLimit));
  EXPECT_FALSE(index.isTruncated());
  put(QStringLiteral("planning/Zz.md"), "z\n");
  ASSERT_TRUE(testwait::until([&] { return index.files().size() == 7; }));
  EXPECT_TRUE(index.names().contains(QStringLiteral("zz")));
  watchRoot();
  const int listed = index.generation();
  EXPECT_EQ(index.changes(listed), QSet<QString>());
  EXPECT_EQ(index.changes(listed - 1), std::nullopt);
  put(QStringLiteral("Later.md"), "x\n");
  ASSERT_TRUE(testwait::until([&] { return index.generation() > listed; }));
  const auto changed = index.changes(listed);
  ASSERT_TRUE(changed.has_value());
  EXPECT_TRUE(changed->contains(root + QStringLiteral("/Later.md")));
}

TEST_F(DocumentIndexTest, CompletesWikiLinksFromTheIndex) {
  watchRoot();
  const QString current = root + QStringLiteral("/Current.md");
  WikiCompletionModel model;
  model.setAnchor(QRectF(10, 10, 1, 16));

  // "[[" alone: every other document in listing order.
  model.update(typedWikiLink(QStringLiteral("[[")), current, index);
  QStringList expected;
  for (const WorkspaceFile& file : index.files())
    if (file.relativePath != QStringLiteral("Current.md")) expected.append(file.relativePath);
  EXPECT_EQ(matchPaths(model), expected);
  EXPECT_TRUE(model.isShowing());
  model.moveSelection(-1);
  EXPECT_EQ(model.selection(), expected.size() - 1);
  model.moveSelection(1);
  EXPECT_EQ(model.selection(), 0);
  model.moveSelection(expected.indexOf(QStringLiteral("notes/Plan.md")));

  // A few letters: names only, the selected document kept selected.
  model.update(typedWikiLink(QStringLiteral("[[pl")), current, index);
  EXPECT_EQ(matchPaths(model), (QStringList{QStringLiteral("archive/plan.md"), QStringLiteral("notes/Plan.md")}));
  EXPECT_EQ(model.selection(), 1);

  // A heading carried over; "Plan" and "plan" on offer clash.
  model.update(typedWikiLink(QStringLiteral("[[Pl#Intro")), current, index);
  const std::optional<InlineReplacementRequest> request = model.choose(std::nullopt, QStringLiteral("doc-1"));
  ASSERT_TRUE(request);
  EXPECT_EQ(request->storageFragment, QStringLiteral("[[notes/Plan#Intro]]"));
  EXPECT_EQ(request->documentId, QStringLiteral("doc-1"));
  EXPECT_EQ(request->selection, typedWikiLink(QStringLiteral("[[Pl#Intro")).selection);
  EXPECT_FALSE(request->isImageEmbedMode);
  EXPECT_FALSE(model.isShowing());
  EXPECT_FALSE(model.anchor());
  EXPECT_FALSE(model.choose(std::nullopt, QStringLiteral("doc-1")));

  // One Plan on offer, an alias kept, a typed "]]" not doubled.
  model.update(typedWikiLink(QStringLiteral("[[Journ|the log]]")), current, index);
  ASSERT_EQ(model.matches().size(), 1);
  EXPECT_EQ(model.choose(std::nullopt, QStringLiteral("d"))->storageFragment, QStringLiteral("[[Journal|the log]]"));
  model.update(typedWikiLink(QStringLiteral("[[Pl")), current, index);
  EXPECT_EQ(model.choose(model.matches().front(), QStringLiteral("d"))->storageFragment,
            QStringLiteral("[[archive/plan]]"));

  // An image embed closes the completion.
  model.setAnchor(QRectF(10, 10, 1, 16));
  model.update(typedWikiLink(QStringLiteral("[[")), current, index);
  ASSERT_TRUE(model.isShowing());
  model.update(typedWikiLink(QStringLiteral("![[pic"), InlineSelectionKind::imageEmbed), current, index);
  EXPECT_FALSE(model.isShowing());
  EXPECT_FALSE(model.state());
  EXPECT_TRUE(model.matches().isEmpty());
}

TEST_F(DocumentIndexTest, AChosenNameThatLinksWouldTakeForAnotherDocumentIsWrittenAsAPath) {
  // Plan.md is the edited document, so never offered; the notes hold a
  // Résumé beside a Resume that links take for the same name.
  QFile::remove(root + QStringLiteral("/archive/plan.md"));
  put(QStringLiteral("Plan.md"), "# Top\n");
  put(QStringLiteral("notes/R\u00e9sum\u00e9.md"), "");
  put(QStringLiteral("Resume.md"), "");
  watchRoot();
  const QString current = root + QStringLiteral("/Plan.md");
  WikiCompletionModel model;
  const auto chosen = [&](const QString& typed, const QString& relativePath) -> QString {
    model.update(typedWikiLink(typed), current, index);
    for (const QuickOpenRanking::Match& match : model.matches())
      if (match.file.relativePath == relativePath) return model.choose(match, QStringLiteral("d"))->storageFragment;
    return QStringLiteral("not offered: ") + matchPaths(model).join(u',');
  };
  EXPECT_EQ(matchPaths((model.update(typedWikiLink(QStringLiteral("[[Pla")), current, index), model)),
            QStringList{QStringLiteral("notes/Plan.md")});
  EXPECT_EQ(chosen(QStringLiteral("[[Pla"), QStringLiteral("notes/Plan.md")), QStringLiteral("[[notes/Plan]]"));
  EXPECT_EQ(chosen(QStringLiteral("[[res"), QString::fromUtf8("notes/R\u00e9sum\u00e9.md")),
            QString::fromUtf8("[[notes/R\u00e9sum\u00e9]]"));
  EXPECT_EQ(chosen(QStringLiteral("[[Ide"), QStringLiteral("Ideas.md")), QStringLiteral("[[Ideas]]"));
  EXPECT_EQ(chosen(QStringLiteral("[[Jo#Day|log"), QStringLiteral("Journal.md")),
            QStringLiteral("[[Journal#Day|log]]"));
}

TEST_F(DocumentIndexTest, ResolvesLinksByName) {
  watchRoot();
  auto [names, generation] = index.wikiResolver();
  FileWikiResolver resolver(names, generation);
  EXPECT_TRUE(resolver.resolvesByName());
  EXPECT_FALSE(resolver.name(QStringLiteral("Plan")));
  const struct {
    const char* link;
    bool exists;
  } cases[] = {{"Plan", true},   {"notes/plan", true}, {"Ideas#Later|see", true},
               {"#Intro", true}, {"", false},          {"Nowhere", false}};
  for (const auto& c : cases) {
    const std::optional<WikiLinkResolution> resolution = resolver.resolve(QString::fromUtf8(c.link), {});
    ASSERT_TRUE(resolution) << c.link;
    EXPECT_EQ(resolution->exists, c.exists) << c.link;
    EXPECT_EQ(resolution->id, QString::fromUtf8(c.link));
  }
}

}  // namespace
}  // namespace nv
