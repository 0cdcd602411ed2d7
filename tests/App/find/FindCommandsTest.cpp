// SPDX-License-Identifier: GPL-3.0-or-later
// The Find submenu in real frames: a document window whose editor pane
// publishes its find model and a workspace window that publishes a folder
// search; titles, order, shortcuts, enabling from the key window, and what
// the items do.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <memory>
#include <string>

#include "App/chrome/EditorFocusKeys.h"
#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/find/FindCommands.h"
#include "App/find/FindModel.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/window/CommandTable.h"
#include "Platform/window/FocusedValues.h"
#include "tests/support/EditorPaneHost.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/SceneWindows.h"

namespace nv {
namespace {

// What a workspace window's folder search offers the menu.
class FolderSearchStandIn : public QObject {
 public:
  // Only counts the call, so a test can tell from the number whether the menu item reached this
  // object.
  void requestFocus() { ++focusRequest; }
  int focusRequest = 0;
};

// The static inside the function gives one shared key, so the value the workspace publishes is
// looked up under the same key by the command's callback.
const platform::FocusedValueKey<FolderSearchStandIn*>& standInFolderSearchKey() {
  static const platform::FocusedValueKey<FolderSearchStandIn*> key(QStringLiteral("folderSearch"));
  return key;
}

QString findCommandsNote() {
  QString text;
  for (int i = 1; i <= 200; ++i) text += QStringLiteral("Line %1 of the note.\n").arg(i);
  return text;
}

class FindCommandsTest : public nv::testing::SceneWindowTest {
 protected:
  void SetUp() override {
    table = std::make_unique<platform::CommandTable>();
    table->add(std::make_unique<FindCommands>([]() -> std::function<void()> {
      FolderSearchStandIn* search =
          platform::FocusedValues::current().value(standInFolderSearchKey()).value_or(nullptr);
      // An empty function stands for "no folder search in the key window", and the tests expect
      // the menu item to be disabled then. `value_or` treats a missing value and a null one alike.
      if (!search) return {};
      // The returned action may be kept and run later, so it holds a QPointer, which turns null if
      // the object is destroyed in between.
      return [search = QPointer(search)] {
        if (search) search->requestFocus();
      };
    }));

    document = make(QStringLiteral("Note.md"), QStringLiteral("Norvel.document"));
    pane = new MarkdownEditorPane(host.inputs(), {host.standard.get(), host.look.get()});
    document->setContentWidget(pane);
    workspace = make(QStringLiteral("ws"));
    // Only this window publishes a folder search, and only the document window holds a pane with a
    // find model. Which items are enabled therefore shows which window the table looked at.
    workspace->focusedValues().set(standInFolderSearchKey(), &folderSearch);
  }
  void TearDown() override {
    table.reset();
    SceneWindowTest::TearDown();
  }
  bool activateDocument() {
    if (!activate(*document)) return false;
    // An active window is not enough. The pane must have formatted its text, the table must have
    // no evaluation pending, and the published model must be the host's own, or the menu could
    // still reflect an earlier state.
    return testwait::until([&] {
      return pane->coordinator() && pane->coordinator()->didInitialFormatting && !table->needsEvaluation() &&
             platform::FocusedValues::current().value(findModelKey()) == &host.find;
    });
  }
  bool settled() const {
    return testwait::until([this] { return !table->needsEvaluation(); });
  }
  // The frame's Edit menu's "Find" submenu.
  QMenu* findMenu(const platform::SceneWindow* window) const {
    // Menu bars belong to frames, so the same submenu is looked up separately for each window. A
    // missing bar or submenu gives null, which `items` turns into an empty list.
    QMenuBar* bar = table->menuBar(window->frame());
    if (!bar) return nullptr;
    for (QAction* menu : bar->actions()) {
      if (menu->text() != QStringLiteral("Edit")) continue;
      for (QAction* submenu : menu->menu()->actions()) {
        if (submenu->menu() && submenu->text() == QStringLiteral("Find")) return submenu->menu();
      }
    }
    return nullptr;
  }
  // Its items, separators left out.
  QList<QAction*> items(const platform::SceneWindow* window) const {
    QList<QAction*> found;
    if (QMenu* menu = findMenu(window)) {
      for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) found.append(action);
      }
    }
    return found;
  }
  // "1" for an enabled item, "0" for a disabled one, in menu order.
  std::string enabled(const platform::SceneWindow* window) const {
    std::string states;
    // For example "1111110" means that the first six items are enabled and the seventh, Find in
    // Folder, is not.
    for (const QAction* action : items(window)) states += action->isEnabled() ? '1' : '0';
    return states;
  }

  nv::testing::EditorPaneHost host{findCommandsNote()};
  std::unique_ptr<platform::CommandTable> table;
  platform::SceneWindow* document = nullptr;
  platform::SceneWindow* workspace = nullptr;
  MarkdownEditorPane* pane = nullptr;
  FolderSearchStandIn folderSearch;
};

