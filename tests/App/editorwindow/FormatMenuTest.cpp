// SPDX-License-Identifier: GPL-3.0-or-later
// The Format menu, Edit ▸ Transformations and the View menu's editor items
// in real frames: their shape and key sequences, the command each sends,
// and their gates over document and workspace windows.
#include <gtest/gtest.h>

#include <QTest>
#include <optional>

#include "App/editorwindow/EditorWindowState.h"
#include "App/editorwindow/FormatInsertions.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Platform/files/StoredValues.h"
#include "Platform/text/Range.h"
#include "tests/App/editorwindow/FormatMenuFixture.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

using nv::testing::FormatMenuTest;
using platform::CommandMenu;
using Command = MarkdownFormatCommand;

// Checks the formatting menus in live windows: which rows they have, what each row sends, and when
// a row is enabled. Most tests build the command table, attach an editor window, give it focus,
// change one of the published models and wait with settled(), because menu states are brought up
// to date later and not inside the call that changed the model. They then read the enabled states
// as a string or trigger an action and look at what the recorder received. The later tests go past
// the recorder, first to a real text view and then to the plain functions behind the inserted
// dates and front matter.
struct FormatMenuRow {
  const char16_t* path;  // "Table/Delete Row"; a submenu's title ends in ">", a separator is "-"
  // Empty for a separator, a submenu title and an item without a shortcut, and it is compared in
  // each case, so a shortcut that appears unexpectedly fails too.
  QKeySequence keys;
  // Empty where there is no formatting command to expect: separators, submenu titles and the View
  // items. The trigger loop skips such rows.
  std::optional<Command> sends;
};

QKeySequence formatMenuKeys(Qt::KeyboardModifiers modifiers, Qt::Key key) {
  return QKeySequence(QKeyCombination(modifiers, key));
}

// The rows of a menu as FormatMenuRow paths and key sequences, depth first.
void describeFormatMenu(const QMenu* shown, const QString& prefix, QList<std::pair<QString, QKeySequence>>& rows) {
  // Walks in the same order as flatten(), a title directly before its items, so index i means the
  // same entry in both lists.
  for (const QAction* action : shown->actions()) {
    if (action->isSeparator()) {
      // A nested separator keeps its menu's prefix, so the one in the Table menu reads "Table/-"
      // and cannot be mistaken for a top-level "-".
      rows.append({prefix + u'-', {}});
    } else if (action->menu()) {
      rows.append({prefix + action->text() + u'>', {}});
      // The title row ends in ">" but the prefix handed down ends in "/". Under "Table/", the
      // submenu Align Column gives "Table/Align Column>" and then rows such as "Table/Align
      // Column/Left".
      describeFormatMenu(action->menu(), prefix + action->text() + u'/', rows);
    } else {
      rows.append({prefix + action->text(), action->shortcut()});
    }
  }
}

