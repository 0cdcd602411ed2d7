// SPDX-License-Identifier: GPL-3.0-or-later
// The editor toolbar in a real document window, driven through the X
// server: "Customize Toolbar…" adds Bold and Heading, the Bold toggle shows
// and removes bold at the caret, the Heading menu sets a level, and the
// word-count badge opens and closes its details.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <iostream>

#include "App/chrome/ToolbarSymbols.h"
#include "App/editorwindow/EditorPresentation.h"
#include "App/editorwindow/EditorToolbar.h"
#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/editorwindow/ToolbarCustomizer.h"
#include "App/editorwindow/WordCountBadge.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowEnvironment.h"
#include "Platform/window/WindowFrame.h"
#include "tests/support/EditorPaneHost.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/Xdotool.h"

namespace nv {
namespace {

// A left click at `point` of `widget` on the X server, else through QTest.
void clickOnScreen(QWidget* widget, QPoint point) {
  const QPoint global = widget->mapToGlobal(point);
  if (testing::xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                        QStringLiteral("click"), QStringLiteral("1")}))
    return;
  std::cerr << "xdotool could not click; sending the click through QTest\n";
  QTest::mouseClick(widget, Qt::LeftButton, {}, point);
}
void clickOnScreen(QWidget* widget) { clickOnScreen(widget, widget->rect().center()); }

class EditorToolbarWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    ASSERT_TRUE(host.listFolder());
    toolbarsymbols::install();
  }
  void TearDown() override {
    delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  QWidget* toolbarButton(const QString& identifier) const {
    QAction* action = window->toolbarAction(identifier);
    return action ? window->toolBar()->widgetForAction(action) : nullptr;
  }

  nv::testing::EditorPaneHost host{QStringLiteral("**Bold** words here\n")};
  QPointer<platform::SceneWindow> window;
};

TEST_F(EditorToolbarWindowTest, CustomizedItemsFormatAndTheBadgeShowsDetails) {
  window = new platform::SceneWindow(QStringLiteral("document"), QSize(900, 560));
  window->setTitle(QStringLiteral("Note.md"));
  auto* pane = new MarkdownEditorPane(host.inputs(), {host.standard.get(), host.look.get()});
  window->setContentWidget(pane);
  window->makeKeyAndOrderFront();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window->frame()));
  ASSERT_TRUE(testwait::until([&] { return pane->coordinator() && pane->coordinator()->didInitialFormatting; }));
  const QString frameID = QString::number(window->frame()->winId());
  testing::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), frameID});
  ASSERT_TRUE(testwait::until([&] { return platform::WindowEnvironment::shared().keyWindow() == window; }));
  EXPECT_EQ(toolbarButton(QStringLiteral("format.bold")), nullptr) << "hidden until customised";

  // Customize: Bold and Heading, checked with the space key, then Done.
  ASSERT_TRUE(ToolbarCustomizer::showForKeyWindow());
  auto* customizer = dynamic_cast<ToolbarCustomizer*>(window->findChild<QWidget*>(QStringLiteral("toolbarCustomizer")));
  ASSERT_NE(customizer, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(customizer));
  for (const QString& title : {QStringLiteral("Bold"), QStringLiteral("Heading")}) {
    QListWidgetItem* row = customizer->list()->findItems(title, Qt::MatchExactly).value(0);
    ASSERT_NE(row, nullptr);
    customizer->list()->setCurrentItem(row);
    customizer->list()->setFocus();
    clickOnScreen(customizer->list()->viewport(), customizer->list()->visualItemRect(row).center());
    QTest::keyClick(customizer->list(), Qt::Key_Space);
    ASSERT_TRUE(testwait::until([&] {
      const QListWidgetItem* shown = customizer->list()->findItems(title, Qt::MatchExactly).value(0);
      return shown && shown->checkState() == Qt::Checked;
    }));
    testwait::run(50);
  }
  testwait::run(100);
  testshot::save(*customizer, QStringLiteral("editor-toolbar-customizer.png"));
  clickOnScreen(customizer->doneButton());
  ASSERT_TRUE(testwait::until([&] { return !customizer->isVisible(); }));
  ASSERT_TRUE(testwait::until([&] { return toolbarButton(QStringLiteral("format.bold")) != nullptr; }));

  // The caret in bold text shows Bold on; a click removes the bold.
  testing::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), frameID});
  ASSERT_TRUE(testwait::until([&] { return platform::WindowEnvironment::shared().keyWindow() == window; }));
  NativeTextView* view = pane->coordinator()->textView();
  view->setFocus();
  view->setSelectedRange(platform::Range(3, 0));
  QAction* bold = window->toolbarAction(QStringLiteral("format.bold"));
  ASSERT_TRUE(testwait::until([&] { return bold->isChecked() && view->hasFocus(); }));
  testwait::run(100);
  testshot::save(*window->frame(), QStringLiteral("editor-toolbar-customized.png"));
  clickOnScreen(toolbarButton(QStringLiteral("format.bold")));
  ASSERT_TRUE(testwait::until([&] { return host.text.startsWith(QStringLiteral("Bold words")); }))
      << host.text.toStdString();
  EXPECT_TRUE(testwait::until([&] { return !bold->isChecked(); }));

  // Heading 2 from the Heading menu, then the menu marks it.
  auto* heading = qobject_cast<QToolButton*>(toolbarButton(QStringLiteral("format.heading")));
  ASSERT_NE(heading, nullptr);
  QMenu* menu = heading->menu();
  QAction* level2 = pane->editorToolbar()->headingRows().value(2);
  // The menu runs its own loop: the row is clicked from a timer once it shows.
  QTimer chooser;
  chooser.setInterval(50);
  QObject::connect(&chooser, &QTimer::timeout, [&] {
    if (!menu->isVisible()) return;
    chooser.stop();
    clickOnScreen(menu, menu->actionGeometry(level2).center());
  });
  chooser.start();
  clickOnScreen(heading);
  ASSERT_TRUE(testwait::until([&] { return host.text.startsWith(QStringLiteral("## Bold words")); }))
      << host.text.toStdString();
  EXPECT_TRUE(testwait::until([&] { return level2->isChecked(); }));

  // The badge: a click opens the details below or above it, another closes them.
  // The formatting may leave a word selected, which the badge would count alone.
  view->setSelectedRange(platform::Range(0, 0));
  WordCountBadge* badge = pane->wordCountBadge();
  ASSERT_TRUE(testwait::until([&] { return badge->isVisible() && badge->text() == QStringLiteral("3 words"); }))
      << badge->text().toStdString();
  clickOnScreen(badge);
  ASSERT_TRUE(testwait::until([&] { return badge->detailsPopup() && badge->detailsPopup()->isVisible(); }));
  EXPECT_TRUE(pane->presentation().showsWordCountDetails());
  testwait::run(150);
  testshot::save(*window->frame(), QStringLiteral("editor-toolbar-badge-details.png"));
  testshot::save(*badge->detailsPopup(), QStringLiteral("editor-toolbar-badge-popup.png"));
  clickOnScreen(badge);
  ASSERT_TRUE(testwait::until([&] { return !badge->detailsPopup(); }));
  EXPECT_FALSE(pane->presentation().showsWordCountDetails());
}

}  // namespace
}  // namespace nv