TEST_F(FindCommandsTest, ItemsTitlesShortcutsAndEnablingFollowTheKeyWindow) {
  ASSERT_TRUE(activateDocument());
  struct Expected {
    const char16_t* title;
    QKeySequence keys;
  };
  const Expected expected[] = {
      {u"Find\u2026", QKeySequence(Qt::CTRL | Qt::Key_F)},
      {u"Find and Replace\u2026", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F)},
      {u"Find Next", QKeySequence(Qt::CTRL | Qt::Key_G)},
      {u"Find Previous", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G)},
      {u"Use Selection for Find", QKeySequence(Qt::CTRL | Qt::Key_E)},
      {u"Jump to Selection", QKeySequence(Qt::CTRL | Qt::Key_J)},
      {u"Find in Folder\u2026", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)},
  };
  const QList<QAction*> actions = items(document);
  // Must be fatal: the loop below indexes both arrays by the same position.
  ASSERT_EQ(actions.size(), std::size(expected));
  for (qsizetype i = 0; i < actions.size(); ++i) {
    // Adds the item's position to any failure message from this round of the loop.
    SCOPED_TRACE(i);
    EXPECT_EQ(actions[i]->text(), QString::fromUtf16(expected[i].title));
    EXPECT_EQ(actions[i]->shortcut(), expected[i].keys);
  }
  const QList<QAction*> withSeparator = findMenu(document)->actions();
  // Seven items and one separator make eight; the separator has index 6, so Find in Folder follows
  // at 7.
  ASSERT_EQ(withSeparator.size(), 8);
  EXPECT_TRUE(withSeparator[6]->isSeparator()) << "before Find in Folder";

  // The six items that need a find model are on and the folder item is off. The workspace window
  // shows the exact reverse.
  EXPECT_EQ(enabled(document), "1111110");
  ASSERT_TRUE(activate(*workspace));
  ASSERT_TRUE(settled());
  EXPECT_EQ(enabled(workspace), "0000001");

  // The pane inactive publishes no model.
  ASSERT_TRUE(activateDocument());
  MarkdownEditorPane::Inputs inactive = host.inputs();
  // The document window stays the key window and only the pane's input changes, so this isolates
  // the pane's own withdrawal of its model.
  inactive.isActive = false;
  pane->setInputs(inactive);
  ASSERT_TRUE(testwait::until([&] { return !platform::FocusedValues::current().value(findModelKey()); }));
  ASSERT_TRUE(settled());
  // With the model gone nothing is left to act on, as this window has no folder search either.
  EXPECT_EQ(enabled(document), "0000000");
}

TEST_F(FindCommandsTest, ShortcutsActOnTheKeyWindowsModelsAndJumpCentresTheSelection) {
  ASSERT_TRUE(activateDocument());
  NativeTextView* view = pane->coordinator()->textView();
  view->setFocus();

  // The key goes to the frame and not to the editor or the bar, so it is the menu's shortcut that
  // is exercised.
  QTest::keyClick(document->frame(), Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(testwait::until([&] { return host.find.isVisible(); }));
  EXPECT_EQ(host.find.focusRequest(), 1);
  EXPECT_FALSE(host.find.showsReplace());
  QTest::keyClick(document->frame(), Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_TRUE(host.find.showsReplace());
  // Each of the two commands asks for the focus once, so the second one counts up even though the
  // bar is already open.
  EXPECT_EQ(host.find.focusRequest(), 2);

  // Disabled in a document window.
  QTest::keyClick(document->frame(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  // Gives a late effect one turn to arrive before the count is checked; a wait for "nothing" has
  // no condition to poll.
  testwait::turn();
  EXPECT_EQ(folderSearch.focusRequest, 0);

  // The editor's selection becomes the query; stepping moves through it.
  host.find.endFind(false, true);
  ASSERT_TRUE(testwait::until([&] { return view->hasFocus(); }));
  const int line150 = host.text.indexOf(QStringLiteral("Line 150 "));
  view->setSelectedRange(platform::Range(line150, 8));
  QTest::keyClick(document->frame(), Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(host.find.query(), QStringLiteral("Line 150"));
  EXPECT_EQ(host.find.count(), 1);
  // Index 2 is Find Next in the order checked by the test above. With a single match the step
  // lands on that match again, so the index is 0.
  items(document)[2]->trigger();
  EXPECT_EQ(host.find.index(), 0);

  // Jump to Selection: the editor's view, scrolled to line 150 by the find,
  // scrolls back to its selection far above.
  host.find.endFind(false, true);
  ASSERT_TRUE(testwait::until([&] { return view->hasFocus(); }));
  // An empty range is just a caret, here about 130 lines above the text on show.
  view->setSelectedRange(platform::Range(host.text.indexOf(QStringLiteral("Line 20 ")), 0));
  const QRectF shown = view->visibleRect();
  QTest::keyClick(document->frame(), Qt::Key_J, Qt::ControlModifier);
  // The top must move up by more than one whole visible height, so a small adjustment of the
  // scroll position does not pass for a jump.
  ASSERT_TRUE(testwait::until([&] { return view->visibleRect().top() < shown.top() - shown.height(); }));

  // In the workspace window "Find in Folder…" asks its folder search for focus.
  ASSERT_TRUE(activate(*workspace));
  ASSERT_TRUE(settled());
  QTest::keyClick(workspace->frame(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  // The count was still 0 after the same shortcut in the document window, so this one call comes
  // from the workspace window.
  EXPECT_EQ(folderSearch.focusRequest, 1);
  // The model's count is remembered because earlier steps already raised it; only a change from
  // here on would show that Ctrl+F reached the document's model from the wrong window.
  const int before = host.find.focusRequest();
  QTest::keyClick(workspace->frame(), Qt::Key_F, Qt::ControlModifier);
  testwait::turn();
  EXPECT_EQ(host.find.focusRequest(), before) << "no find model in the workspace window";
}

}  // namespace
}  // namespace nv
