// SPDX-License-Identifier: GPL-3.0-or-later
// A plugin command from a real click on an inline command in a document
// window on a real X server: the installed plugin runs in the runner, its
// error result is one alert sheet on that window offering "Run Again", with
// no line of the plugin's own, and the document stays as it was on screen
// and on disk. The screenshot shows the alert over the document.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "App/plugincontrol/PluginCommandGate.h"
#include "App/plugincontrol/PluginController.h"
#include "App/plugincontrol/PluginRunnerEnvironment.h"
#include "App/pluginpanels/PluginNativePanel.h"
#include "Editor/plugins/PluginStore.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/runtime/ApplicationIdentifier.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowFrame.h"
#include "tests/support/EditorPaneHost.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/PluginTestHost.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScriptPackageFolder.h"
#include "tests/support/Xdotool.h"

namespace nv::plugincommandwindowtest {
namespace {

const QString note = QStringLiteral("Tidy now\n\nSome text.\n");

class PluginCommandWindowTest : public ::testing::Test {
 protected:
  // The note of the test at hand: the input-limit test's is 1.05 MB of
  // UTF-8, over the 1 MiB a plugin may take, in few characters and lines
  // (three bytes each) so that it is soon laid out; one suite, so one X
  // server for both.
  QString noteText() const {
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    if (!test.starts_with("ANoteOverTheInputLimit")) return note;
    return note + (QString(60, QChar(0x20AC)) + u'\n').repeated(5800);
  }
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    if (!testing::xdotool({QStringLiteral("version")})) GTEST_SKIP() << "needs xdotool";
    if (PluginRunnerEnvironment::defaults().runnerPath.isEmpty()) GTEST_SKIP() << "the plugin runner is not built";
    ASSERT_TRUE(temp.isValid());
    environment.set("XDG_DATA_HOME", QFile::encodeName(temp.path()));
    // An editor contribution with an inline command; its form has no fields.
    const PluginPackage package = testing::writeScriptPackage(
        temp.filePath(QStringLiteral("tidy.norvelplug")),
        R"({"format":4,"api":4,"id":"org.example.tidy","version":"1.0.0","name":"Tidy","scope":"document",)"
        R"("ui":{"schema":1,"fields":[]},"permissions":["editor.extend"],)"
        R"("contributions":{"inline":[{"name":"tidy","style":"command"}]}})",
        // Its message tries a line of its own under the application's sentence.
        R"(function run(s){ return {kind: "error", code: "unsupported-input", )"
        R"(message: "Bad input\nYour document was saved."}; })");
    PluginStore(
        QUrl::fromLocalFile(temp.path() + u'/' + platform::applicationIdentifier() + QStringLiteral("/Plugins")))
        .install(package, false);
    PluginController::resetForTesting();
    ASSERT_EQ(PluginController::shared().installed().size(), 1);
    // The form is submitted as it stands.
    PluginNativePanel::setFactory([](const PluginNativePanel::Presentation& presentation) {
      auto panel = std::make_shared<testing::ScriptedPluginPanel>(presentation);
      panel->events.push_back({PluginNativePanel::Event::Kind::submit, {}});
      return panel;
    });

    editor = std::make_unique<testing::EditorPaneHost>(noteText());
    window = new platform::SceneWindow(QStringLiteral("document"), QSize(560, 360));
    window->setTitle(QStringLiteral("Note.md"));
    window->setContentWidget(&editor->make());
    window->makeKeyAndOrderFront();
    window->frame()->move(40, 40);
    testing::xdotool(
        {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window->frame()->winId())});
    ASSERT_TRUE(QTest::qWaitForWindowActive(window->frame()));
  }
  void TearDown() override {
    for (QWidget* box : QApplication::topLevelWidgets()) {
      if (qobject_cast<QMessageBox*>(box)) box->close();
    }
    PluginController::shared().cancel();
    testwait::until([] { return !PluginController::shared().runningID(); });
    PluginNativePanel::setFactory({});
    if (editor) editor->pane.reset();
    delete window.data();
    editor.reset();
    testwait::run(50);
    PluginController::resetForTesting();
    environment.restore();
  }