// The rows with text depend on the fixture's clock and locale and on the file name the test sets.
// 00:30 on 2 March at UTC+9 is 15:30 on 1 March in UTC, so the long date says 2 March while the
// short date and the front matter say 2026-03-01. The title "notes.final" shows that only the last
// suffix of "notes.final.md" is dropped.
QList<FormatMenuRow> expectedFormatRows() {
  const auto ctrl = [](Qt::Key key) { return formatMenuKeys(Qt::ControlModifier, key); };
  const auto ctrlShift = [](Qt::Key key) { return formatMenuKeys(Qt::ControlModifier | Qt::ShiftModifier, key); };
  const auto ctrlAlt = [](Qt::Key key) { return formatMenuKeys(Qt::ControlModifier | Qt::AltModifier, key); };
  const auto ctrlMeta = [](Qt::Key key) { return formatMenuKeys(Qt::ControlModifier | Qt::MetaModifier, key); };
  // Table commands travel wrapped in a tableEdit command, and the recorder's entry is compared
  // with that whole wrapped value.
  const auto table = [](MarkdownTableCommand command) { return Command::tableEdit(command); };
  return {
      {u"Heading>", {}, {}},
      {u"Heading/Heading 1", ctrl(Qt::Key_1), Command::heading(1)},
      {u"Heading/Heading 2", ctrl(Qt::Key_2), Command::heading(2)},
      {u"Heading/Heading 3", ctrl(Qt::Key_3), Command::heading(3)},
      {u"Heading/Heading 4", ctrl(Qt::Key_4), Command::heading(4)},
      {u"Heading/Heading 5", ctrl(Qt::Key_5), Command::heading(5)},
      {u"Heading/Heading 6", ctrl(Qt::Key_6), Command::heading(6)},
      {u"Heading/-", {}, {}},
      {u"Heading/Body", {}, Command::heading(0)},
      {u"-", {}, {}},
      {u"Bold", ctrl(Qt::Key_B), Command::bold()},
      {u"Italic", ctrl(Qt::Key_I), Command::italic()},
      {u"Strikethrough", ctrlShift(Qt::Key_U), Command::strikethrough()},
      {u"Highlight", ctrlShift(Qt::Key_M), Command::highlight()},
      {u"Highlight Color>", {}, {}},
      {u"Highlight Color/Default Highlight", {}, Command::setHighlightColor(std::nullopt)},
      {u"Highlight Color/Red \u00b7 Kurenai", {}, Command::setHighlightColor(MarkdownHighlightColor::red)},
      {u"Highlight Color/Orange \u00b7 Yamabuki", {}, Command::setHighlightColor(MarkdownHighlightColor::orange)},
      {u"Highlight Color/Yellow \u00b7 Kihada", {}, Command::setHighlightColor(MarkdownHighlightColor::yellow)},
      {u"Highlight Color/Green \u00b7 Wakatake", {}, Command::setHighlightColor(MarkdownHighlightColor::green)},
      {u"Highlight Color/Blue \u00b7 Tsuyukusa", {}, Command::setHighlightColor(MarkdownHighlightColor::blue)},
      {u"Highlight Color/Indigo \u00b7 Konkikyo", {}, Command::setHighlightColor(MarkdownHighlightColor::indigo)},
      {u"Highlight Color/Purple \u00b7 Fuji", {}, Command::setHighlightColor(MarkdownHighlightColor::purple)},
      {u"Link", ctrl(Qt::Key_K), Command::link(QString())},
      {u"Wiki Link", ctrlAlt(Qt::Key_K), Command::wikiLink()},
      {u"-", {}, {}},
      {u"Inline Code", ctrlShift(Qt::Key_K), Command::inlineCode()},
      {u"Code Block", ctrlAlt(Qt::Key_B), Command::codeBlock()},
      {u"Copy Code Block", {}, Command::copyCodeBlock()},
      {u"Inline Math", {}, Command::inlineMath()},
      {u"Math Block", {}, Command::mathBlock()},
      {u"-", {}, {}},
      {u"Bulleted List", ctrl(Qt::Key_L), Command::bulletList()},
      {u"Numbered List", ctrlShift(Qt::Key_L), Command::orderedList()},
      {u"To-Do", ctrlAlt(Qt::Key_L), Command::todo()},
      {u"Toggle To-Do Done", ctrlAlt(Qt::Key_Period), Command::toggleTodoDone()},
      {u"Move Done To-Dos to Bottom", {}, Command::moveDoneTodosToBottom()},
      {u"Quote", ctrlShift(Qt::Key_T), Command::blockquote()},
      {u"Callout>", {}, {}},
      {u"Callout/Note", {}, Command::callout(MarkdownCallout::note)},
      {u"Callout/Tip", {}, Command::callout(MarkdownCallout::tip)},
      {u"Callout/Important", {}, Command::callout(MarkdownCallout::important)},
      {u"Callout/Warning", {}, Command::callout(MarkdownCallout::warning)},
      {u"Callout/Caution", {}, Command::callout(MarkdownCallout::caution)},
      {u"-", {}, {}},
      {u"Table>", {}, {}},
      {u"Table/Insert Table", formatMenuKeys(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, Qt::Key_T),
       Command::table()},
      {u"Table/-", {}, {}},
      {u"Table/Insert Row Above", ctrlMeta(Qt::Key_Up), table(MarkdownTableCommand::insertRowAbove())},
      {u"Table/Insert Row Below", ctrlMeta(Qt::Key_Down), table(MarkdownTableCommand::insertRowBelow())},
      {u"Table/Insert Column Before", ctrlMeta(Qt::Key_Left), table(MarkdownTableCommand::insertColumnBefore())},
      {u"Table/Insert Column After", ctrlMeta(Qt::Key_Right), table(MarkdownTableCommand::insertColumnAfter())},
      {u"Table/-", {}, {}},
      {u"Table/Move Row Up", {}, table(MarkdownTableCommand::moveRowUp())},
      {u"Table/Move Row Down", {}, table(MarkdownTableCommand::moveRowDown())},
      {u"Table/Move Column Left", ctrlAlt(Qt::Key_Left), table(MarkdownTableCommand::moveColumnLeft())},
      {u"Table/Move Column Right", ctrlAlt(Qt::Key_Right), table(MarkdownTableCommand::moveColumnRight())},
      {u"Table/-", {}, {}},
      {u"Table/Delete Row", ctrlMeta(Qt::Key_Backspace), table(MarkdownTableCommand::deleteRow())},
      {u"Table/Delete Column",
       formatMenuKeys(Qt::ControlModifier | Qt::MetaModifier | Qt::ShiftModifier, Qt::Key_Backspace),
       table(MarkdownTableCommand::deleteColumn())},
      {u"Table/-", {}, {}},
      {u"Table/Align Column>", {}, {}},
      {u"Table/Align Column/Default", {}, table(MarkdownTableCommand::align(MarkdownTableAlignment::none))},
      {u"Table/Align Column/Left", {}, table(MarkdownTableCommand::align(MarkdownTableAlignment::left))},
      {u"Table/Align Column/Center", {}, table(MarkdownTableCommand::align(MarkdownTableAlignment::center))},
      {u"Table/Align Column/Right", {}, table(MarkdownTableCommand::align(MarkdownTableAlignment::right))},
      {u"Table/Copy Table As>", {}, {}},
      {u"Table/Copy Table As/Markdown", {}, Command::copyTable(MarkdownTableCopyFormat::markdown)},
      {u"Table/Copy Table As/CSV", {}, Command::copyTable(MarkdownTableCopyFormat::csv)},
      {u"Table/Copy Table As/HTML", {}, Command::copyTable(MarkdownTableCopyFormat::html)},
      {u"Divider", ctrlAlt(Qt::Key_S), Command::horizontalRule()},
      {u"Footnotes>", {}, {}},
      {u"Footnotes/Insert Footnote", {}, Command::footnote()},
      {u"Footnotes/Renumber Footnotes", {}, Command::renumberFootnotes()},
      {u"YAML Front Matter", {}, Command::frontMatter(QStringLiteral("title: notes.final\ndate: 2026-03-01"))},
      {u"Insert Date>", {}, {}},
      {u"Insert Date/Date", ctrlShift(Qt::Key_D), Command::insertText(QStringLiteral("Montag, 2. M\u00e4rz 2026"))},
      {u"Insert Date/Date and Time", {}, Command::insertText(QStringLiteral("Montag, 2. M\u00e4rz 2026 00:30"))},
      {u"Insert Date/Short Date", {}, Command::insertText(QStringLiteral("2026-03-01"))},
      {u"Insert Date/Time Only", {}, Command::insertText(QStringLiteral("00:30"))},
      {u"-", {}, {}},
      {u"Move Line Up", ctrlAlt(Qt::Key_Up), Command::moveLinesUp()},
      {u"Move Line Down", ctrlAlt(Qt::Key_Down), Command::moveLinesDown()},
      {u"Increase Indent", ctrl(Qt::Key_BracketRight), Command::indentLines()},
      {u"Decrease Indent", ctrl(Qt::Key_BracketLeft), Command::outdentLines()},
  };
}

