// SPDX-License-Identifier: GPL-3.0-or-later
// Find and replace in a real document window with the Find menu: Ctrl+F
// pressed on the X server opens the bar with its field focused, typing
// counts once, Return and Shift+Return step around, and a replacement typed
// and clicked changes the note.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/find/FindBar.h"
#include "App/find/FindCommands.h"
#include "App/find/FindModel.h"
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

// GoogleTest calls TearDown even when SetUp skips, so the cleanup has to cope with a table and a
// window that were never made. Both start out null, and the test body fills them.
class FindMenuWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    if (!testing::xdotool({QStringLiteral("version")})) GTEST_SKIP() << "needs xdotool";
  }
  // The table goes first, while the window still exists. The window's deletion may leave objects
  // waiting under deleteLater, and processEvents alone does not run those, so they are flushed by
  // name before the host is destroyed with the fixture.
  void TearDown() override {
    table.reset();
    delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  // No window is named, so the keys go to whichever one holds the X input focus. The test must
  // therefore have focused the frame before calling this or type().
  bool keys(const QString& combination) {
    return testing::xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40"), combination});
  }
  bool type(const QString& text) {
    // The double dash ends xdotool's options, so a text that starts with a dash is typed and not
    // read as a flag.
    return testing::xdotool(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("--"), text});
  }
  // A click on the X server at the middle of `widget`.
  bool click(QWidget* widget) {
    // The point is relative to the frame, matching the window passed to mousemove. mapTo needs the
    // frame to be an ancestor of the widget.
    const QPoint at = widget->mapTo(window->frame(), widget->rect().center());
    return testing::xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), frameID(),
                             QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                             QStringLiteral("1")});
  }
  QString frameID() const { return QString::number(window->frame()->winId()); }

  // The word cat stands four times: once in each of the first two sentences and twice in the line
  // after them. Being declared first, the host is destroyed last, after the table.
  nv::testing::EditorPaneHost host{
      QStringLiteral("# Pets\n\nThe cat sleeps.\nA dog barks at the cat.\nNo cat here? One cat.\nThe end.\n")};
  std::unique_ptr<platform::CommandTable> table;
  // A QPointer turns null if the window is deleted elsewhere, so the delete in TearDown cannot hit
  // it twice.
  QPointer<platform::SceneWindow> window;
};

TEST_F(FindMenuWindowTest, FindStepAndReplaceWithRealKeys) {
  table = std::make_unique<platform::CommandTable>();
  table->add(std::make_unique<FindCommands>());
  window = new platform::SceneWindow(QStringLiteral("document"), QSize(900, 560));
  window->setTitle(QStringLiteral("Note.md"));
  auto* pane = new MarkdownEditorPane(host.inputs(), {host.standard.get(), host.look.get()});
  window->setContentWidget(pane);
  window->makeKeyAndOrderFront();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window->frame()));
  // The coordinator can still be null at first, so it is tested before its flag is read, and the
  // text view is taken from it only after this wait.
  ASSERT_TRUE(testwait::until([&] { return pane->coordinator() && pane->coordinator()->didInitialFormatting; }));
  NativeTextView* view = pane->coordinator()->textView();
  // X focus comes first and Qt's activation is awaited next, because the key presses below follow
  // the X focus.
  ASSERT_TRUE(testing::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), frameID()}));
  ASSERT_TRUE(QTest::qWaitForWindowActive(window->frame()));
  view->setFocus();
  // Ctrl+F is pressed only once the editor has focus and the command table has no evaluation
  // outstanding.
  ASSERT_TRUE(testwait::until([&] { return view->hasFocus() && !table->needsEvaluation(); }));

  // Ctrl+F through the menu's shortcut: the bar shows with its query field focused.
  ASSERT_TRUE(keys(QStringLiteral("ctrl+f")));
  ASSERT_TRUE(testwait::until([&] { return pane->findBar()->isVisible(); }));
  QLineEdit* query = pane->findBar()->queryField();
  ASSERT_TRUE(testwait::until([&] { return query->hasFocus(); }));

  ASSERT_TRUE(type(QStringLiteral("cat")));
  // A count of 4 does not prove that the whole word was searched, since c and ca also occur four
  // times in this note. Hence the check that no search is due and the one on the query.
  ASSERT_TRUE(testwait::until([&] { return host.find.count() == 4 && !host.find.needsSearch(); }));
  EXPECT_EQ(host.find.query(), QStringLiteral("cat"));
  EXPECT_EQ(host.find.index(), 0);
  testshot::save(*window->frame(), QStringLiteral("find-typed.png"));

  ASSERT_TRUE(keys(QStringLiteral("Return")));
  ASSERT_TRUE(testwait::until([&] { return host.find.index() == 1; }));
  ASSERT_TRUE(keys(QStringLiteral("shift+Return")));
  ASSERT_TRUE(testwait::until([&] { return host.find.index() == 0; }));
  // The index counts from 0, so a step back from 0 wraps to 4 - 1 = 3.
  ASSERT_TRUE(keys(QStringLiteral("shift+Return")));
  ASSERT_TRUE(testwait::until([&] { return host.find.index() == 3; })) << "wrapped to the last";
  EXPECT_TRUE(query->hasFocus());

  // Ctrl+Alt+F shows the replace row; a replacement typed and Replace clicked.
  ASSERT_TRUE(keys(QStringLiteral("ctrl+alt+f")));
  QLineEdit* replacement = pane->findBar()->replacementField();
  ASSERT_TRUE(testwait::until([&] { return replacement->isVisible(); }));
  // Stepping had left the index at 3. Its return to 0 decides which cat the Replace button changes
  // below.
  EXPECT_EQ(host.find.index(), 0) << "opening searches again from the selection";
  ASSERT_TRUE(click(replacement));
  ASSERT_TRUE(testwait::until([&] { return replacement->hasFocus(); }));
  ASSERT_TRUE(type(QStringLiteral("fox")));
  // The model must hold the whole replacement before the click, or a part of the word could go
  // into the note.
  ASSERT_TRUE(testwait::until([&] { return host.find.replacement() == QStringLiteral("fox"); }));
  QPushButton* replaceButton = nullptr;
  for (QPushButton* button : pane->findBar()->findChildren<QPushButton*>()) {
    // The whole label is compared, so a longer one that merely begins with Replace does not match.
    if (button->text() == QStringLiteral("Replace")) replaceButton = button;
  }
  ASSERT_NE(replaceButton, nullptr);
  ASSERT_TRUE(click(replaceButton));
  // One of four matches is gone, and fox adds no new one.
  ASSERT_TRUE(testwait::until([&] { return host.find.count() == 3; }));
  // The current match, the first, is the one replaced.
  EXPECT_TRUE(host.find.proxy().text().value_or(QString()).contains(QStringLiteral("The fox sleeps.")));
  testshot::save(*window->frame(), QStringLiteral("find-replaced.png"));

  // Escape closes the bar and gives the editor the keyboard focus.
  ASSERT_TRUE(click(query));
  ASSERT_TRUE(keys(QStringLiteral("Escape")));
  ASSERT_TRUE(testwait::until([&] { return !pane->findBar()->isVisible() && view->hasFocus(); }));
  EXPECT_FALSE(host.find.isVisible());
}

}  // namespace
}  // namespace nv
