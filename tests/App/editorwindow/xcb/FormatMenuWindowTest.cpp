// SPDX-License-Identifier: GPL-3.0-or-later
// The Format menu over a real editor pane in a document window on a real X
// server: text selected with real keys turns bold with Ctrl+B, and the
// Format menu opened with real clicks makes the next selection italic.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <iostream>

#include "App/editorwindow/FormatCommands.h"
#include "App/editorwindow/MarkdownEditorPane.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/window/CommandTable.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowFrame.h"
#include "tests/support/EditorPaneHost.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/Xdotool.h"

namespace nv {
namespace {

// Keys through the X server to the focused window.
bool formatMenuKeys(const QStringList& keys) {
  // Each key goes out in its own xdotool call, in list order. The first failure ends the loop, so
  // the keys before it have already been delivered when false comes back.
  for (const QString& key : keys) {
    if (!testing::xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40"), key})) return false;
    // Lets the event loop handle this key before the next is sent; the window lives in this
    // process, so nothing is handled while the loop stands still.
    testwait::run(40);
  }
  return true;
}

// A click at the point of `widget` through the X server.
bool formatMenuClick(QWidget& widget, QPoint at) {
  // xdotool moves the pointer in screen coordinates, so the widget's own point has to be mapped
  // first.
  const QPoint global = widget.mapToGlobal(at);
  // With --sync the click waits until the pointer has really moved; otherwise it could land at the
  // old position.
  return testing::xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
                           QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// The host is declared first and so outlives the window and the command table, which both use its
// settings store.
class FormatMenuWindowTest : public ::testing::Test {
 protected:
  // A skip here leaves out the test body but not TearDown, which therefore has to cope with a null
  // table and window.
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  }
  void TearDown() override {
    // The table goes before the window, and both go while the host still exists. Objects waiting
    // in deleteLater are then flushed, so none is left over for the next test.
    table.reset();
    delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  nv::testing::EditorPaneHost host{QStringLiteral("Hello world\n")};
  QPointer<platform::SceneWindow> window;
  std::unique_ptr<platform::CommandTable> table;
};

TEST_F(FormatMenuWindowTest, BoldByItsShortcutAndItalicFromTheMenuBar) {
  table = std::make_unique<platform::CommandTable>();
  // The commands and the pane below share host.standard. The locale is fixed to US English, so it
  // does not follow the machine's settings.
  table->add(std::make_unique<FormatCommands>(
      *host.standard, [] { return QDateTime::currentDateTime(); }, QLocale(QLocale::English, QLocale::UnitedStates)));
  window = new platform::SceneWindow(QStringLiteral("document"), QSize(760, 480));
  window->setTitle(QStringLiteral("Note.md"));
  window->setTabbingIdentifier(QStringLiteral("Norvel.document"));
  auto* pane = new MarkdownEditorPane(host.inputs(), {host.standard.get(), host.look.get()});
  window->setContentWidget(pane);
  window->makeKeyAndOrderFront();
  platform::WindowFrame* frame = window->frame();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  ASSERT_TRUE(pane->coordinator());
  NativeTextView* view = pane->coordinator()->textView();
  // Selecting and formatting start only after the first formatting pass, which could otherwise
  // still be at work on the text.
  ASSERT_TRUE(testwait::until([&] { return pane->coordinator()->didInitialFormatting; }));
  const QString frameID = QString::number(frame->winId());
  // This first xdotool call doubles as a probe: if it fails the test is skipped, while later
  // xdotool failures count as errors.
  if (!testing::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), frameID})) {
    GTEST_SKIP() << "xdotool cannot reach the X server";
  }
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  view->setFocus();
  // Focus alone is not enough: the table must also have finished evaluating its commands, or the
  // shortcut and menu could meet an outdated state.
  ASSERT_TRUE(testwait::until([&] { return view->hasFocus() && !table->needsEvaluation(); }));
  QMenuBar* bar = table->menuBar(frame);
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(testwait::until([&] { return bar->isVisible(); }));

  // "world" selected with real keys, then Ctrl+B.
  view->setSelectedRange(platform::Range(QStringLiteral("Hello world").size(), 0));
  ASSERT_TRUE(formatMenuKeys({QStringLiteral("ctrl+shift+Left")}));
  // The caret stood at 11, the end of "Hello world"; one word back selects 6 to 11, the five
  // letters of "world".
  ASSERT_TRUE(testwait::until([&] { return view->selectedRange().length == 5; })) << view->selectedRange().length;
  ASSERT_TRUE(formatMenuKeys({QStringLiteral("ctrl+b")}));
  ASSERT_TRUE(testwait::until([&] { return host.text == QStringLiteral("Hello **world**\n"); }))
      << host.text.toStdString();

  // "Hello" selected with real keys, then Format ▸ Italic with real clicks.
  view->setSelectedRange(platform::Range(0, 0));
  // Five steps from 0 select 0 to 5, "Hello". The new bold marks start at 6 and stay outside the
  // selection.
  ASSERT_TRUE(
      formatMenuKeys({QStringLiteral("shift+Right"), QStringLiteral("shift+Right"), QStringLiteral("shift+Right"),
                      QStringLiteral("shift+Right"), QStringLiteral("shift+Right")}));
  ASSERT_TRUE(testwait::until([&] { return view->selectedRange().length == 5; }));
  // The enum value serves as the index into the bar's actions, so the bar must list its menus in
  // enum order. An index out of range gives null, which the next assertion catches.
  QAction* formatTitle = bar->actions().value(int(platform::CommandMenu::format));
  ASSERT_TRUE(formatTitle && formatTitle->isVisible());
  ASSERT_TRUE(formatMenuClick(*bar, bar->actionGeometry(formatTitle).center()));
  QMenu* format = formatTitle->menu();
  ASSERT_TRUE(testwait::until([&] { return format->isVisible(); }));
  QAction* italic = nullptr;
  for (QAction* action : format->actions()) {
    if (action->text() == QLatin1String("Italic")) italic = action;
  }
  ASSERT_TRUE(italic && italic->isEnabled());
  testwait::run(150);
  ASSERT_TRUE(QDir().mkpath(QStringLiteral(NORVEL_SCREENSHOT_DIR)));
  // Grabs the whole screen, because the open menu is a window of its own and a picture of the
  // frame would lack it.
  EXPECT_TRUE(frame->screen()->grabWindow(0).save(QStringLiteral(NORVEL_SCREENSHOT_DIR "/format-menu-open.png")));
  ASSERT_TRUE(formatMenuClick(*format, format->actionGeometry(italic).center()));
  // The whole text is compared, which also proves that the earlier bold survived the second edit.
  ASSERT_TRUE(testwait::until([&] { return host.text == QStringLiteral("*Hello* **world**\n"); }))
      << host.text.toStdString();
  ASSERT_TRUE(testwait::until([&] { return !format->isVisible(); }));
  testshot::save(*frame, "format-menu-bold-italic.png");
}

}  // namespace
}  // namespace nv