// The row count is compared as well, so these four have to be the whole Edit menu of this table.
// They are also the four digits in the "0000" and "1111" checks further down: the submenu title
// and its three items.
QList<FormatMenuRow> expectedEditRows() {
  return {
      {u"Transformations>", {}, {}},
      {u"Transformations/Make Upper Case", {}, Command::transformCase(MarkdownCaseTransform::uppercase)},
      {u"Transformations/Make Lower Case", {}, Command::transformCase(MarkdownCaseTransform::lowercase)},
      {u"Transformations/Capitalize", {}, Command::transformCase(MarkdownCaseTransform::capitalize)},
  };
}

// Without the separator this leaves five digits for the View checks: two toggles, then three
// folding items. "11000" therefore means that the toggles work and folding does not.
QList<FormatMenuRow> expectedViewRows() {
  return {
      {u"Show Styles Bar", formatMenuKeys(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Y), {}},
      {u"Show Outline", formatMenuKeys(Qt::ControlModifier | Qt::AltModifier, Qt::Key_I), {}},
      {u"-", {}, {}},
      {u"Fold or Unfold Current Section", {}, {}},
      {u"Collapse All Sections", {}, {}},
      {u"Expand All Sections", {}, {}},
  };
}

// The file name and the table position are set before focusEditor() waits for the menus to settle.
// The position is row 2 of 4 and column 1 of 3, counted from zero, which has neighbours on all
// sides and lies below the header, so no table command is disabled for lack of room.
TEST_F(FormatMenuTest, MenusHaveTheirItemsInOrderAndEachItemSendsExactlyItsCommand) {
  makeTable();
  const Editor editor = documentWindow();
  actions.fileURL = QStringLiteral("/notes/notes.final.md");
  formatState.setState(inMiddleOfTable());
  ASSERT_TRUE(focusEditor(editor));

  const struct {
    CommandMenu menu;
    QList<FormatMenuRow> rows;
  } menus[] = {
      {CommandMenu::format, expectedFormatRows()},
      {CommandMenu::edit, expectedEditRows()},
      {CommandMenu::view, expectedViewRows()},
  };
  for (const auto& expected : menus) {
    SCOPED_TRACE(int(expected.menu));
    QMenu* shown = menu(*editor.window, expected.menu);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->menuAction()->isVisible());
    QList<std::pair<QString, QKeySequence>> rows;
    describeFormatMenu(shown, {}, rows);
    // This has to stop the test on a mismatch, because the loops below use one index for both
    // lists.
    ASSERT_EQ(rows.size(), expected.rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].first, QString::fromUtf16(expected.rows[i].path));
      EXPECT_EQ(rows[i].second, expected.rows[i].keys) << rows[i].first.toStdString();
    }
    // Each item alone, through its action: exactly its command, or none for the View items.
    const QList<QAction*> all = flatten(shown);
    ASSERT_EQ(all.size(), expected.rows.size());
    for (qsizetype i = 0; i < all.size(); ++i) {
      // Submenu titles only open their menu, and rows without an expected command are left alone,
      // so the View toggles are not flipped here.
      if (all[i]->isSeparator() || all[i]->menu() || !expected.rows[i].sends) continue;
      SCOPED_TRACE(rows[i].first.toStdString());
      EXPECT_TRUE(all[i]->isEnabled());
      // Cleared before each trigger, so a size of one proves that this item sent a single command
      // and that nothing is left over from the item before.
      editor.recorder->received.clear();
      all[i]->trigger();
      // Fatal, because first() may not be called on an empty list.
      ASSERT_EQ(editor.recorder->received.size(), 1);
      EXPECT_TRUE(editor.recorder->received.first() == *expected.rows[i].sends);
    }
  }
  // The menu exists in the bar, but only FormatCommands was added to the table and it puts nothing
  // there, so its title stays hidden.
  EXPECT_FALSE(menu(*editor.window, CommandMenu::file)->menuAction()->isVisible()) << "no file items";
}

