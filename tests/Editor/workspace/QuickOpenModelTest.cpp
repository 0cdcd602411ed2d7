// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <atomic>
#include <memory>

#include "Editor/workspace/QuickOpenModel.h"
#include "Editor/workspace/Workspace.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FileSandbox.h"

namespace nv {
namespace {

// A list function that waits for the test to let it answer.
struct GatedList {
  std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>();
  std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
  QuickOpenModel::ListFiles function(std::function<QList<WorkspaceFile>()> files) const {
    return [gate = gate, calls = calls, files = std::move(files)] {
      ++*calls;
      gate->acquire();
      return files();
    };
  }
};

QList<WorkspaceFile> someFiles(int count) {
  QList<WorkspaceFile> files;
  for (int i = 0; i < count; ++i) {
    const QString name = QStringLiteral("note %1.md").arg(i);
    files.append(WorkspaceFile(QStringLiteral("/w/") + name, name));
  }
  return files;
}

int countChanges(QuickOpenModel& model, const QString& property, const std::function<void()>& action) {
  int changes = 0;
  auto connection = QObject::connect(&model, &platform::ObservableObject::didChange,
                                     [&](const QString& name) { changes += name == property; });
  action();
  QObject::disconnect(connection);
  return changes;
}

class QuickOpenModelTest : public testing::FileSandbox {};

TEST_F(QuickOpenModelTest, GathersRanksAndOpens) {
  const QString root = path(QStringLiteral("workspace"));
  QDir().mkpath(root + QStringLiteral("/plans"));
  for (int i = 0; i < 70; ++i) write(root + QStringLiteral("/plans/plan %1.md").arg(i), "x");
  write(root + QStringLiteral("/other.md"), "x");

  GatedList list;
  QStringList opened;
  QuickOpenModel model(list.function([root] { return Workspace::documents(root, 10000); }),
                       [&](const QString& target) { opened.append(target); });
  model.show();
  EXPECT_TRUE(model.isVisible());
  EXPECT_TRUE(model.isLoading());
  model.setQuery(QStringLiteral("pl"));
  EXPECT_TRUE(model.matches().isEmpty()) << "typing during the gathering ranks the empty list";

  list.gate->release();
  ASSERT_TRUE(testwait::until([&] { return !model.isLoading(); }));
  EXPECT_EQ(model.matches().size(), QuickOpenModel::matchLimit);
  EXPECT_TRUE(model.matches().first().file.relativePath.startsWith(QStringLiteral("plans/plan ")));

  model.move(1);
  const QString highlighted = model.matches().at(1).file.url;
  model.open();
  EXPECT_FALSE(model.isVisible());
  EXPECT_EQ(opened, QStringList{highlighted});

  // A highlighted document deleted since the gathering: gather again, stay open.
  model.show();
  list.gate->release();
  ASSERT_TRUE(testwait::until([&] { return !model.isLoading(); }));
  model.setQuery(QStringLiteral("pl"));
  const QString doomed = model.matches().at(0).file.url;
  ASSERT_TRUE(QFile::remove(doomed));
  model.open();
  EXPECT_TRUE(model.isVisible());
  EXPECT_TRUE(model.isLoading());
  EXPECT_EQ(model.query(), QStringLiteral("pl"));
  EXPECT_EQ(opened.size(), 1);
  list.gate->release();
  ASSERT_TRUE(testwait::until([&] { return !model.isLoading(); }));
  EXPECT_EQ(model.matches().size(), QuickOpenModel::matchLimit);
  EXPECT_EQ(*list.calls, 3);
}

TEST_F(QuickOpenModelTest, GatheringOnlyWhenShownAndOnlyTheNewestResultCounts) {
  GatedList list;
  QuickOpenModel model(list.function([] { return someFiles(5); }), [](const QString&) {});
  model.show();
  model.show();
  list.gate->release(2);
  ASSERT_TRUE(testwait::until([&] { return !model.isLoading(); }));
  EXPECT_EQ(*list.calls, 1) << "a second show gathers nothing";
  EXPECT_EQ(model.matches().size(), 5);

  // close, then show: gathers again and empties the query.
  model.setQuery(QStringLiteral("note"));
  model.close();
  EXPECT_EQ(model.query(), QStringLiteral("note")) << "closing keeps the query";
  model.show();
  EXPECT_EQ(model.query(), QString());
  EXPECT_TRUE(model.isLoading());

  // A gathering finishing after close changes nothing.
  model.close();
  EXPECT_FALSE(model.isLoading());
  list.gate->release();
  testwait::run(50);
  EXPECT_TRUE(model.matches().isEmpty());
  EXPECT_EQ(*list.calls, 2);
}

TEST_F(QuickOpenModelTest, QueryAndHighlight) {
  GatedList list;
  list.gate->release(10);
  QuickOpenModel model(list.function([] { return someFiles(8); }), [](const QString&) {});
  model.move(1);
  EXPECT_EQ(model.selection(), 0) << "no matches, no move";
  model.show();
  ASSERT_TRUE(testwait::until([&] { return !model.isLoading(); }));

  model.move(4);
  EXPECT_EQ(model.selection(), 4);
  model.setQuery(QStringLiteral("n"));
  EXPECT_EQ(model.selection(), 0) << "typing returns to the top";
  EXPECT_EQ(countChanges(model, QStringLiteral("matches"), [&] { model.setQuery(QStringLiteral("n")); }), 0);
  EXPECT_EQ(countChanges(model, QStringLiteral("matches"), [&] { model.setQuery(QStringLiteral("no")); }), 1);

  model.setQuery(QStringLiteral("note 1"));
  ASSERT_EQ(model.matches().size(), 1);
  model.setQuery(QStringLiteral("note"));
  ASSERT_EQ(model.matches().size(), 8);
  model.move(7);
  model.move(1);
  EXPECT_EQ(model.selection(), 7);
  model.move(-50);
  EXPECT_EQ(model.selection(), 0);
  EXPECT_EQ(countChanges(model, QStringLiteral("selection"), [&] { model.move(-1); }), 0);
}

TEST_F(QuickOpenModelTest, OpenNeedsAVisiblePaletteAndAListedMatch) {
  const QString file = path(QStringLiteral("a.md"));
  write(file, "x");
  GatedList list;
  list.gate->release(10);
  QStringList opened;
  QuickOpenModel model(
      list.function([file] { return QList<WorkspaceFile>{WorkspaceFile(file, QStringLiteral("a.md"))}; }),
      [&](const QString& target) { opened.append(target); });
  model.open();
  EXPECT_TRUE(opened.isEmpty());
  model.show();
  ASSERT_TRUE(testwait::until([&] { return !model.isLoading(); }));

  QuickOpenRanking::Match stale;
  stale.file = WorkspaceFile(path(QStringLiteral("gone.md")), QStringLiteral("gone.md"));
  model.open(stale);
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_TRUE(model.isVisible());
  model.open(model.matches().first());
  EXPECT_EQ(opened, QStringList{file});
  EXPECT_FALSE(model.isVisible());
}

// A large list is ranked on a pool thread: the gathering ends with its
// first ranking, only the newest query's ranking is shown, in one change,
// and Return typed before it comes opens that ranking's first row.
TEST_F(QuickOpenModelTest, ALargeListIsRankedOnAWorkerTheNewestQueryWinning) {
  const QString folder = path(QStringLiteral("w"));
  const int count = int(QuickOpenModel::rankingOnWorkerFrom) + 1;
  const auto files = [folder, count] {
    QList<WorkspaceFile> made;
    for (int i = 0; i < count; ++i) {
      const QString name = QStringLiteral("note %1.md").arg(i);
      made.append(WorkspaceFile(folder + u'/' + name, name));
    }
    return made;
  };
  const QString wanted = folder + QStringLiteral("/note 2000.md");
  QDir().mkpath(folder);
  write(wanted, "x");
  GatedList list;
  list.gate->release(10);
  QStringList opened;
  QuickOpenModel model(list.function(files), [&](const QString& target) { opened.append(target); });
  model.show();
  ASSERT_TRUE(testwait::until([&] { return !model.isLoading(); }));
  EXPECT_EQ(model.matches().size(), QuickOpenModel::matchLimit) << "no empty list between gathering and ranking";

  int changes = 0;
  QObject::connect(&model, &platform::ObservableObject::didChange, &model,
                   [&](const QString& property) { changes += property == u"matches"; });
  for (const char* query : {"n", "no", "note 2", "note 2000"}) model.setQuery(QString::fromLatin1(query));
  EXPECT_TRUE(model.isRanking());
  model.open();
  EXPECT_TRUE(opened.isEmpty());
  ASSERT_TRUE(testwait::until([&] { return !opened.isEmpty(); }));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(model.matches(), QuickOpenRanking::rank(QStringLiteral("note 2000"), files(), QuickOpenModel::matchLimit));
  EXPECT_EQ(opened, QStringList{wanted});
}

TEST_F(QuickOpenModelTest, AResultArrivingAfterTheModelIsGoneIsDropped) {
  GatedList list;
  auto model = std::make_unique<QuickOpenModel>(list.function([] { return someFiles(3); }), [](const QString&) {});
  model->show();
  model.reset();
  list.gate->release();
  testwait::run(50);
  EXPECT_EQ(*list.calls, 1);
}

}  // namespace
}  // namespace nv
