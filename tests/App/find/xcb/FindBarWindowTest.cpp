// SPDX-License-Identifier: GPL-3.0-or-later
// The find bar over an editor in a real window, driven through the X server:
// Ctrl+F opens it with the focus in the query, typed keys search, Return and
// Shift+Return step, Escape closes it into the editor. And a bar menu opened
// by a real click shows its menu just above its button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <iostream>

#include "App/chrome/BarItem.h"
#include "App/chrome/EditorFocusKeys.h"
#include "App/editorwindow/BarMenu.h"
#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/find/FindBar.h"
#include "App/find/FindCommands.h"
#include "App/find/FindModel.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/window/CommandTable.h"
#include "Platform/window/FocusedValues.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowEnvironment.h"
#include "Platform/window/WindowFrame.h"
#include "tests/support/EditorPaneHost.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/Xdotool.h"

namespace nv {
namespace {

// Both tests need real X windows, focus and pointer, so they skip on other platforms such as
// offscreen.
bool findBarOnX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// Keys through the X server into the focused window; without xdotool
// straight into `target`.
void findBarKey(QWidget* target, const QString& xName, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
  // `xName` and `key` with `modifiers` must describe the same press, for example "ctrl+f" and
  // Qt::Key_F with Control, since either may be the one sent. xdotool ignores `target`: its key
  // goes to whatever holds the X focus.
  if (testing::xdotool({QStringLiteral("key"), xName})) return;
  std::cerr << "xdotool could not press a key; sending it through QTest\n";
  QTest::keyClick(target, key, modifiers);
}

// Types `keys` with 40 ms between them. The "--" ends xdotool's options, so text that starts with
// a dash is typed and not read as an option. As with findBarKey(), `target` matters only in the
// fallback.
void findBarType(QWidget* target, const QString& keys) {
  if (testing::xdotool(
          {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("--"), keys}))
    return;
  std::cerr << "xdotool could not type; sending the keys through QTest\n";
  QTest::keyClicks(target, keys);
}

// Keys sent through the X server come back later as events, so each step waits for its visible
// result before the next key is pressed. Pressing on without the wait could send a key to a widget
// that does not have the focus yet.
TEST(FindBarWindowTest, OpensSearchesStepsAndClosesFromTheKeyboard) {
  if (!findBarOnX()) GTEST_SKIP() << "needs an X server (xcb)";
  platform::CommandTable menus;
  menus.add(std::make_unique<FindCommands>());
  QString text;
  // Twelve lines with one "cat" each, which gives the counter its "of 12".
  for (int i = 0; i < 12; ++i) text += QStringLiteral("The cat number %1 sat here.\n").arg(i + 1);
  testing::EditorPaneHost host(text);
  QPointer<platform::SceneWindow> window = new platform::SceneWindow(QStringLiteral("document"), QSize(760, 480));
  auto* pane = new MarkdownEditorPane(host.inputs(), {host.standard.get(), host.look.get()});
  window->setContentWidget(pane);
  window->makeKeyAndOrderFront();
  window->frame()->move(40, 40);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window->frame()));
  // The pane creates its coordinator and formats the text after it is shown; textView() below is
  // reached through that coordinator, so it must exist first.
  ASSERT_TRUE(testwait::until([&] { return pane->coordinator() && pane->coordinator()->didInitialFormatting; }));
  // xdotool's keys follow the X focus, so the window must hold it before the first one. The key
  // window is then awaited, because Qt learns of the focus change through an event.
  if (!testing::xdotool(
          {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window->frame()->winId())}))
    window->frame()->activateWindow();
  ASSERT_TRUE(testwait::until([&] { return platform::WindowEnvironment::shared().keyWindow() == window; }));
  NativeTextView* editor = pane->coordinator()->textView();
  editor->setFocus();
  ASSERT_TRUE(testwait::until([&] { return editor->hasFocus(); }));

  findBarKey(editor, QStringLiteral("ctrl+f"), Qt::Key_F, Qt::ControlModifier);
  FindBar* bar = pane->findBar();
  ASSERT_TRUE(testwait::until([&] { return bar->isVisible() && bar->queryField()->hasFocus(); }));
  findBarType(bar->queryField(), QStringLiteral("cat"));
  ASSERT_TRUE(testwait::until([&] { return bar->counter()->text() == QStringLiteral("1 of 12"); }))
      << bar->counter()->text().toStdString();
  findBarKey(bar->queryField(), QStringLiteral("Return"), Qt::Key_Return);
  ASSERT_TRUE(testwait::until([&] { return bar->counter()->text() == QStringLiteral("2 of 12"); }));
  // Return left the counter at 2, so two steps back go to 1 and then wrap round to 12, the last
  // match.
  for (int i = 0; i < 2; ++i)
    findBarKey(bar->queryField(), QStringLiteral("shift+Return"), Qt::Key_Return, Qt::ShiftModifier);
  ASSERT_TRUE(testwait::until([&] { return bar->counter()->text() == QStringLiteral("12 of 12"); }))
      << bar->counter()->text().toStdString();
  EXPECT_TRUE(bar->queryField()->hasFocus());
  QTest::mouseClick(bar->replaceToggle(), Qt::LeftButton);
  ASSERT_TRUE(testwait::until([&] { return bar->replacementBox()->isVisible(); }));
  testshot::save(*window->frame(), QStringLiteral("find-bar-twelve-of-twelve.png"));

  findBarKey(bar->queryField(), QStringLiteral("Escape"), Qt::Key_Escape);
  ASSERT_TRUE(testwait::until([&] { return !bar->isVisible() && editor->hasFocus(); }));
  // Closing selects the current match, number 12, which is the last "cat" in the text. Nine lines
  // of 27 characters and two of 28 come before its line, so it starts at 299 + 4 = 303 and the
  // selection is (303, 3).
  const int last = text.lastIndexOf(QStringLiteral("cat"));
  EXPECT_EQ(editor->selectedRange(), platform::Range(last, 3));
  testshot::save(*window->frame(), QStringLiteral("find-bar-closed-on-match.png"));
  // The pane was built from the host's inputs, so the window goes before `host` leaves scope.
  delete window.data();
}

