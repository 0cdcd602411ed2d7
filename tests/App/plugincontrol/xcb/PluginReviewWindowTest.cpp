// SPDX-License-Identifier: GPL-3.0-or-later
// A document-scope plugin without a form on a real X server: the review
// alert shows over the document with the change in its read-only box before
// anything changes; a real click on "Apply Changes" applies it, and one
// Ctrl+Z takes it back whole. The screenshot shows the alert.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "App/plugincontrol/PluginCommandGate.h"
#include "App/plugincontrol/PluginController.h"
#include "App/plugincontrol/PluginRunnerEnvironment.h"
#include "Editor/plugins/PluginStore.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/runtime/ApplicationIdentifier.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowFrame.h"
#include "tests/support/EditorPaneHost.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScriptPackageFolder.h"
#include "tests/support/Xdotool.h"

namespace nv::pluginreviewwindowtest {
namespace {

// Drives a plugin review from end to end on an X display: a script package is written and
// installed under a temporary data home, a window shows the note in an editor, and the shared
// plugin controller runs the plugin on it. The alert is then looked up among the live widgets, its
// button is pressed with a real mouse click, and the result is read back from both the text view
// and the editor's own text. The controller is shared by the whole process, so it is reset before
// the run and again once the run has ended.
const QString note = QStringLiteral("Shout this\n\nand this.\n");

class PluginReviewWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    if (!testing::xdotool({QStringLiteral("version")})) GTEST_SKIP() << "needs xdotool";
    if (PluginRunnerEnvironment::defaults().runnerPath.isEmpty()) GTEST_SKIP() << "the plugin runner is not built";
    ASSERT_TRUE(temp.isValid());
    environment.set("XDG_DATA_HOME", QFile::encodeName(temp.path()));
    // The script upper-cases offsets 0 to 10, end excluded, which is exactly "Shout this", the
    // first ten characters of the note. The rest of the note must come through unchanged.
    const PluginPackage package = testing::writeScriptPackage(
        temp.filePath(QStringLiteral("shout.norvelplug")),
        R"({"format":1,"api":1,"id":"org.example.shout","version":"1.0.0","name":"Shout","scope":"document"})",
        R"(function run(s){ return {kind: "edits", edits: [{start: 0, end: 10, text: s.text.slice(0, 10).toUpperCase()}]}; })");
    // The path is spelled out under the data home set above, so the plugin lands in the temporary
    // directory and not among the user's own plugins.
    plugin = PluginStore(QUrl::fromLocalFile(temp.path() + u'/' + platform::applicationIdentifier() +
                                             QStringLiteral("/Plugins")))
                 .install(package, false);
    PluginController::resetForTesting();

    editor = std::make_unique<testing::EditorPaneHost>(note);
    window = new platform::SceneWindow(QStringLiteral("document"), QSize(620, 460));
    window->setTitle(QStringLiteral("Note.md"));
    window->setContentWidget(&editor->make());
    window->makeKeyAndOrderFront();
    window->frame()->move(40, 40);
    testing::xdotool(
        {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window->frame()->winId())});
    ASSERT_TRUE(QTest::qWaitForWindowActive(window->frame()));
  }
  // Googletest calls this after a skip in SetUp too, when editor and window may still be null;
  // hence the check on editor, while deleting a null window does nothing.
  void TearDown() override {
    for (QWidget* box : QApplication::topLevelWidgets()) {
      if (qobject_cast<QMessageBox*>(box)) box->close();
    }
    PluginController::shared().cancel();
    // Lets the cancelled run finish while the view and the text it works on still exist; they are
    // destroyed right below.
    testwait::until([] { return !PluginController::shared().runningID(); });
    if (editor) editor->pane.reset();
    delete window.data();
    editor.reset();
    testwait::run(50);
    PluginController::resetForTesting();
    environment.restore();
  }

  NativeTextView& view() { return *editor->side.proxy().coordinator()->textView(); }

  // Runs the event loop until a message box is visible and returns it, or null after 20 seconds.
  // The alert may be a child of the window's frame or a window of its own, so both places are
  // searched.
  QMessageBox* visibleAlert() {
    QMessageBox* found = nullptr;
    testwait::until(
        [&] {
          for (QMessageBox* box : window->frame()->findChildren<QMessageBox*>()) {
            if (box->isVisible()) found = box;
          }
          for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) found = box;
          }
          return found != nullptr;
        },
        20000);
    return found;
  }
  static void click(QWidget* widget) {
    // Qt's global coordinates are passed on as X screen pixels; the two agree at a device pixel
    // ratio of 1.
    const QPoint center = widget->mapToGlobal(widget->rect().center());
    testing::xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(center.x()),
                      QString::number(center.y()), QStringLiteral("click"), QStringLiteral("1")});
  }

  QTemporaryDir temp;
  testing::ScopedEnvironment environment;
  std::optional<InstalledPlugin> plugin;
  std::unique_ptr<testing::EditorPaneHost> editor;
  // Becomes null by itself if the window is destroyed elsewhere, so TearDown cannot delete it
  // twice.
  QPointer<platform::SceneWindow> window;
};

