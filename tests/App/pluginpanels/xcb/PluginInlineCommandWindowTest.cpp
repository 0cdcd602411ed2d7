// SPDX-License-Identifier: GPL-3.0-or-later
// A plugin's command span in a document window on a real X server: the
// span "%%run:go%%" is styled as a link by the plugin's inline style, and a
// real click on its content runs the plugin once. The screenshot shows the
// styled spans.
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

#include "App/plugincontrol/PluginController.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowFrame.h"
#include "tests/support/EditorPaneHost.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/Xdotool.h"

namespace nv::plugininlinecommandwindowtest {
namespace {

using C = PluginContributions;

// The spans take their names "run" and "due" from the inline contributions that runner() declares,
// so the two must stay in step. The click target "go" starts at index 10, just after "Tap %%run:".
const QString note = QStringLiteral("Tap %%run:go%% to start, due %%due:Friday%%.\n\nMore text.\n");

// Builds the plugin as a value in memory, with no package on disk. Its id comes back twice in the
// test: as the style attribute on the span and as the plugin of the recorded run.
InstalledPlugin runner() {
  PluginManifest::Declaration declaration;
  declaration.id = QStringLiteral("com.example.runner");
  declaration.version = QStringLiteral("1.0.0");
  declaration.name = QStringLiteral("Runner");
  declaration.api = 4;
  declaration.ui = PluginForm::make({});
  declaration.permissions = std::vector{PluginManifest::Permission::editor};
  declaration.contributions = C::make(
      std::nullopt, std::nullopt, std::nullopt,
      std::vector{C::Inline::make("run", C::Inline::Style::command), C::Inline::make("due", C::Inline::Style::badge)});
  return InstalledPlugin{PluginManifest::make(declaration)};
}

TEST(PluginInlineCommandWindowTest, AClickOnACommandSpanRunsThePluginOnce) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  if (!testing::xdotool({QStringLiteral("version")})) GTEST_SKIP() << "needs xdotool";
  QTemporaryDir temp;
  testing::ScopedEnvironment environment;
  // Set before the controller is reset and filled, so whatever looks up the data directory from
  // here on gets the temporary one.
  environment.set("XDG_DATA_HOME", QFile::encodeName(temp.path()));
  PluginController::resetForTesting();
  PluginController::shared().setInstalled({runner()});
  std::vector<PluginController::RunRequest> runs;
  // The hook holds a reference to the local `runs`, so it has to be taken off the shared
  // controller before the test returns.
  PluginController::shared().setRunHook([&](const PluginController::RunRequest& run) { runs.push_back(run); });

  auto editor = std::make_unique<testing::EditorPaneHost>(note);
  // A QPointer turns null if the window is destroyed earlier, and the delete at the end then does
  // nothing.
  QPointer<platform::SceneWindow> window = new platform::SceneWindow(QStringLiteral("document"), QSize(560, 300));
  window->setTitle(QStringLiteral("Note.md"));
  window->setContentWidget(&editor->make());
  window->makeKeyAndOrderFront();
  window->frame()->move(40, 40);
  testing::xdotool(
      {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window->frame()->winId())});
  ASSERT_TRUE(QTest::qWaitForWindowActive(window->frame()));

  NativeTextView& view = *editor->side.proxy().coordinator()->textView();
  const qsizetype go = note.indexOf(QStringLiteral("go%%"));
  // Both conditions matter: the text must have arrived unchanged, and the plugin's id must sit on
  // the "g" of "go". A click before the styling pass would land on plain text.
  ASSERT_TRUE(testwait::until(
      [&] {
        return view.string() == note && view.textStorage().attribute(attr::markdownInlineCommand(), go).toString() ==
                                            QStringLiteral("com.example.runner");
      },
      10000));
  // The caret stays away from the span, so it is drawn as the user sees it.
  view.setSelectedRange(platform::Range(note.size() - 1, 0));
  testwait::run(200);
  EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral(NORVEL_SCREENSHOT_DIR "/") +
                                                                   QStringLiteral("plugin-inline-spans.png")));

  // The centre of this rectangle goes straight to xdotool, so it has to be in screen coordinates.
  // An empty one would send the click to a meaningless point.
  const QRectF word = view.firstRectForCharacterRange(platform::Range(go, 2));
  ASSERT_FALSE(word.isEmpty());
  testing::xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(int(word.center().x())),
                    QString::number(int(word.center().y())), QStringLiteral("click"), QStringLiteral("1")});
  EXPECT_TRUE(testwait::until([&] { return !runs.empty(); }, 5000));
  // The first wait ends as soon as one run arrives. This extra time gives a second, unwanted run
  // the chance to show up before the count is checked.
  testwait::run(300);
  // An assertion rather than an expectation, because the next lines index runs[0].
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].plugin.manifest.id(), QStringLiteral("com.example.runner"));
  EXPECT_EQ(runs[0].source(), note);
  EXPECT_EQ(view.string(), note) << "the click changes nothing";

  // The hook goes first, since it refers to `runs`. The pane is dropped before the window that
  // showed it, the host after it, and the loop then turns for work they left queued. The
  // environment comes back last, so the controller is reset while the temporary directory is still
  // in force.
  PluginController::shared().setRunHook({});
  editor->pane.reset();
  delete window.data();
  editor.reset();
  testwait::run(50);
  PluginController::resetForTesting();
  environment.restore();
}

}  // namespace
}  // namespace nv::plugininlinecommandwindowtest
