// SPDX-License-Identifier: GPL-3.0-or-later
// The find bar over a pane's find model: typing, stepping, replacing and
// closing from the keyboard, what is enabled, the focus, and the theme.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/FieldBackground.h"
#include "App/find/FindBar.h"
#include "App/look/ThemeStore.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/window/SceneWindow.h"
#include "tests/support/EditorPaneHost.h"

namespace nv::testing {
namespace {

// Checks the find bar in two settings. The fixture puts it in an editor pane in a window, sends Qt
// key and mouse events straight to its widgets, and compares the bar with the host's find model,
// the note's text and the editor's selection. The theme test builds a bar on its own, with a
// private defaults store, and counts repaints. Searches and focus changes finish through the event
// loop, so those are polled, while stepping is read at once. The note has one "cat" per line,
// numbered 0 to 11, so a replaced line can be told by its number.
QString twelveCats() {
  QString text;
  for (int i = 0; i < 12; ++i) text += QStringLiteral("cat %1\n").arg(i);
  return text;
}

class FindBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.listFolder());
    window = new platform::SceneWindow(QStringLiteral("document"), QSize(900, 600));
    pane = new MarkdownEditorPane(host.inputs(), {host.standard.get(), host.look.get()});
    window->setContentWidget(pane);
    window->makeKeyAndOrderFront();
    // `bar()` and `editor()` dereference what they get without a check, so no test may start
    // before the coordinator and its text view exist.
    ASSERT_TRUE(testwait::until([&] { return pane->coordinator() && pane->coordinator()->textView(); }));
    ASSERT_TRUE(testwait::until([&] { return !pane->isEvaluationScheduled(); }));
  }
  // Runs even when SetUp stopped at a failed assertion; the pointer is then still null and the
  // delete does nothing.
  void TearDown() override { delete window.data(); }

  FindBar& bar() const { return *pane->findBar(); }
  NativeTextView& editor() const { return *pane->coordinator()->textView(); }
  // The counter shows a placeholder while a search runs, so the text is polled until it matches
  // exactly, not read once.
  bool counterShows(const QString& text) const {
    return testwait::until([&] { return bar().counter()->isVisible() && bar().counter()->text() == text; });
  }

  EditorPaneHost host{twelveCats()};
  QPointer<platform::SceneWindow> window;
  MarkdownEditorPane* pane = nullptr;
};

