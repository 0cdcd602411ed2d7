// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QWidget>

#include "App/editorwindow/EditorPresentation.h"
#include "App/editorwindow/FormatStateModel.h"
#include "App/editorwindow/MenuAnchor.h"
#include "App/editorwindow/StatisticsModel.h"
#include "App/notes/BacklinksModel.h"
#include "App/notes/DocumentIndex.h"
#include "App/notes/EditorReveals.h"
#include "App/notes/EditorSide.h"
#include "App/notes/OutlineModel.h"
#include "App/plugincontrol/PluginController.h"
#include "App/pluginpanels/PluginToolHost.h"
#include "MarkdownEngine/coordinator/MarkdownEditorProxy.h"
#include "Platform/window/SceneWindow.h"
#include "tests/support/EventLoopWait.h"

namespace nv {
namespace {

// How many change notices `object` sends while `change` runs.
int paneModelNotices(platform::ObservableObject& object, const std::function<void()>& change) {
  // The slot has no context object, so Qt calls it directly inside change(). The count is
  // therefore complete when change() returns, and a notice sent on a later turn is not counted.
  int notices = 0;
  const QMetaObject::Connection connection =
      QObject::connect(&object, &platform::ObservableObject::didChange, [&](const QString&) { ++notices; });
  change();
  // The slot holds a reference to the local counter, and the observed object outlives this call.
  // Left connected, its next notice would write to a dead variable.
  QObject::disconnect(connection);
  return notices;
}

// The rows form one sequence, not independent cases: each model keeps what the row before it set.
// "same counts" expects 0 only because "new counts" has just stored that value, so moving or
// removing a row changes what later rows must expect.
TEST(EditorPaneModelsTest, EqualValuesNotifyNobody) {
  StatisticsModel statistics;
  FormatStateModel format;
  OutlineModel outline;
  EditorPresentation presentation;
  MarkdownTextStatistics counts{12, 60, 0, false};
  MarkdownFormatState bold;
  bold.isBold = true;
  const QList<MarkdownOutlineItem> items{{0, 1, QStringLiteral("Intro")}, {1, 2, QStringLiteral("Plan")}};

  // The lambdas hold the models and values by reference and run only in the loop below, so
  // building the table changes nothing yet.
  const struct {
    const char* name;
    platform::ObservableObject* model;
    std::function<void()> change;
    int notices;
  } cases[] = {
      {"zero counts", &statistics, [&] { statistics.setValue({}); }, 0},
      {"new counts", &statistics, [&] { statistics.setValue(counts); }, 1},
      {"same counts", &statistics, [&] { statistics.setValue(counts); }, 0},
      {"selection flag", &statistics,
       [&] {
         // Only the last field differs from `counts`, so the single notice shows that the flag
         // takes part in the comparison.
         statistics.setValue({12, 60, 0, true});
       },
       1},
      {"plain state", &format, [&] { format.setState({}); }, 0},
      {"bold", &format, [&] { format.setState(bold); }, 1},
      {"bold again", &format, [&] { format.setState(bold); }, 0},
      {"items", &outline, [&] { outline.setItems(items); }, 1},
      {"equal items", &outline, [&] { outline.setItems(items); }, 0},
      {"document", &outline, [&] { outline.setDocumentID(QStringLiteral("a")); }, 1},
      {"same document", &outline, [&] { outline.setDocumentID(QStringLiteral("a")); }, 0},
      {"current", &outline, [&] { outline.setCurrent(1); }, 1},
      {"same current", &outline, [&] { outline.setCurrent(1); }, 0},
      {"source off", &presentation, [&] { presentation.setSourceMode(false); }, 0},
      {"source on", &presentation, [&] { presentation.setSourceMode(true); }, 1},
      {"source on again", &presentation, [&] { presentation.setSourceMode(true); }, 0},
      {"details on", &presentation, [&] { presentation.setShowsWordCountDetails(true); }, 1},
      {"details on again", &presentation, [&] { presentation.setShowsWordCountDetails(true); }, 0},
  };
  // Runs in table order. The row's name goes into the message because every failure would
  // otherwise point at this one line.
  for (const auto& c : cases) EXPECT_EQ(paneModelNotices(*c.model, c.change), c.notices) << c.name;
  // The last distinct value is the one kept; the rows that notified nobody did not disturb it.
  EXPECT_EQ(statistics.value(), (MarkdownTextStatistics{12, 60, 0, true}));
}

TEST(EditorPaneModelsTest, MenuAnchorContainsOnlyShownPoints) {
  QWidget window;
  window.resize(300, 200);
  // The anchor sits two levels deep, so its place in the window is the bar's offset plus its own:
  // 100 + 10 across and 50 + 5 down.
  auto* bar = new QWidget(&window);
  bar->setGeometry(100, 50, 120, 40);
  // The box is separate from the anchor and outlives it here, so it can still be asked after the
  // anchor is deleted.
  MenuAnchor::Box box;
  auto* anchor = new MenuAnchor(box, bar);
  anchor->setGeometry(10, 5, 60, 20);  // (110, 55)–(170, 75) in the window
  MenuAnchor::Box lone;
  // This one has no parent, so no other widget deletes it; the test does so at its end.
  auto* windowless = new MenuAnchor(lone);
  window.show();

  EXPECT_TRUE(anchor->testAttribute(Qt::WA_TransparentForMouseEvents));
  // The two misses lie inside the bar, which covers (100, 50) to (220, 90), but outside the
  // anchor: x 105 is left of 110, and y 80 is below 75. A test against the bar's rectangle would
  // wrongly accept both. The corner row shows that the top left edge counts as inside.
  const struct {
    const char* name;
    QPointF point;
    bool contained;
  } cases[] = {{"inside", {120, 60}, true},
               {"corner", {110, 55}, true},
               {"left of it", {105, 60}, false},
               {"below it", {120, 80}, false}};
  for (const auto& c : cases) EXPECT_EQ(box.containsWindowPoint(c.point), c.contained) << c.name;

  anchor->hide();
  EXPECT_FALSE(box.containsWindowPoint({120, 60}));
  anchor->show();
  // The anchor itself is not hidden this time, only its parent. The point must still be refused,
  // so visibility has to take the ancestors into account.
  bar->hide();
  EXPECT_FALSE(box.containsWindowPoint({120, 60}));
  bar->show();
  EXPECT_TRUE(box.containsWindowPoint({120, 60}));
  // A plain delete runs no event loop turn, so the box must drop its view during the destruction
  // itself.
  delete anchor;
  EXPECT_EQ(box.view(), nullptr);
  EXPECT_FALSE(box.containsWindowPoint({120, 60}));
  // A parentless widget becomes a top-level window of its own when shown. Even then the box must
  // not claim a point near its corner.
  windowless->show();
  EXPECT_FALSE(lone.containsWindowPoint({1, 1}));
  delete windowless;
}

TEST(EditorPaneModelsTest, AnEditorSideStartsEmptyAndHoldsItsWindowWeakly) {
  EditorSide side;
  EXPECT_TRUE(side.outline().items().isEmpty());
  EXPECT_FALSE(side.outline().documentID());
  EXPECT_EQ(side.backlinks().generation(), 0);
  EXPECT_EQ(side.proxy().coordinator(), nullptr);
  // Both accessors lead to one proxy, so a holder of the shared pointer works on the same object
  // as code that goes through the side.
  EXPECT_EQ(side.sharedProxy().get(), &side.proxy());
  EXPECT_EQ(side.reveals().generation(), 0);
  EXPECT_EQ(side.navigationGeneration, 0);
  EXPECT_FALSE(side.fileURL);
  EXPECT_FALSE(side.navigate);

  auto* window = new platform::SceneWindow(QStringLiteral("document"), QSize(400, 300));
  side.window = window;
  EXPECT_EQ(side.window, window);
  // The window is deleted without telling the side, so its pointer must clear by itself rather
  // than dangle.
  delete window;
  EXPECT_EQ(side.window, nullptr);
}

TEST(EditorPaneModelsTest, BacklinksLoadStartsOver) {
  DocumentIndex index;
  BacklinksModel backlinks;
  // The index has not been told to watch anything, so there is no listing to wait for and the load
  // is not left pending.
  backlinks.load(QStringLiteral("/notes/a.md"), index);
  EXPECT_EQ(backlinks.generation(), 1);
  EXPECT_FALSE(backlinks.isLoading());
  EXPECT_EQ(backlinks.requestedTarget(), QStringLiteral("/notes/a.md"));
  EXPECT_EQ(backlinks.index(), &index);

  // While the index lists, the load waits for it.
  index.watch(std::nullopt, 10);
  // The next checks depend on this: with no listing under way, the load would have nothing to wait
  // for. No event loop turn runs between here and the end of the test.
  ASSERT_TRUE(index.isRefreshing());
  backlinks.load(QStringLiteral("/notes/a.md"), index);
  EXPECT_TRUE(backlinks.isLoading());
  // Loading no target ends the wait of the load before it, without the index having finished.
  backlinks.load(std::nullopt, index);
  EXPECT_FALSE(backlinks.isLoading());
  // Each of the three loads raised the generation by one, including the one that had to wait and
  // the one without a target.
  EXPECT_EQ(backlinks.generation(), 3);
  EXPECT_TRUE(backlinks.results().isEmpty());
}

TEST(EditorPaneModelsTest, PluginSeamsStandInForTheRunnerAndTheToolHost) {
  // The controller and the tool host are shared by the whole process, so whatever this test sets
  // on them is cleared again below.
  PluginController& controller = PluginController::shared();
  EXPECT_EQ(&controller, &PluginController::shared());
  // Holds only while no earlier test in the same process leaves plugins installed.
  EXPECT_TRUE(controller.installed().isEmpty());

  PluginManifest::Declaration declaration;
  declaration.id = QStringLiteral("app.example.tidy");
  declaration.version = QStringLiteral("1.0.0");
  declaration.name = QStringLiteral("Tidy");
  const InstalledPlugin plugin{PluginManifest::make(declaration)};
  EXPECT_EQ(paneModelNotices(controller, [&] { controller.setInstalled({plugin}); }), 1);
  // The list is built anew for each call, so the missing notice shows a comparison by value and
  // not by identity.
  EXPECT_EQ(paneModelNotices(controller, [&] { controller.setInstalled({plugin}); }), 0);

  std::vector<PluginController::RunRequest> runs;
  controller.setRunHook([&](const PluginController::RunRequest& request) { runs.push_back(request); });
  MarkdownEditorProxy proxy;
  // The text is handed over as a function. The request keeps it, and it can still be called after
  // run() has returned.
  controller.run(plugin, &proxy, [] { return QStringLiteral("text"); });
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].plugin, plugin);
  EXPECT_EQ(runs[0].proxy, &proxy);
  EXPECT_EQ(runs[0].source(), QStringLiteral("text"));
  EXPECT_FALSE(runs[0].parameters);
  // The hook refers to the local `runs`, so it must not stay on the shared controller after the
  // test.
  controller.setRunHook({});
  controller.setInstalled({});

  QWidget window;
  std::vector<QWidget*> closed;
  PluginToolHost::shared().setCloseHook([&](QWidget* toolWindow) { closed.push_back(toolWindow); });
  PluginToolHost::shared().close(&window);
  PluginToolHost::shared().setCloseHook({});
  // With the hook gone this call records nothing, so `closed` holds the window once although
  // close() ran twice.
  PluginToolHost::shared().close(&window);
  EXPECT_EQ(closed, std::vector<QWidget*>{&window});
}

}  // namespace
}  // namespace nv