// One long sequence in which each stage starts from the state the last one left: no key window, an
// empty workspace, a note, a picture, a document window, and a plain widget in front. Both windows
// publish the same models, with the caret in the middle of a table, so differences between them
// come from the gate and not from the format state.
TEST_F(FormatMenuTest, TheEditingGateFollowsTheFrontWindowAndTheFrontWorkspacesState) {
  makeTable();
  const QString note = file(QStringLiteral("ws/note.md"), "# Note\n");
  const QString picture = file(QStringLiteral("ws/pic.png"), "not really");
  const Opened workspace = registerNew(folder(QStringLiteral("ws")));
  const Editor inWorkspace = attachEditor(workspace.window);
  const Editor document = documentWindow();
  formatState.setState(inMiddleOfTable());
  ASSERT_TRUE(settled());
  // Only the length of the current states is used, so the strings fit the menu without a written
  // count of its items.
  const std::string allOn(enabled(*document.window, CommandMenu::format).size(), '1');
  const std::string allOff(allOn.size(), '0');

  // No key window: no focused editor, and nothing to gate.
  EXPECT_TRUE(hasEditableDocument());
  EXPECT_EQ(enabled(*document.window, CommandMenu::format), allOff);
  EXPECT_EQ(enabled(*document.window, CommandMenu::edit), "0000");
  EXPECT_EQ(enabled(*document.window, CommandMenu::view), "11000") << "only the toggles";

  // A workspace window with no document, then one showing a picture: closed
  // although its pane publishes an editor.
  ASSERT_TRUE(focusEditor(inWorkspace));
  // Tries both ways in, the shortcut and the action itself, since either could get past a closed
  // gate. The recorder must be empty on entry, because the last check does not tell old commands
  // from new ones.
  const auto expectClosed = [&](const char* state) {
    SCOPED_TRACE(state);
    EXPECT_FALSE(hasEditableDocument());
    EXPECT_EQ(enabled(*workspace.window, CommandMenu::format), allOff);
    EXPECT_EQ(enabled(*workspace.window, CommandMenu::edit), "0000");
    EXPECT_EQ(enabled(*workspace.window, CommandMenu::view), "11000");
    QTest::keyClick(inWorkspace.recorder, Qt::Key_B, Qt::ControlModifier);
    item(*workspace.window, CommandMenu::format, QStringLiteral("Bold"))->trigger();
    EXPECT_TRUE(inWorkspace.recorder->received.isEmpty());
  };
  expectClosed("no document");
  // The toggles still write their keys, and their check marks follow.
  QAction* stylesBar = item(*workspace.window, CommandMenu::view, QStringLiteral("Show Styles Bar"));
  QAction* outline = item(*workspace.window, CommandMenu::view, QStringLiteral("Show Outline"));
  // Nothing has been stored yet, so these are the defaults: styles bar shown, outline hidden.
  EXPECT_TRUE(stylesBar->isChecked());
  EXPECT_FALSE(outline->isChecked());
  // One toggle is flipped by its keys and the other through its action, which covers both routes
  // while the editing gate is closed.
  QTest::keyClick(inWorkspace.recorder, Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier);
  outline->trigger();
  EXPECT_EQ(platform::storedBool(*defaults, QStringLiteral("stylesBarVisible")), false);
  EXPECT_EQ(platform::storedBool(*defaults, QStringLiteral("outlineVisible")), true);
  // The stored values can be read at once, but the check marks change only when the table is
  // evaluated.
  ASSERT_TRUE(settled());
  EXPECT_FALSE(stylesBar->isChecked());
  EXPECT_TRUE(outline->isChecked());

  // Opening a document opens the gate without a change of focus.
  ASSERT_TRUE(workspace.session->open(note, false));
  // Asked before the event loop runs again. Opening the note must by itself mark the table as out
  // of date, since no focus change follows that could do it instead.
  ASSERT_TRUE(table->needsEvaluation()) << "the session's state was read";
  ASSERT_TRUE(settled());
  EXPECT_TRUE(hasEditableDocument());
  EXPECT_EQ(enabled(*workspace.window, CommandMenu::format), allOn);
  EXPECT_EQ(enabled(*workspace.window, CommandMenu::view), "11111");
  QTest::keyClick(inWorkspace.recorder, Qt::Key_B, Qt::ControlModifier);
  ASSERT_EQ(inWorkspace.recorder->received.size(), 1);
  // Taken out rather than just read, so that the checks for an empty recorder in the picture stage
  // start from an empty list.
  EXPECT_TRUE(inWorkspace.recorder->received.takeFirst() == Command::bold());

  // Chosen before the menus catch up with the picture: the action asks the gate again.
  ASSERT_TRUE(workspace.session->activate(picture));
  QAction* bold = item(*workspace.window, CommandMenu::format, QStringLiteral("Bold"));
  // Makes sure the test is in the gap it is about: the picture is active but Bold still looks
  // enabled. Had the menus caught up already, Qt would ignore the trigger of a disabled action and
  // the next check would say nothing about the gate.
  ASSERT_TRUE(bold->isEnabled() && table->needsEvaluation());
  bold->trigger();
  EXPECT_TRUE(inWorkspace.recorder->received.isEmpty());
  ASSERT_TRUE(settled());
  expectClosed("picture");

  // A document window in front of that workspace is open, whatever the workspace shows.
  ASSERT_TRUE(focusEditor(document));
  EXPECT_TRUE(hasEditableDocument());
  EXPECT_EQ(enabled(*document.window, CommandMenu::format), allOn);
  EXPECT_EQ(enabled(*document.window, CommandMenu::edit), "1111");
  QTest::keyClick(document.recorder, Qt::Key_B, Qt::ControlModifier);
  ASSERT_EQ(document.recorder->received.size(), 1);
  EXPECT_TRUE(document.recorder->received.first() == Command::bold());

  // A key window that is no scene window leaves the main window to decide.
  QWidget settings;
  // This widget takes activation away from the scene windows, so the gate must go by the main
  // window while no editor has focus. That is why an open gate and disabled folding items are
  // expected together.
  settings.show();
  settings.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&settings));
  ASSERT_TRUE(settled());
  EXPECT_TRUE(hasEditableDocument()) << "the document window is main";
  EXPECT_EQ(enabled(*document.window, CommandMenu::view), "11000") << "no editor is focused";
  // Activating the workspace first makes it the main window before the plain widget comes to the
  // front again.
  ASSERT_TRUE(activate(*workspace.window));
  settings.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&settings));
  EXPECT_FALSE(hasEditableDocument()) << "the workspace showing a picture is main";
}