TEST(BarMenuWindowTest, AClickOpensTheMenuSixAboveTheButton) {
  if (!findBarOnX()) GTEST_SKIP() << "needs an X server (xcb)";
  QWidget window;
  window.setStyleSheet(QStringLiteral("background: white;"));
  window.resize(360, 320);
  window.move(80, 80);
  std::vector<int> chosen;
  // Each item records its own number: 0 for "Heading 1", 1 for "Body". The divider takes a place
  // in the menu but records nothing, so "Body" is action 2 of the popup and still reports 1.
  BarMenu menu(
      {QStringLiteral("Styles"), false, {}, {}},
      [&] {
        return std::vector<BarMenuEntry>{
            BarMenuEntry::localizedItem(QStringLiteral("Heading 1"), QStringLiteral("1"), Qt::ControlModifier, true,
                                        [&] { chosen.push_back(0); }),
            BarMenuEntry::divider(),
            BarMenuEntry::localizedItem(QStringLiteral("Body"), QString(), Qt::ControlModifier, false,
                                        [&] { chosen.push_back(1); })};
      },
      new QLabel(QStringLiteral("Aa")), nullptr, &window);
  menu.move(120, 240);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  testwait::run(50);

  QRect popupFrame;
  // The timer keeps firing while the menu is open, even if the click that opened it has not
  // returned. The popup is therefore measured, photographed and answered from the callback.
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!popup || !popup->isVisible()) return;
    // Stopped before the wait below, which runs the event loop; a timer still active would enter
    // this callback again.
    poll.stop();
    testwait::run(100);
    // Kept now, because choosing an item closes the popup and the position is checked only
    // afterwards.
    popupFrame = popup->geometry();
    // Covers popup and window together in global coordinates, which is what grabbing window 0, the
    // whole screen, expects.
    const QRect area = popupFrame.united(QRect(window.mapToGlobal(QPoint(0, 0)), window.size()));
    QPixmap shot = window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    QDir().mkpath(QStringLiteral(NORVEL_SCREENSHOT_DIR));
    shot.save(QStringLiteral(NORVEL_SCREENSHOT_DIR "/bar-menu-open-above.png"));
    // Choose "Body" with the pointer.
    const QPoint body = popup->actionGeometry(popup->actions().at(2)).center();
    QTest::mouseClick(popup, Qt::LeftButton, {}, body);
  });
  // Started before the click, so that it is already running when the menu appears.
  poll.start();
  const QPoint at = menu.menuButton()->mapToGlobal(menu.menuButton()->rect().center());
  // The pointer over the control lights its background up.
  if (testing::xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())})) {
    // Checked only if xdotool moved the real pointer. The opacity is awaited rather than read
    // once, as it need not have reached 0.7 when the hover begins.
    ASSERT_TRUE(testwait::until([&] { return menu.item()->isHovered(); }));
    ASSERT_TRUE(testwait::until([&] { return menu.item()->shownOpacity() == 0.7; }));
  }
  if (!testing::xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                         QStringLiteral("click"), QStringLiteral("1")}))
    QTest::mouseClick(menu.menuButton(), Qt::LeftButton);
  // A choice is recorded only by the click in the timer callback, so once this holds `popupFrame`
  // has been filled in.
  ASSERT_TRUE(testwait::until([&] { return !chosen.empty(); }));
  EXPECT_EQ(chosen, std::vector<int>{1});
  const QPoint anchor = menu.anchorBox().view()->mapToGlobal(QPoint(0, 0));
  // QRect::bottom() is the last row inside the rectangle, so one is added to get the edge. With
  // the anchor's top at 300, the popup's last row is 293 and its edge 294, six above.
  EXPECT_EQ(popupFrame.bottom() + 1, anchor.y() - 6);
  EXPECT_EQ(popupFrame.left(), anchor.x());
}

}  // namespace
}  // namespace nv
