// SPDX-License-Identifier: GPL-3.0-or-later
// Installing a plugin on a real X server through the real open panel and
// alert: the panel opens on the key window with its title and message, the
// package folder typed into it and Return lead to "Install Plugin?" on the
// same window, and a click on "Install" installs it. Screenshots show the
// panel and the confirmation.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "App/plugincontrol/PluginController.h"
#include "Platform/window/Dialogs.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowEnvironment.h"
#include "Platform/window/WindowFrame.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/Xdotool.h"

namespace nv::plugininstallwindowtest {
namespace {

// Drives one installation from panel to stored package with synthetic X input, so each step
// depends on which window holds the focus. SetUp points XDG_DATA_HOME into a temporary directory
// before it resets the controller, then waits until a document window is both active and key. The
// test polls the event loop between steps, because what xdotool sends reaches the widgets only as
// later X events. TearDown closes leftover dialogs before it deletes their window, and resets the
// controller before the environment is restored.
class PluginInstallWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    if (!testing::xdotool({QStringLiteral("version")})) GTEST_SKIP() << "needs xdotool";
    ASSERT_TRUE(temp.isValid());
    // The data directory is a subfolder, so the installed copy stays apart from the source package
    // that packageFolder() writes beside it.
    environment.set("XDG_DATA_HOME", QFile::encodeName(temp.filePath(QStringLiteral("data"))));
    PluginController::resetForTesting();
    window = new platform::SceneWindow(QStringLiteral("document"), QSize(640, 480));
    window->setContentWidget(new QLabel(QStringLiteral("Note")));
    window->makeKeyAndOrderFront();
    window->frame()->move(QPoint(40, 40));
    testing::xdotool(
        {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window->frame()->winId())});
    ASSERT_TRUE(QTest::qWaitForWindowActive(window->frame()));
    // The panel and the alerts go on the key window: without one they would be application-modal.
    ASSERT_TRUE(testwait::until([&] { return platform::WindowEnvironment::shared().keyWindow() == window; }));
  }
  void TearDown() override {
    // A test that stopped at a failed assertion can leave the panel or the alert open. GoogleTest
    // calls TearDown after a skip too, when there is nothing to close and the window pointer is
    // still null.
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (qobject_cast<QMessageBox*>(top) || qobject_cast<QFileDialog*>(top)) top->close();
    }
    delete window.data();
    // Objects given to deleteLater() go now, while the controller and the environment are still
    // those of this test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    testwait::run(50);
    PluginController::resetForTesting();
    environment.restore();
  }

  // Writes the smallest package the test needs, a manifest and a command that does nothing, and
  // returns its absolute path, which is later typed into the panel as it stands.
  QString packageFolder() const {
    const QString folder = temp.filePath(QStringLiteral("Sample.norvelplug"));
    QDir().mkpath(folder);
    QFile manifest(folder + QStringLiteral("/manifest.json"));
    manifest.open(QIODevice::WriteOnly);
    manifest.write(R"({"format":1,"api":1,"id":"org.example.sample","version":"1.0.0","name":"Sample",)"
                   R"("scope":"selection"})");
    manifest.close();
    QFile command(folder + QStringLiteral("/command.js"));
    command.open(QIODevice::WriteOnly);
    command.write("function run(s){ return {kind: \"noop\"}; }\n");
    command.close();
    return folder;
  }

  // Looks once and returns null when no alert is visible, so callers poll it.
  static QMessageBox* shownAlert() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) return box;
    }
    return nullptr;
  }

  QTemporaryDir temp;
  testing::ScopedEnvironment environment;
  QPointer<platform::SceneWindow> window;
};

TEST_F(PluginInstallWindowTest, TheTypedPackageFolderIsConfirmedAndInstalled) {
  const QString folder = packageFolder();
  PluginController& controller = PluginController::shared();
  controller.installPlugin();

  // The pointer is fetched anew on each poll. A focus widget is part of the condition because the
  // typed path goes to whatever has the focus.
  QFileDialog* panel = nullptr;
  ASSERT_TRUE(testwait::until([&] {
    const QList<QWidget*> panels = platform::Dialogs::shared().openPanels();
    panel = panels.isEmpty() ? nullptr : qobject_cast<QFileDialog*>(panels.first());
    return panel && panel->isVisible() && QApplication::focusWidget();
  }));
  EXPECT_EQ(panel->windowTitle(), QStringLiteral("Install Plugin…"));
  EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
  EXPECT_EQ(panel->parentWidget(), window->window());
  auto* message = panel->findChild<QLabel*>(QStringLiteral("openPanelMessage"));
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->text(), QStringLiteral("Choose a valid .norvelplug folder."));
  testshot::save(*panel, QStringLiteral("plugin-install-panel.png"));

  // The "--" ends xdotool's options, so the path is taken as text to type.
  testing::xdotool(
      {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), QStringLiteral("--"), folder});
  // "fileNameEdit" is the object name of the line edit in Qt's own file dialog, so this relies on
  // the dialog not being a native one.
  auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name, nullptr);
  // The keys arrive one by one. Return sent before the last of them would accept a shortened path.
  ASSERT_TRUE(testwait::until([&] { return name->text() == folder; }, 10000)) << name->text().toStdString();
  // The completion list fills from a thread: whether it is up when Return
  // comes, and what it would take, depends on the machine's load.
  if (QCompleter* completer = name->completer(); completer && completer->popup()) completer->popup()->hide();
  testing::xdotool({QStringLiteral("key"), QStringLiteral("Return")});
  QMessageBox* alert = nullptr;
  ASSERT_TRUE(testwait::until([&] { return (alert = shownAlert()) != nullptr; }, 10000));
  EXPECT_EQ(alert->text(), QStringLiteral("Install Plugin?"));
  // The text is built from the manifest: name "Sample", version "1.0.0", then the id on the next
  // line. Only the start is compared, so more text may follow.
  EXPECT_TRUE(alert->informativeText().startsWith(QStringLiteral("Sample · 1.0.0\norg.example.sample")));
  EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
  testshot::save(*alert, QStringLiteral("plugin-install-confirmation.png"));

  QAbstractButton* install = nullptr;
  for (QAbstractButton* button : alert->buttons()) {
    if (button->text() == QStringLiteral("Install")) install = button;
  }
  ASSERT_NE(install, nullptr);
  // xdotool moves the pointer in screen coordinates, so the button's centre is mapped out of the
  // alert first.
  const QPoint centre = install->mapToGlobal(install->rect().center());
  testing::xdotool({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
                    QStringLiteral("click"), QStringLiteral("1")});
  // The click returns before the installation is done; the status text is the sign that the
  // installed list can be read.
  ASSERT_TRUE(testwait::until([&] { return controller.status() == QStringLiteral("Plugin installed."); }, 10000));
  ASSERT_EQ(controller.installed().size(), 1);
  EXPECT_EQ(controller.installed().first().manifest.id(), QStringLiteral("org.example.sample"));
}

}  // namespace
}  // namespace nv::plugininstallwindowtest