TEST_F(FindBarTest, CountsStepsReplacesAndClosesFromTheKeyboard) {
  EXPECT_FALSE(bar().isVisible());
  host.find.show(false);
  ASSERT_TRUE(testwait::until([&] { return bar().isVisible() && bar().queryField()->hasFocus(); }));
  EXPECT_FALSE(bar().counter()->isVisible()) << "no counter for an empty query";
  EXPECT_EQ(bar().width(), 420);
  EXPECT_FALSE(bar().replacementBox()->isVisible());
  EXPECT_EQ(bar().replaceToggle()->toolTip(), QStringLiteral("Show Replace"));

  QTest::keyClicks(bar().queryField(), QStringLiteral("cat"));
  EXPECT_EQ(host.find.query(), QStringLiteral("cat"));
  // Read without turning the event loop: the keystrokes have already set the query, but the count
  // is not in yet.
  EXPECT_EQ(bar().counter()->text(), QStringLiteral("Searching…"));
  ASSERT_TRUE(counterShows(QStringLiteral("1 of 12")));
  QTest::keyClick(bar().queryField(), Qt::Key_Return);
  EXPECT_EQ(bar().counter()->text(), QStringLiteral("2 of 12"));
  // From 2 of 12 the first Shift+Return goes back to 1 and the second wraps to 12.
  QTest::keyClick(bar().queryField(), Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClick(bar().queryField(), Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(bar().counter()->text(), QStringLiteral("12 of 12")) << "backwards from the first wraps to the last";

  QTest::mouseClick(bar().replaceToggle(), Qt::LeftButton);
  ASSERT_TRUE(host.find.showsReplace());
  EXPECT_TRUE(bar().replacementBox()->isVisible());
  EXPECT_EQ(bar().replaceToggle()->toolTip(), QStringLiteral("Hide Replace"));
  EXPECT_TRUE(bar().queryField()->hasFocus()) << "the bar leaves the replacement field to the user";
  bar().replacementField()->setFocus();
  QTest::keyClicks(bar().replacementField(), QStringLiteral("dog"));
  // The current match is the twelfth, "cat 11" on the last line. Only that one is replaced, which
  // leaves eleven, and the counter moves from 12 of 12 to the new last match, 11 of 11.
  QTest::keyClick(bar().replacementField(), Qt::Key_Return);
  ASSERT_TRUE(counterShows(QStringLiteral("11 of 11")));
  // The edit may reach the host's text after the counter has changed, so it is awaited separately.
  EXPECT_TRUE(testwait::until([&] { return host.text.contains(QStringLiteral("dog 11")); })) << host.text.toStdString();
  EXPECT_EQ(host.text.count(QStringLiteral("cat")), 11);

  // Stepping forward from the last match wraps to the first. The event is delivered to the query
  // field directly, whichever field has the focus.
  QTest::keyClick(bar().queryField(), Qt::Key_Return);
  EXPECT_EQ(bar().counter()->text(), QStringLiteral("1 of 11"));
  // The first remaining "cat" starts the note, so this is location 0 with length 3. Closing the
  // bar must leave exactly this match selected in the editor.
  const platform::Range current(host.text.indexOf(QStringLiteral("cat")), 3);
  QTest::keyClick(bar().replacementField(), Qt::Key_Escape);
  ASSERT_TRUE(testwait::until([&] { return !bar().isVisible() && editor().hasFocus(); }));
  EXPECT_FALSE(host.find.isVisible());
  EXPECT_EQ(editor().selectedRange(), current);

  // "Find…" while open puts the focus back into the query field.
  host.find.show(false);
  ASSERT_TRUE(testwait::until([&] { return bar().isVisible() && bar().queryField()->hasFocus(); }));
  // Moves the focus away first; otherwise the query field would still have it and the second
  // show() would prove nothing.
  editor().setFocus();
  host.find.show(false);
  EXPECT_TRUE(testwait::until([&] { return bar().queryField()->hasFocus(); }));
}

TEST_F(FindBarTest, WithoutMatchesOnlyDoneAndTheToggleWork) {
  host.find.show(true);
  ASSERT_TRUE(testwait::until([&] { return bar().isVisible(); }));
  QTest::keyClicks(bar().queryField(), QStringLiteral("zebra"));
  ASSERT_TRUE(counterShows(QStringLiteral("No Results")));
  EXPECT_FALSE(bar().previousButton()->isEnabled());
  EXPECT_FALSE(bar().nextButton()->isEnabled());
  EXPECT_FALSE(bar().replaceButton()->isEnabled());
  EXPECT_FALSE(bar().replaceAllButton()->isEnabled());
  EXPECT_TRUE(bar().doneButton()->isEnabled());
  EXPECT_TRUE(bar().replaceToggle()->isEnabled());

  // Taken before closing, since with no current match the selection must come through unchanged.
  const platform::Range before = editor().selectedRange();
  QTest::mouseClick(bar().doneButton(), Qt::LeftButton);
  ASSERT_TRUE(testwait::until([&] { return !bar().isVisible() && editor().hasFocus(); }));
  EXPECT_EQ(editor().selectedRange(), before) << "nothing to select";
}

TEST(FindBarTheme, AChangedThemeRedrawsTheFieldsOnce) {
  // An in-memory store keeps the theme change below out of the standard defaults.
  auto suite = platform::UserDefaults::inMemory();
  CurrentTheme theme(suite.get());
  std::shared_ptr<MarkdownEditorProxy> proxy = std::make_shared<MarkdownEditorProxy>();
  FindModel model(*proxy, [] { return true; });
  // The replacement box has to be showing, or it would never paint and the wait for its first
  // paint would time out.
  model.setShowsReplace(true);
  QWidget window;
  // The bar is on the stack and has a parent, so it must be declared after `window`. It is then
  // destroyed first and leaves the parent's child list; in the other order the parent would delete
  // it as well.
  FindBar bar(model, &window, &theme);
  window.resize(460, 120);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto* query = static_cast<FieldBackground*>(bar.queryBox());
  auto* replacement = static_cast<FieldBackground*>(bar.replacementBox());
  ASSERT_TRUE(testwait::until([&] { return query->paintCount() > 0 && replacement->paintCount() > 0; }));
  // Lets paints still pending from the first showing finish, so they are not counted as part of
  // the theme's redraw.
  testwait::turn();
  const int queryPaints = query->paintCount();
  const int replacementPaints = replacement->paintCount();

  suite->set(QStringLiteral("sumi"), QStringLiteral("editorTheme"));
  ASSERT_TRUE(testwait::until([&] { return query->paintCount() > queryPaints; }));
  // The wait above ends at the first new paint. One more turn gives a surplus repaint the chance
  // to happen, so the exact +1 below means once and not merely at least once.
  testwait::turn();
  EXPECT_EQ(query->paintCount(), queryPaints + 1);
  EXPECT_EQ(replacement->paintCount(), replacementPaints + 1);
  const WindowStyle sumi(ThemeStore::shared().theme(QStringLiteral("sumi")));
  EXPECT_EQ(bar.style(), sumi);
  EXPECT_EQ(query->style(), sumi);
}

}  // namespace
}  // namespace nv::testing
