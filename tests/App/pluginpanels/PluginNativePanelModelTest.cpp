// SPDX-License-Identifier: GPL-3.0-or-later
// The plugin panel's model: which assignments tell observers, the one path
// by which views send events, and what a panel puts into its model as it
// shows and closes.
#include <gtest/gtest.h>

#include <map>

#include "App/pluginpanels/PluginNativePanel.h"
#include "Platform/async/SpawnedTask.h"
#include "tests/support/EventLoopWait.h"

namespace nv {
namespace {

using PanelModel = PluginNativePanel::Model;
using PanelEvent = PluginNativePanel::Event;

// Counts the model's change notices by property.
struct ModelNotices {
  // The lambda captures this, while the connection uses the model as its context and so lasts as
  // long as the model. The counter must therefore stay at one address, and no property may change
  // after it is gone.
  explicit ModelNotices(PanelModel& model) {
    QObject::connect(&model, &platform::ObservableObject::didChange, &model,
                     [this](const QString& property) { ++count[property]; });
  }
  // A property that has sent no notice has no entry here. Comparing the whole map therefore also
  // proves that no other property notified.
  std::map<QString, int> count;
};

// The braces build the result directly in the caller's variable, so the model is neither copied
// nor moved, which a QObject does not allow.
PanelModel makePanelModel() {
  return {QStringLiteral("Plugin"),      PluginScope::selection,  true,
          PluginNativePanel::Mode::text, QStringLiteral("Notes"), std::nullopt};
}

TEST(PluginNativePanelModelTest, EveryAssignmentOfContentAndCallbacksNotifiesButCopiedOnlyOnAChange) {
  PanelModel model(QStringLiteral("Plugin"), PluginScope::selection, true, PluginNativePanel::Mode::report,
                   QStringLiteral("Notes"), QStringLiteral("Reads the workspace"));
  EXPECT_EQ(model.name(), QStringLiteral("Plugin"));
  EXPECT_EQ(model.scope(), PluginScope::selection);
  EXPECT_TRUE(model.hasSelection());
  EXPECT_EQ(model.mode(), PluginNativePanel::Mode::report);
  EXPECT_EQ(model.workspaceName(), QStringLiteral("Notes"));
  EXPECT_EQ(model.permissionSummary(), QStringLiteral("Reads the workspace"));
  EXPECT_EQ(model.content(), PanelModel::Content::running);
  EXPECT_FALSE(model.copied());
  EXPECT_FALSE(model.action());

  ModelNotices notices(model);
  const auto allow = [] { return true; };
  // Both rounds assign the same kinds of values, and the content is running before the first one.
  // Two notices per property therefore show that the setters do not compare the new value with the
  // old one.
  for (int i = 0; i < 2; ++i) {
    model.setContent(PanelModel::Content::running);
    model.setAction({});
    model.setCopy(allow);
    model.setAuthorizeCopy({});
  }
  // The flag is already false, so the map expected below has no "copied" entry.
  model.setCopied(false);
  EXPECT_EQ(notices.count, (std::map<QString, int>{
                               {QStringLiteral("content"), 2},
                               {QStringLiteral("action"), 2},
                               {QStringLiteral("copy"), 2},
                               {QStringLiteral("authorizeCopy"), 2},
                           }));
  // Going from false to true sends one notice, and repeating true adds none, so the count stays at
  // 1.
  model.setCopied(true);
  model.setCopied(true);
  EXPECT_EQ(notices.count[QStringLiteral("copied")], 1);
  EXPECT_TRUE(model.copied());
}

TEST(PluginNativePanelModelTest, SendCallsTheActionWhenThereIsOne) {
  PanelModel model = makePanelModel();
  model.send(PanelEvent{PanelEvent::Kind::apply, {}});  // no action: nothing happens

  std::vector<PanelEvent::Kind> sent;
  model.setAction([&](const PanelEvent& event) { sent.push_back(event.kind); });
  model.send(PanelEvent{PanelEvent::Kind::apply, {}});
  model.send(PanelEvent{PanelEvent::Kind::cancel, {}});
  EXPECT_EQ(sent, (std::vector{PanelEvent::Kind::apply, PanelEvent::Kind::cancel}));

  // An action that clears itself while it runs.
  model.setAction([&](const PanelEvent& event) {
    sent.push_back(event.kind);
    // The action replaces itself while send is still running it. The event is recorded first, so
    // the lambda uses none of its captures after this assignment.
    model.setAction({});
  });
  model.send(PanelEvent{PanelEvent::Kind::back, {}});
  model.send(PanelEvent{PanelEvent::Kind::back, {}});
  // Two kinds were recorded before, the first back adds the third, and the second back finds no
  // action.
  EXPECT_EQ(sent.size(), 3u);
}

TEST(PluginNativePanelModelTest, APanelShowsItsContentWithThePayloadAndClosesWithoutCallbacks) {
  int copies = 0;
  // This panel is built directly, without a window or sheet, so what follows exercises the shows
  // through the model alone.
  const auto panel = std::make_shared<PluginNativePanel>(PluginNativePanel::Presentation{
      .name = QStringLiteral("Plugin"),
      .copy = [&] { return ++copies > 0; },
      .authorizeCopy = [] { return false; },
  });
  PanelModel& model = panel->model();
  // The presentation names no action, so the one found here was installed by the panel itself. It
  // is the way a sent event reaches the waiting show.
  ASSERT_TRUE(model.action());
  ASSERT_TRUE(model.copy());
  EXPECT_TRUE(model.copy()());
  EXPECT_FALSE(model.authorizeCopy()());

  PluginNetworkAccess::Approval approval;
  approval.host = QStringLiteral("api.example.com");
  // The show runs as a task of its own, so the test must turn the event loop until the panel
  // waits. An event sent earlier would find nobody to answer.
  const auto shown = async::spawnOnMain(panel->showNetworkRequest(approval));
  ASSERT_TRUE(testwait::until([&] { return panel->isWaiting(); }));
  EXPECT_EQ(model.content(), PanelModel::Content::network);
  ASSERT_NE(model.content().get<PluginNetworkAccess::Approval>(), nullptr);
  EXPECT_EQ(*model.content().get<PluginNetworkAccess::Approval>(), approval);
  // A button's event answers the waiting show.
  model.send(PanelEvent{PanelEvent::Kind::apply, {}});
  EXPECT_TRUE(testwait::until([&] { return shown.isFinished(); }));

  // The same panel can show again once the previous show has finished.
  const auto preview = async::spawnOnMain(panel->showPreview(QStringLiteral("- old\n+ new"), true));
  ASSERT_TRUE(testwait::until([&] { return panel->isWaiting(); }));
  const auto* shownPreview = model.content().get<PanelModel::Content::Preview>();
  ASSERT_NE(shownPreview, nullptr);
  EXPECT_EQ(shownPreview->text, QStringLiteral("- old\n+ new"));
  EXPECT_TRUE(shownPreview->canGoBack);

  // The preview is still waiting here. The content and the callbacks change before close returns,
  // while the task's end is awaited through the event loop.
  panel->close();
  EXPECT_EQ(model.content(), PanelModel::Content::closed);
  EXPECT_FALSE(model.action());
  EXPECT_FALSE(model.copy());
  EXPECT_FALSE(model.authorizeCopy());
  EXPECT_TRUE(testwait::until([&] { return preview.isFinished(); }));
  model.send(PanelEvent{PanelEvent::Kind::apply, {}});  // after closing, a button sends nothing
  EXPECT_EQ(model.name(), QStringLiteral("Plugin"));
}

}  // namespace
}  // namespace nv
