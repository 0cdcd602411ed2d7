// SPDX-License-Identifier: GPL-3.0-or-later
// The editor toolbar: its items and their send rule over a recording
// editor, and in document windows its shared, kept arrangement and the
// section keeper's repair.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QToolBar>
#include <QWidgetAction>

#include "App/editorwindow/EditorToolbar.h"
#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/editorwindow/ToolbarCustomizer.h"
#include "App/editorwindow/ToolbarSectionKeeper.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/ToolbarLayout.h"
#include "Platform/window/WindowFrame.h"
#include "tests/App/editorwindow/FormatMenuFixture.h"
#include "tests/support/EditorPaneHost.h"

namespace nv {
namespace {

using Command = MarkdownFormatCommand;
using platform::ToolbarLayout;

// The toolbar is driven directly, without the pane that would normally feed it: the test sets the
// format state, the editable flag and the active state itself and reads what the editor's recorder
// received.
class EditorToolbarSendTest : public nv::testing::FormatMenuTest {
 protected:
  // The store belongs to the base fixture, so it exists before the toolbar and outlives it.
  EditorToolbar toolbar{*defaults};
  bool editable = true;
};

TEST_F(EditorToolbarSendTest, ItemsSendTheirCommandsAndShowOnlyTheReportedState) {
  makeTable();
  const Editor editor = documentWindow();
  ASSERT_TRUE(focusEditor(editor));
  toolbar.setModel(&formatState);
  // The toolbar is given a question to ask, not a value, so changing the flag later takes effect
  // without another update.
  toolbar.setCanEdit([this] { return editable; });
  toolbar.update(true, true, false);

  const struct {
    const char* id;
    Command sends;
  } rows[] = {
      {"format.bold", Command::bold()},
      {"format.italic", Command::italic()},
      {"format.strikethrough", Command::strikethrough()},
      {"format.highlight", Command::highlight()},
      {"format.inlineCode", Command::inlineCode()},
      {"format.link", Command::link(QString())},
      {"format.bulletList", Command::bulletList()},
      {"format.orderedList", Command::orderedList()},
      {"format.todo", Command::todo()},
      {"format.quote", Command::blockquote()},
      {"format.codeBlock", Command::codeBlock()},
      {"format.table", Command::table()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    // Cleared for each row, so a size of 1 means that this click sent exactly one command.
    editor.recorder->received.clear();
    QAction* action = toolbar.formatAction(QString::fromLatin1(row.id));
    ASSERT_NE(action, nullptr);
    action->trigger();
    ASSERT_EQ(editor.recorder->received.size(), 1);
    EXPECT_TRUE(editor.recorder->received.first() == row.sends);
    // Qt flips a checkable action by itself when it is triggered. The recorder only notes the
    // command and reports no new state, so the toolbar has to put the action back to what was last
    // reported.
    EXPECT_FALSE(action->isChecked()) << "a click does not flip the shown state";
  }

  // In bold text the toggle shows on and sends bold again.
  MarkdownFormatState bold;
  bold.isBold = true;
  // One state serves both the toggle check and the heading menu check below.
  bold.headingLevel = 2;
  formatState.setState(bold);
  QAction* boldToggle = toolbar.formatAction(QStringLiteral("format.bold"));
  EXPECT_TRUE(boldToggle->isChecked());
  editor.recorder->received.clear();
  boldToggle->trigger();
  // The click would have switched the toggle off, but the model still reports bold, so it stays
  // on.
  EXPECT_TRUE(boldToggle->isChecked());
  ASSERT_EQ(editor.recorder->received.size(), 1);
  EXPECT_TRUE(editor.recorder->received.first() == Command::bold());

  // The heading menu marks level 2; "Body" sends level 0.
  const QList<QAction*> rowsShown = toolbar.headingRows();
  // Seven rows are "Body" and six heading levels, so a row's index is its level: row 2 is level 2
  // and row 0 sends heading(0).
  ASSERT_EQ(rowsShown.size(), 7);
  EXPECT_EQ(rowsShown[0]->text(), QStringLiteral("Body"));
  EXPECT_EQ(rowsShown[6]->text(), QStringLiteral("Heading 6"));
  EXPECT_TRUE(rowsShown[2]->isChecked());
  editor.recorder->received.clear();
  // "Body" is chosen while level 2 is reported. The mark stays on row 2, because a sent command is
  // not yet a change in the text.
  rowsShown[0]->trigger();
  ASSERT_EQ(editor.recorder->received.size(), 1);
  EXPECT_TRUE(editor.recorder->received.first() == Command::heading(0));
  EXPECT_TRUE(rowsShown[2]->isChecked()) << "still the reported level";

  // Not editable: nothing is sent and the toggles keep the reported state.
  editable = false;
  editor.recorder->received.clear();
  // One toggle, one heading row and one plain action are tried, so each kind of item is shown to
  // follow the rule.
  boldToggle->trigger();
  rowsShown[3]->trigger();
  toolbar.formatAction(QStringLiteral("format.table"))->trigger();
  EXPECT_TRUE(editor.recorder->received.isEmpty());
  EXPECT_TRUE(boldToggle->isChecked());
  EXPECT_TRUE(rowsShown[2]->isChecked());

  // Inactive: everything but the side-column toggle is disabled.
  toolbar.update(false, true, false);
  for (const platform::ToolbarItem& item : toolbar.items()) {
    // The comparison works both ways: the side-column item must be enabled and each other item
    // must be disabled.
    EXPECT_EQ(item.enabled, item.identifier == EditorToolbar::outlineIdentifier()) << item.identifier.toStdString();
  }
}

TEST_F(EditorToolbarSendTest, StylesBarHelpFollowsTheSettingWhoeverChangesIt) {
  // Nothing has been written by this test yet, so the bar counts as visible and the help offers to
  // hide it.
  EXPECT_EQ(toolbar.stylesBarToggle()->toolTip(), QStringLiteral("Hide Styles Bar"));
  // The setting changes in the store and not through the toolbar, and the help must follow within
  // the call, as nothing waits here.
  defaults->set(false, QStringLiteral("stylesBarVisible"));
  EXPECT_EQ(toolbar.stylesBarToggle()->toolTip(), QStringLiteral("Show Styles Bar"));
  // The setting is off at this point, so the click writes true and the help turns back to hiding.
  toolbar.stylesBarToggle()->trigger();
  EXPECT_EQ(defaults->object(QStringLiteral("stylesBarVisible")), QVariant(true));
  EXPECT_EQ(toolbar.stylesBarToggle()->toolTip(), QStringLiteral("Hide Styles Bar"));
  const QList<platform::ToolbarItem> items = toolbar.items();
  ASSERT_EQ(items.size(), 16);
  EXPECT_EQ(items[0].symbolName, QStringLiteral("bold.italic.underline"));
  EXPECT_TRUE(items[0].shownByDefault);
  EXPECT_FALSE(items[1].customizable);
  // Items 2 to 15 are offered in the customizer but hidden at first, so a new toolbar shows few of
  // its 16 items.
  for (qsizetype i = 2; i < items.size(); ++i) EXPECT_FALSE(items[i].shownByDefault) << i;
}

// Document windows whose panes share one standard store.
class EditorToolbarWindowsTest : public ::testing::Test {
 protected:
  // The folder is listed before any pane exists, so panes do not start on an unfinished index.
  void SetUp() override { ASSERT_TRUE(host.listFolder()); }
  void TearDown() override {
    // The pointers are weak: a window that a test has already deleted reads as null, and deleting
    // null does nothing. The rest go here, before the host whose stores their panes use.
    for (auto& window : windows) delete window.data();
  }
  platform::SceneWindow* openDocument() {
    auto* window = new platform::SceneWindow(QStringLiteral("document"), QSize(900, 500));
    // Each pane gets the same standard store, which is what lets one window's arrangement reach
    // the others.
    auto* pane = new MarkdownEditorPane(host.inputs(), {host.standard.get(), host.look.get()});
    window->setContentWidget(pane);
    window->makeKeyAndOrderFront();
    windows.append(window);
    // The coordinator is made and the pane's scheduled evaluation has run before the window is
    // handed out.
    EXPECT_TRUE(testwait::until([&] { return pane->coordinator() && !pane->isEvaluationScheduled(); }));
    return window;
  }
  // What the toolbar shows: identifiers, "T" for a separator, "~" for a space.
  static QStringList shown(const platform::SceneWindow& window) {
    QStringList names;
    const QList<platform::ToolbarItem> items = window.toolbarItems();
    for (QAction* action : window.toolBar()->actions()) {
      if (action->isSeparator()) {
        names << QStringLiteral("T");
        continue;
      }
      auto* widgetAction = qobject_cast<QWidgetAction*>(action);
      // A flexible space is not one of the window's items, so it is recognised by its widget's
      // name before the item lookup.
      if (widgetAction && widgetAction->defaultWidget()->objectName() == u"toolbarFlexibleSpace") {
        names << QStringLiteral("~");
        continue;
      }
      for (const platform::ToolbarItem& item : items) {
        // An item appears either as its own action or as a widget wrapped in a QWidgetAction. The
        // wrapper test comes first so that an item without a widget is not matched by two null
        // pointers. An action that fits no item adds nothing.
        if (item.action == action || (widgetAction && item.widget == widgetAction->defaultWidget()))
          names << item.identifier;
      }
    }
    return names;
  }
  static void check(QListWidget* list, const QString& title) {
    const QList<QListWidgetItem*> found = list->findItems(title, Qt::MatchExactly);
    // The title must be unique, or the tick could land on the wrong row. ASSERT returns early,
    // which is why this helper returns nothing.
    ASSERT_EQ(found.size(), 1) << title.toStdString();
    found.first()->setCheckState(Qt::Checked);
  }

  // Declared before the windows, so the stores exist before any pane is made from them.
  testing::EditorPaneHost host{QStringLiteral("**Bold** words\n")};
  QList<QPointer<platform::SceneWindow>> windows;
};

TEST_F(EditorToolbarWindowsTest, ArrangementIsSharedKeptAndRepairedPerToolbarName) {
  platform::SceneWindow* first = openDocument();
  // The default arrangement: the styles bar toggle, then the separator and space that lead to the
  // side column.
  const QStringList fresh{QStringLiteral("stylesBar"), QStringLiteral("T"), QStringLiteral("~"),
                          QStringLiteral("sideColumn")};
  ASSERT_TRUE(testwait::until([&] { return shown(*first) == fresh; })) << shown(*first).join(u' ').toStdString();
  platform::SceneWindow* second = openDocument();
  ASSERT_TRUE(testwait::until([&] { return shown(*second) == fresh; }));

  auto* customizer = new ToolbarCustomizer(*first);
  customizer->show();
  check(customizer->list(), QStringLiteral("Bold"));
  check(customizer->list(), QStringLiteral("Heading"));
  // Both ticked items land after the styles bar and before the separator, so the side column keeps
  // its place at the end.
  const QStringList customized{
      QStringLiteral("stylesBar"), QStringLiteral("format.bold"), QStringLiteral("format.heading"),
      QStringLiteral("T"),         QStringLiteral("~"),           QStringLiteral("sideColumn")};
  // Neither window is given a turn, so the change has to reach both while the row is being ticked.
  EXPECT_EQ(shown(*first), customized);
  EXPECT_EQ(shown(*second), customized) << "every document window at once";
  // The side column can neither be hidden nor moved.
  const QList<QListWidgetItem*> side = customizer->list()->findItems(QStringLiteral("Outline"), Qt::MatchExactly);
  ASSERT_EQ(side.size(), 1);
  // Without this flag the row has no check box to clear. The disabled button below covers moving
  // it.
  EXPECT_FALSE(side.first()->flags() & Qt::ItemIsUserCheckable);
  customizer->list()->setCurrentItem(side.first());
  EXPECT_FALSE(customizer->moveUpButton()->isEnabled());
  customizer->doneButton()->click();
  // The same store is asked under another toolbar name, so arrangements are kept apart by name and
  // not by store.
  EXPECT_FALSE(ToolbarLayout::shared(QStringLiteral("main"), *host.standard).isCustomized())
      << "main windows keep their own";

  // Kept across a restart of the windows.
  for (auto& window : windows) delete window.data();
  windows.clear();
  platform::SceneWindow* reopened = openDocument();
  ASSERT_TRUE(testwait::until([&] { return shown(*reopened) == customized; }))
      << shown(*reopened).join(u' ').toStdString();

  // A format item added behind the side column is moved back by the keeper.
  ToolbarLayout& layout = *reopened->toolbarLayout();
  // An index equal to the size appends, which puts italic behind the side column. The repair comes
  // on a later turn and moves it to the end of the format items, just before the separator.
  layout.insertItem(QStringLiteral("format.italic"), layout.items().size());
  ASSERT_TRUE(testwait::until([&] {
    return shown(*reopened) ==
           QStringList{"stylesBar", "format.bold", "format.heading", "format.italic", "T", "~", "sideColumn"};
  })) << shown(*reopened).join(u' ').toStdString();

  // Restore Defaults shows the fresh toolbar again.
  auto* again = new ToolbarCustomizer(*reopened);
  // The button works without the customizer being shown, and the toolbar is awaited because the
  // defaults need not be back at once.
  again->restoreButton()->click();
  ASSERT_TRUE(testwait::until([&] { return shown(*reopened) == fresh; })) << shown(*reopened).join(u' ').toStdString();
  again->close();
}

// A click on the pane where the keeper lies reaches the editor.
TEST_F(EditorToolbarWindowsTest, KeeperLetsClicksThrough) {
  platform::SceneWindow* window = openDocument();
  auto* keeper =
      dynamic_cast<ToolbarSectionKeeper*>(window->findChild<QWidget*>(QStringLiteral("toolbarSectionKeeper")));
  // Fails both when no widget has that name and when the one found is of another type.
  ASSERT_NE(keeper, nullptr);
  EXPECT_TRUE(keeper->testAttribute(Qt::WA_TransparentForMouseEvents));
  const QPoint middle = keeper->rect().center();
  // childAt() expects the parent's coordinates, so the keeper's centre is mapped first. It passes
  // over widgets that are transparent for mouse events, so the answer is what a real click there
  // would hit.
  QWidget* hit = keeper->parentWidget()->childAt(keeper->mapToParent(middle));
  EXPECT_NE(hit, keeper);
}

}  // namespace
}  // namespace nv