TEST_F(PluginReviewWindowTest, TheReviewAlertShowsTheChangeAndOneUndoTakesTheApplyBack) {
  ASSERT_TRUE(testwait::until([&] { return view().string() == note; }, 10000));
  PluginController& controller = PluginController::shared();
  // The last argument reads the editor's text at the moment it is called, so the controller sees
  // the note as it is then and not a copy from the start.
  controller.run(*plugin, &editor->side.proxy(), [this] { return editor->text; });

  QMessageBox* box = visibleAlert();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text(), QStringLiteral("Review Plugin Changes"));
  EXPECT_EQ(box->informativeText(), QStringLiteral("Shout"));
  auto* preview = box->findChild<QPlainTextEdit*>();
  ASSERT_TRUE(preview);
  EXPECT_TRUE(preview->isVisible());
  EXPECT_TRUE(preview->isReadOnly());
  EXPECT_EQ(preview->size(), QSize(540, 300));
  EXPECT_EQ(preview->font().pointSizeF(), 12);
  // The header gives the replaced range with its end excluded. The removed line is marked with
  // U+2212, the minus sign, not with a hyphen, so the comparison fails if the two are mixed up.
  EXPECT_EQ(preview->toPlainText(), QStringLiteral("@@ 0..<10 @@\n\u2212 Shout this\n+ SHOUT THIS"));
  EXPECT_EQ(view().string(), note);
  // Gives the alert time to be painted before the whole screen is grabbed.
  testwait::run(300);
  EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral(NORVEL_SCREENSHOT_DIR "/") +
                                                                   QStringLiteral("plugin-review-alert.png")));

  QAbstractButton* apply = nullptr;
  for (QAbstractButton* button : box->buttons()) {
    if (button->text() == QStringLiteral("Apply Changes")) apply = button;
  }
  ASSERT_TRUE(apply);
  click(apply);
  const QString shouted = QStringLiteral("SHOUT THIS\n\nand this.\n");
  // The view and the editor's bound text are separate, so both must have taken the change.
  ASSERT_TRUE(testwait::until([&] { return view().string() == shouted && editor->text == shouted; }, 20000));
  ASSERT_TRUE(testwait::until([] { return !PluginController::shared().runningID(); }, 10000));
  EXPECT_EQ(controller.status(), QStringLiteral("Plugin changes applied."));
  EXPECT_FALSE(PluginCommandGate::shared().isHeld());

  // The click went to the alert, so the focus is put back on the document window; otherwise Ctrl+Z
  // might not reach the editor.
  testing::xdotool(
      {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window->frame()->winId())});
  testing::xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+z")});
  EXPECT_TRUE(testwait::until([&] { return view().string() == note && editor->text == note; }, 10000));
}

}  // namespace
}  // namespace nv::pluginreviewwindowtest