// The position is row, column, row count and column count, with row 0 as the header. For "one
// column", {1, 0, 3, 1}, the moves read 0100: the row above is the header, row 2 lies below, and
// there is no column to either side. The deletes read 10, because the row may go but the only
// column may not.
TEST_F(FormatMenuTest, TableItemsFollowTheCaretsCell) {
  makeTable();
  const Editor editor = documentWindow();
  ASSERT_TRUE(focusEditor(editor));
  // Insert Table; the four inserts; Move Row Up, Down, Column Left, Right;
  // Delete Row, Column; Align Column and its four; Copy Table As and its three.
  const struct {
    const char* name;
    std::optional<MarkdownTablePosition> position;
    // One digit per item in menu order, 20 in all; the spaces only group them and are removed
    // before comparing.
    const char* states;
  } cases[] = {
      {"outside every table", std::nullopt, "1 0000 0000 00 00000 0000"},
      {"header row", MarkdownTablePosition{0, 1, 3, 3}, "1 1111 0011 01 11111 1111"},
      {"first body row", MarkdownTablePosition{1, 1, 3, 3}, "1 1111 0111 11 11111 1111"},
      {"last row", MarkdownTablePosition{2, 1, 3, 3}, "1 1111 1011 11 11111 1111"},
      {"one column", MarkdownTablePosition{1, 0, 3, 1}, "1 1111 0100 10 11111 1111"},
      {"first column", MarkdownTablePosition{2, 0, 4, 3}, "1 1111 1101 11 11111 1111"},
      {"last column", MarkdownTablePosition{2, 2, 4, 3}, "1 1111 1110 11 11111 1111"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MarkdownFormatState state;
    state.tablePosition = c.position;
    formatState.setState(state);
    ASSERT_TRUE(settled());
    std::string states;
    // Starts inside the Table submenu, so the Table title itself adds no digit.
    for (const QAction* action : flatten(item(*editor.window, CommandMenu::format, QStringLiteral("Table"))->menu())) {
      if (!action->isSeparator()) states += action->isEnabled() ? '1' : '0';
    }
    EXPECT_EQ(states, QString::fromLatin1(c.states).remove(u' ').toStdString());
  }
}

TEST_F(FormatMenuTest, FoldingNeedsAProxyAndTheRenderedViewAndChangesNothingElse) {
  makeTable();
  const Editor editor = documentWindow();
  ASSERT_TRUE(focusEditor(editor));
  // Kept as a baseline instead of all ones, because the caret is in no table here and the table
  // edits are disabled anyway.
  const std::string format = enabled(*editor.window, CommandMenu::format);
  EXPECT_EQ(enabled(*editor.window, CommandMenu::view), "11111");

  presentation.setSourceMode(true);
  ASSERT_TRUE(settled());
  EXPECT_EQ(enabled(*editor.window, CommandMenu::view), "11000");
  EXPECT_EQ(enabled(*editor.window, CommandMenu::format), format);
  EXPECT_EQ(enabled(*editor.window, CommandMenu::edit), "1111");
  // Back to the rendered view before the proxy is taken away, so that the next "11000" can only
  // come from the lack of a proxy.
  presentation.setSourceMode(false);

  actions.proxy = nullptr;
  // The pointer is the same as before; it is published again after the field behind it has
  // changed, and the menus are then given time to follow.
  editor.window->focusedValues().set(documentActionsKey(), &actions);
  ASSERT_TRUE(settled());
  EXPECT_EQ(enabled(*editor.window, CommandMenu::view), "11000");
  item(*editor.window, CommandMenu::view, QStringLiteral("Collapse All Sections"))->trigger();  // nothing to call

  // Restored so that the removed presentation is the only thing lacking in the last stage.
  actions.proxy = &proxy;
  editor.window->focusedValues().remove(editorPresentationKey());
  ASSERT_TRUE(settled());
  EXPECT_EQ(enabled(*editor.window, CommandMenu::view), "11000") << "no presentation focused";
  EXPECT_EQ(enabled(*editor.window, CommandMenu::format), format);
}

// The search field and the recorder are siblings in one window. The pane's models stay published
// on that window, so the items remain enabled, yet a command that starts from the focused field
// does not pass through the recorder.
TEST_F(FormatMenuTest, FocusInTheSearchFieldKeepsTheMenuButReachesNoEditor) {
  makeTable();
  const Editor editor = documentWindow();
  ASSERT_TRUE(focusEditor(editor));
  const std::string format = enabled(*editor.window, CommandMenu::format);
  editor.search->setFocus();
  ASSERT_TRUE(testwait::until([&] { return editor.search->hasFocus(); }));
  ASSERT_TRUE(settled());
  EXPECT_EQ(enabled(*editor.window, CommandMenu::format), format);
  QTest::keyClicks(editor.search, QStringLiteral("word"));
  // Gives the upper case command selected text it could change, so an unchanged "word" shows that
  // it did not act on the field.
  editor.search->selectAll();
  QTest::keyClick(editor.search, Qt::Key_B, Qt::ControlModifier);
  item(*editor.window, CommandMenu::edit, QStringLiteral("Transformations/Make Upper Case"))->trigger();
  EXPECT_TRUE(editor.recorder->received.isEmpty());
  EXPECT_EQ(editor.search->text(), QStringLiteral("word"));
}

// The editor may report the same state again and again, and only a real change may cost an
// evaluation. The first setState() must raise the count by exactly one, the second must leave it
// alone.
TEST_F(FormatMenuTest, AnEqualFormatStateEvaluatesTheMenusOnce) {
  makeTable();
  const Editor editor = documentWindow();
  ASSERT_TRUE(focusEditor(editor));
  MarkdownFormatState bold;
  bold.isBold = true;
  const int before = table->evaluationCount();
  formatState.setState(bold);
  ASSERT_TRUE(settled());
  EXPECT_EQ(table->evaluationCount(), before + 1);
  formatState.setState(bold);
  // Asked directly after the call, without waiting: an equal state must not even mark the table.
  EXPECT_FALSE(table->needsEvaluation());
  // Lets the event loop run, so an evaluation queued in spite of that would show up in the count.
  testwait::turn();
  EXPECT_EQ(table->evaluationCount(), before + 1);
  EXPECT_FALSE(item(*editor.window, CommandMenu::format, QStringLiteral("Bold"))->isChecked()) << "no check marks";
}

TEST_F(FormatMenuTest, TheMenusAreBroughtUpToDateAfterTheRepaintOfTheTurnThatChangedThem) {
  makeTable();
  const Editor editor = documentWindow();
  ASSERT_TRUE(focusEditor(editor));
  struct PaintWatch : QObject {
    const platform::CommandTable* table = nullptr;
    int evaluationsAtPaint = -1;
    bool eventFilter(QObject*, QEvent* event) override {
      // Only the first paint is recorded, with -1 meaning none so far. The filter returns false so
      // that the widget still receives its paint event.
      if (event->type() == QEvent::Paint && evaluationsAtPaint < 0) evaluationsAtPaint = table->evaluationCount();
      return false;
    }
  } watch;
  watch.table = table.get();
  editor.recorder->installEventFilter(&watch);
  const int before = table->evaluationCount();
  // A key's turn: the editor asks for a repaint and its state changes.
  MarkdownFormatState bold;
  bold.isBold = true;
  formatState.setState(bold);
  // The repaint is requested after the state change on purpose. Work done simply in the order it
  // was asked for would evaluate the menus first, and the check below would fail.
  editor.recorder->update();
  ASSERT_TRUE(settled());
  // settled() speaks only for the table, so the paint is awaited separately before its count is
  // read.
  ASSERT_TRUE(testwait::until([&] { return watch.evaluationsAtPaint >= 0; }));
  EXPECT_EQ(watch.evaluationsAtPaint, before) << "the menus were evaluated before the repaint";
  EXPECT_EQ(table->evaluationCount(), before + 1);
  editor.recorder->removeEventFilter(&watch);
}

TEST_F(FormatMenuTest, MenuItemsReachARealEditorThroughTheFocusChainAndItsProxy) {
  makeTable();
  auto host = std::make_unique<test::WrapperHost>(QStringLiteral("# One\nfirst\n\n# Two\nsecond\n\nplain line\n"));
  // The proxy is put on the wrapper before make() builds the editor. The document actions below
  // hold only a plain pointer to it, so the host has to outlive their use.
  host->wrapper.editorProxy = std::make_shared<MarkdownEditorProxy>();
  host->make();
  platform::SceneWindow* window = make(QStringLiteral("Untitled"), QStringLiteral("Norvel.document"));
  window->setContentWidget(host->scroll);
  DocumentActions untitled{host->wrapper.editorProxy.get(), std::nullopt, {}};
  publishEditor(*window);
  // Must come after publishEditor(), which publishes the fixture's own actions under the same key.
  // In the other order the menus would use the fixture's proxy, which is not the one given to this
  // editor.
  window->focusedValues().set(documentActionsKey(), &untitled);
  ASSERT_TRUE(activate(*window));
  NativeTextView& view = host->view();
  view.setFocus();
  ASSERT_TRUE(testwait::until([&] { return view.hasFocus(); }));
  ASSERT_TRUE(settled());

  // An empty selection at the start of "plain": the heading command has to act on the caret's
  // whole line, turning "plain line" into "## plain line".
  view.setSelectedRange(platform::Range(view.string().indexOf(u"plain"), 0));
  item(*window, CommandMenu::format, QStringLiteral("Heading/Heading 2"))->trigger();
  EXPECT_EQ(view.string(), QStringLiteral("# One\nfirst\n\n# Two\nsecond\n\n## plain line\n"));

  // The item is triggered anew on each try, so one that comes before the editor has its sections
  // ready does no harm. After the edit above there are three headings, and the last one has no
  // text below it, which leaves two sections to fold.
  ASSERT_TRUE(testwait::until([&] {
    item(*window, CommandMenu::view, QStringLiteral("Collapse All Sections"))->trigger();
    return view.headingFolds.sections.size() == 2;
  })) << "the sections of \"# One\" and \"# Two\"; the last heading has none";
  item(*window, CommandMenu::view, QStringLiteral("Expand All Sections"))->trigger();
  EXPECT_TRUE(view.headingFolds.sections.empty());

  // The caret is still near the end of the text, but the block must land at the very top. These
  // actions have no file, hence the title "Untitled".
  item(*window, CommandMenu::format, QStringLiteral("YAML Front Matter"))->trigger();
  EXPECT_TRUE(view.string().startsWith(QStringLiteral("---\ntitle: Untitled\ndate: 2026-03-01\n---\n\n# One\n")))
      << view.string().toStdString();

  // Deleted here and not left to TearDown() because the window also holds the address of the local
  // document actions, which end with this test.
  delete window;  // the editor's views go before its coordinator
  host.reset();
}

TEST(FormatInsertionsTest, DatesAndFrontMatterFields) {
  // 00:30 on 2 March in UTC+9 is still 1 March in UTC.
  const QDateTime now(QDate(2026, 3, 2), QTime(0, 30), QTimeZone(9 * 3600));
  // The menus' German cases are in the table above; the English long date here.
  EXPECT_EQ(insertedDateText(FormatDateStyle::date, now, QLocale(QLocale::English, QLocale::UnitedStates)),
            QStringLiteral("Monday, March 2, 2026"));
  // West of UTC in the evening, the UTC day is already the next one.
  const QDateTime evening(QDate(2026, 3, 1), QTime(20, 0), QTimeZone(-5 * 3600));
  // 20:00 at UTC-5 is 01:00 on 2 March in UTC. The short date follows the UTC day, while the long
  // date below stays with the local one, Sunday 1 March.
  EXPECT_EQ(insertedDateText(FormatDateStyle::shortDate, evening), QStringLiteral("2026-03-02"));
  EXPECT_EQ(insertedDateText(FormatDateStyle::date, evening, QLocale(QLocale::English, QLocale::UnitedStates)),
            QStringLiteral("Sunday, March 1, 2026"));

  // The title is the last part of the path without its last suffix: "notes.final.md" gives
  // "notes.final" and "plain" stays whole. A file URL is decoded first, so "a%20%22b%22.md" gives
  // a, a space and a quoted b, with the quotes kept as they are. No file at all gives "Untitled".
  const struct {
    std::optional<QString> file;
    QString title;
  } documents[] = {
      {std::nullopt, QStringLiteral("Untitled")},
      {QStringLiteral("/notes/notes.final.md"), QStringLiteral("notes.final")},
      {QStringLiteral("/notes/plain"), QStringLiteral("plain")},
      {QStringLiteral("file:///notes/a%20%22b%22.md"), QStringLiteral("a \"b\"")},
  };
  for (const auto& c : documents) {
    EXPECT_EQ(frontMatterFields(c.file, now),
              QStringLiteral("title: ") + c.title + QStringLiteral("\ndate: 2026-03-01"));
  }
}

}  // namespace
}  // namespace nv