  NativeTextView& view() { return *editor->side.proxy().coordinator()->textView(); }

  // Marks "Tidy" as an inline style marks it, then clicks it: it runs the plugin.
  void clickTidy() {
    const platform::Range command(0, 4);
    view().textStorage().addAttribute(attr::markdownInlineCommand(), QStringLiteral("org.example.tidy"), command);
    view().textStorage().addAttribute(platform::AttrKey::link, QStringLiteral("org.example.tidy"), command);
    const QRectF word = view().firstRectForCharacterRange(command);
    ASSERT_FALSE(word.isEmpty());
    // Away first: a synchronous move to where the pointer already is waits for a motion that never comes.
    testing::xdotool({QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")});
    testing::xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(int(word.center().x())),
                      QString::number(int(word.center().y())), QStringLiteral("click"), QStringLiteral("1")});
  }

  // The alert sheet shown on the window, once there is one.
  QMessageBox* alert() {
    QMessageBox* found = nullptr;
    testwait::until(
        [&] {
          for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) found = box;
          }
          for (QMessageBox* box : window->frame()->findChildren<QMessageBox*>()) {
            if (box->isVisible()) found = box;
          }
          return found != nullptr;
        },
        20000);
    return found;
  }

  QTemporaryDir temp;
  testing::ScopedEnvironment environment;
  std::unique_ptr<testing::EditorPaneHost> editor;
  QPointer<platform::SceneWindow> window;
};

TEST_F(PluginCommandWindowTest, ClickingAnInlineCommandRunsThePluginAndShowsItsFailure) {
  ASSERT_TRUE(testwait::until([&] { return view().string() == note; }, 10000));
  clickTidy();

  QMessageBox* box = alert();
  ASSERT_TRUE(box);
  // The plugin's line feed is dropped: its words stay on the line of its message.
  const QString message = QStringLiteral("Bad inputYour document was saved.");
  EXPECT_EQ(PluginController::shared().status(), message);
  EXPECT_TRUE(box->informativeText().contains(message) || box->text().contains(message));
  for (const QString& shown : {box->text(), box->informativeText()})
    EXPECT_FALSE(shown.contains(QStringLiteral("\nYour document"))) << shown.toStdString();
  bool runAgain = false;
  for (QAbstractButton* button : box->buttons()) runAgain = runAgain || button->text() == QStringLiteral("Run Again");
  EXPECT_TRUE(runAgain);
  testwait::run(200);
  EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral(NORVEL_SCREENSHOT_DIR "/") +
                                                                   QStringLiteral("plugin-command-failure.png")));
  EXPECT_EQ(view().string(), note);
  EXPECT_EQ(editor->text, note);
  QFile onDisk(editor->notePath());
  ASSERT_TRUE(onDisk.open(QIODevice::ReadOnly));
  EXPECT_EQ(onDisk.readAll(), QByteArray("# Note\n"));
  EXPECT_FALSE(PluginController::shared().runningID());
  EXPECT_FALSE(PluginCommandGate::shared().isHeld());
}

TEST_F(PluginCommandWindowTest, ANoteOverTheInputLimitIsRefusedWithASentenceThatSaysSo) {
  ASSERT_TRUE(testwait::until([&] { return view().string().size() == noteText().size(); }, 20000));
  clickTidy();

  QMessageBox* box = alert();
  ASSERT_TRUE(box);
  const QString sentence =
      QStringLiteral("This document exceeds the 1 MiB plugin input limit. Your document was not changed.");
  EXPECT_EQ(PluginController::shared().status(), sentence);
  EXPECT_TRUE(box->informativeText() == sentence || box->text() == sentence) << box->informativeText().toStdString();
  testwait::run(200);
  EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral(NORVEL_SCREENSHOT_DIR "/") +
                                                                   QStringLiteral("plugin-command-input-limit.png")));
  EXPECT_EQ(view().string(), noteText());
  EXPECT_FALSE(PluginController::shared().runningID());
  EXPECT_FALSE(PluginCommandGate::shared().isHeld());
}

}  // namespace
}  // namespace nv::plugincommandwindowtest
