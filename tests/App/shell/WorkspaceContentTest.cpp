// SPDX-License-Identifier: GPL-3.0-or-later
// The workspace content of a window on a temporary folder: the empty
// window, opening through the sidebar and quick open, back and forward, an
// image preview over the kept editor, the scene state and the workspace
// memory, the problem alert, the folder search's place and focus, and the
// shared sidebar settings.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QTest>
#include <QToolButton>

#include "App/chrome/ContentUnavailableView.h"
#include "App/editorwindow/EditorFocusGate.h"
#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/editorwindow/SideColumn.h"
#include "App/editorwindow/SideColumnInspector.h"
#include "App/find/FindCommands.h"
#include "App/find/FolderSearchField.h"
#include "App/find/FolderSearchFocus.h"
#include "App/find/FolderSearchModel.h"
#include "App/find/FolderSearchResults.h"
#include "App/notes/DocumentIndex.h"
#include "App/notes/EditorReveals.h"
#include "App/notes/EditorSide.h"
#include "App/shell/WorkspaceDocumentPane.h"
#include "App/shell/WorkspaceMemory.h"
#include "App/shell/WorkspacePreviewPane.h"
#include "App/shell/WorkspaceSessionFocus.h"
#include "Editor/workspace/QuickOpenModel.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "MarkdownEngine/commands/MarkdownLinkOpenTarget.h"
#include "MarkdownEngine/coordinator/MarkdownEditorProxy.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/view/ReduceMotion.h"
#include "Platform/window/CommandTable.h"
#include "tests/App/shell/WorkspaceContentFixture.h"

namespace nv::testing {
namespace {

// The match is copied into one static that every call shares, so the returned pointer outlives the
// list from toolbarItems(), but the next successful lookup overwrites what it points to. Read one
// item to the end before looking up another. A lookup without a match returns null and leaves the
// static as it was.
const platform::ToolbarItem* contentToolbarItem(const platform::SceneWindow& window, const QString& identifier) {
  static platform::ToolbarItem found;
  for (const platform::ToolbarItem& item : window.toolbarItems()) {
    if (item.identifier == identifier) {
      found = item;
      return &found;
    }
  }
  return nullptr;
}

// One long run in which each step starts from the state the last one left: the history grows to a,
// b, c, and the later steps count on which of them is current. A step moved or dropped changes
// what back and forward reach further down.
TEST_F(WorkspaceContentTest, OpensGoesBackAndForthPreviewsAndRemembers) {
  Shown& shown = show();
  WorkspaceContent& content = *shown.content;
  platform::SceneWindow& window = *shown.window;
  WorkspaceSession& session = *shown.session;

  // A fresh window: the folder, nothing open, the editor's items disabled.
  EXPECT_EQ(window.title(), QStringLiteral("ws"));
  EXPECT_EQ(window.subtitle(), QString());
  ASSERT_NE(content.emptyState(), nullptr);
  EXPECT_EQ(content.emptyState()->title(), QStringLiteral("No Document Open"));
  EXPECT_EQ(content.emptyState()->description(), QStringLiteral("Choose a document on the left, or create one."));
  EXPECT_EQ(window.toolbarIdentifier(), QStringLiteral("main"));
  // The pointer is read before the loop below looks up other identifiers, because those lookups
  // refill the same static.
  const platform::ToolbarItem* outline = contentToolbarItem(window, QStringLiteral("sideColumn"));
  ASSERT_NE(outline, nullptr);
  EXPECT_TRUE(outline->action->isEnabled()) << "the side-column toggle is never disabled";
  for (const QString& identifier : {QStringLiteral("documentBack"), QStringLiteral("documentForward")}) {
    const platform::ToolbarItem* item = contentToolbarItem(window, identifier);
    ASSERT_NE(item, nullptr) << identifier.toStdString();
    EXPECT_FALSE(item->enabled);
    EXPECT_EQ(item->placement, platform::ToolbarItem::Placement::navigation);
  }
  ASSERT_NE(contentToolbarItem(window, QStringLiteral("sidebar")), nullptr);
  EXPECT_EQ(contentToolbarItem(window, QStringLiteral("sidebar"))->helpText, QStringLiteral("Hide Sidebar"));
  ASSERT_NE(contentToolbarItem(window, QStringLiteral("newItem")), nullptr);
  // The first evaluation watches the folder and applies the options, but remembers nothing.
  EXPECT_EQ(WorkspaceMemory::entry(root, *standard), std::nullopt);
  // Compared by address: the window has to publish the very session and search model of its own
  // content, since menu commands reach a window through these focused values.
  EXPECT_EQ(window.focusedValues().value(workspaceSessionKey()), &session);
  EXPECT_EQ(window.focusedValues().value(folderSearchKey()), &content.search());
  EXPECT_TRUE(window.focusedValues().value(workspaceHistoryKey()).has_value());

  // a.md chosen in the sidebar.
  const QModelIndex aRow = sidebarRow(content, QStringLiteral("a"));
  ASSERT_TRUE(aRow.isValid());
  // Setting the current index in the outline view goes the way of a user's choice, through the
  // sidebar, instead of calling the session. The title follows in a later turn of the event loop,
  // hence the wait.
  content.sidebar()->controller().outlineView->setCurrentIndex(aRow);
  ASSERT_TRUE(testwait::until([&] { return window.title() == QStringLiteral("a"); }));
  EXPECT_EQ(window.subtitle(), QStringLiteral("ws"));
  EXPECT_EQ(*shown.savedDocument, a);
  ASSERT_TRUE(WorkspaceMemory::entry(root, *standard));
  // The choice is kept in two places, the window's scene state above and the memory entry of the
  // folder here, and both must name a.md.
  EXPECT_EQ(WorkspaceMemory::entry(root, *standard)->document, a);
  ASSERT_NE(content.documentPane(), nullptr);
  EXPECT_EQ(content.emptyState(), nullptr);

  // b.md through quick open.
  content.quickOpen().setQuery(QStringLiteral("b"));
  content.quickOpen().show();
  // Set once more after show(), so that "b" is the query in force whether or not showing the panel
  // keeps the earlier text.
  content.quickOpen().setQuery(QStringLiteral("b"));
  // Both conditions matter: the listing must have ended, and open() below needs a match to act on.
  ASSERT_TRUE(
      testwait::until([&] { return !content.quickOpen().isLoading() && !content.quickOpen().matches().isEmpty(); }));
  content.quickOpen().open();
  ASSERT_TRUE(testwait::until([&] { return window.title() == QStringLiteral("b"); }));
  // Waited for separately from the title, as the toolbar item may be refreshed in a later turn
  // than the title.
  ASSERT_TRUE(testwait::until([&] { return contentToolbarItem(window, QStringLiteral("documentBack"))->enabled; }));

  // Back to a: a new navigation generation and a history reveal for it.
  session.tree().setExpanded(sub, false);
  // The history is now a, b, c with c current. That makes the first step back land on b and the
  // second on a.
  ASSERT_TRUE(session.open(c, false));
  // Folded again after c opens, so that finding sub expanded further down can be credited to the
  // forward step and not to this open.
  session.tree().setExpanded(sub, false);
  settle();
  // Read after settle(), so that anything the opening of c still had queued is already counted and
  // the step back accounts for exactly one more.
  const int generation = content.side()->navigationGeneration;
  content.backAction()->trigger();
  // Checked right after the trigger without a wait: the generation goes up and the reveal is
  // queued inside the call, ahead of the title, which is waited for below.
  EXPECT_EQ(content.side()->navigationGeneration, generation + 1);
  // Reveals are kept by document. From c the step back leads to b, so the request has to be
  // pending under b, and it must carry a history position, not a heading.
  const std::optional<EditorReveal> reveal = content.side()->reveals().pending(b);
  ASSERT_TRUE(reveal);
  EXPECT_TRUE(std::holds_alternative<EditorReveal::History>(reveal->value));
  ASSERT_TRUE(testwait::until([&] { return window.title() == QStringLiteral("b"); }));
  content.backAction()->trigger();
  ASSERT_TRUE(testwait::until([&] { return window.title() == QStringLiteral("a"); }));
  ASSERT_TRUE(testwait::until([&] { return contentToolbarItem(window, QStringLiteral("documentForward"))->enabled; }));
  // Two steps back left a current with b and c ahead, so two steps forward pass b and end at c.
  content.forwardAction()->trigger();
  ASSERT_TRUE(testwait::until([&] { return window.title() == QStringLiteral("b"); }));
  // Forward to c expands its folder.
  content.forwardAction()->trigger();
  ASSERT_TRUE(testwait::until([&] { return window.title() == QStringLiteral("c"); }));
  EXPECT_TRUE(session.tree().isExpanded(sub));
  // Folded once more so that expanding sub near the end is a real change and not a repeat of the
  // state the forward step left.
  session.tree().setExpanded(sub, false);
  content.backAction()->trigger();
  ASSERT_TRUE(testwait::until([&] { return window.title() == QStringLiteral("b"); }));

  // The picture covers the editor, which keeps its text and undo.
  MarkdownEditorPane& editor = content.documentPane()->editor();
  // The title can change before the text has arrived, and setText() on the document should replace
  // loaded text.
  ASSERT_TRUE(testwait::until([&] { return session.document() && session.document()->text().contains("Second"); }));
  // The edit leaves a word to look for while the picture covers the editor.
  session.document()->setText(QStringLiteral("# B\n\nSecond note, edited.\n"));
  ASSERT_TRUE(session.activate(img));
  ASSERT_TRUE(testwait::until([&] { return window.title() == QStringLiteral("img.png"); }));
  EXPECT_EQ(window.subtitle(), QStringLiteral("ws"));
  ASSERT_NE(content.previewPane(), nullptr);
  // The layer is made transparent instead of hidden, so Qt still treats it as a shown widget. Each
  // thing that hiding would have done therefore needs its own measure, checked one by one here:
  // the mouse passes through, the opacity is 0, accessibility reports it invisible and the focus
  // gate is closed.
  QWidget& layer = *content.documentLayer();
  EXPECT_TRUE(layer.testAttribute(Qt::WA_TransparentForMouseEvents));
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(layer.graphicsEffect());
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->opacity(), 0.0);
  EXPECT_FALSE(layer.isHidden());
  // An opacity effect alone changes nothing for assistive tools, so the invisible state has to be
  // reported by the layer's own accessible interface.
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&layer);
  ASSERT_NE(accessible, nullptr);
  EXPECT_TRUE(accessible->state().invisible);
  EXPECT_FALSE(content.focusGate()->active());
  EXPECT_EQ(&content.documentPane()->editor(), &editor);
  EXPECT_TRUE(session.document()->text().contains(QStringLiteral("edited")));
  // The pane is gone once the note is back, so previewPane() is asked afresh afterwards and no
  // pointer to it is kept.
  content.previewPane()->backButton()->click();
  ASSERT_TRUE(testwait::until([&] { return window.title() == QStringLiteral("b"); }));
  EXPECT_EQ(content.previewPane(), nullptr);
  EXPECT_FALSE(layer.testAttribute(Qt::WA_TransparentForMouseEvents));
  // The effect is taken off the layer, not set back to opacity 1, so the effect pointer from above
  // must not be used from here on.
  EXPECT_EQ(layer.graphicsEffect(), nullptr);
  EXPECT_TRUE(content.focusGate()->active());

  // Expanding sub: scene state and memory.
  session.tree().setExpanded(sub, true);
  // With a single folder expanded the scene state equals sub itself, while the memory entry below
  // holds a list of one.
  ASSERT_TRUE(testwait::until([&] { return *shown.savedExpanded == sub; }));
  ASSERT_TRUE(WorkspaceMemory::entry(root, *standard));
  EXPECT_EQ(WorkspaceMemory::entry(root, *standard)->expanded, QStringList{sub});
  // An entry is written as a whole, so a change of folders must carry the open document along or
  // it would be lost from the memory.
  EXPECT_EQ(WorkspaceMemory::entry(root, *standard)->document, b);

  // The problem alert, once, cleared by OK.
  session.setProblem(QStringLiteral("The disk is full."));
  ASSERT_TRUE(testwait::until([&] { return !dialogs->sheets.empty(); }));
  // Gives a second alert for the same problem the time to turn up before the sheets are counted.
  settle();
  ASSERT_EQ(dialogs->sheets.size(), 1u);
  EXPECT_EQ(dialogs->sheets[0].first.messageText, QStringLiteral("The Operation Couldn\u2019t Be Completed"));
  EXPECT_EQ(dialogs->sheets[0].first.informativeText, QStringLiteral("The disk is full."));
  EXPECT_EQ(platform::alertButtons(dialogs->sheets[0].first), QStringList{QStringLiteral("OK")});
  // Answers the sheet with button 0, the OK just checked. The problem is cleared inside this call,
  // so no wait is needed.
  dialogs->sheets[0].second(0);
  EXPECT_EQ(session.problem(), std::nullopt);
}

// With "outlineVisible" on, the window's side column shows beside a shown
// document only: not before one is open, not over a picture's preview; the
// pane brings none of its own.
TEST_F(WorkspaceContentTest, TheSideColumnShowsOnlyWhileADocumentIsShown) {
  // Without motion the column shows and hides without an animation that the waits would have to
  // outlast.
  platform::motion::setReduceMotionOverride(true);
  // The override is global to the process. The guard lifts it even when a failed ASSERT leaves the
  // test early, so that later tests are not affected.
  const auto restore = qScopeGuard([] { platform::motion::setReduceMotionOverride(std::nullopt); });
  // Set before the window exists, so the column is wanted from the start and only the lack of a
  // document keeps it away.
  standard->set(true, QStringLiteral("outlineVisible"));
  Shown& shown = show();
  SideColumnInspector& inspector = *shown.content->inspector();
  EXPECT_FALSE(inspector.isShown());
  // isVisibleTo() asks whether the column would show if the content did, so the answer does not
  // depend on the window being on screen.
  EXPECT_FALSE(inspector.column()->isVisibleTo(shown.content));

  ASSERT_TRUE(shown.session->open(a, false));
  ASSERT_TRUE(testwait::until([&] { return inspector.column()->isVisibleTo(shown.content); }));
  ASSERT_NE(shown.content->documentPane(), nullptr);
  // findChildren() searches all levels, so a second column inside the document pane would make
  // this 2.
  EXPECT_EQ(shown.content->findChildren<QWidget*>(QStringLiteral("sideColumn")).size(), 1)
      << "the pane has no column of its own";
  // The note stays open beneath the picture, so it is what is shown that decides about the column,
  // not whether the session has a document.
  ASSERT_TRUE(shown.session->activate(img));
  EXPECT_TRUE(testwait::until([&] { return !inspector.column()->isVisibleTo(shown.content); }));
  ASSERT_TRUE(shown.session->activate(a));
  ASSERT_TRUE(testwait::until([&] { return inspector.column()->isVisibleTo(shown.content); }));
  // The setting also works on a window that is already open, with the document still shown.
  standard->set(false, QStringLiteral("outlineVisible"));
  EXPECT_TRUE(testwait::until([&] { return !inspector.column()->isVisibleTo(shown.content); }));
}

// Scene state and memory part ways here: trashing the open document empties the saved document of
// the window, while the folder's entry goes on naming it.
TEST_F(WorkspaceContentTest, LosingTheDocumentEmptiesSceneStateButKeepsTheMemory) {
  Shown& shown = show();
  WorkspaceSession& session = *shown.session;
  ASSERT_TRUE(session.open(a, false));
  ASSERT_TRUE(testwait::until([&] { return *shown.savedDocument == a; }));
  ASSERT_TRUE(session.trash(a));
  ASSERT_TRUE(testwait::until([&] { return shown.savedDocument->isEmpty(); }));
  EXPECT_EQ(shown.window->title(), QStringLiteral("ws"));
  ASSERT_NE(shown.content->emptyState(), nullptr);
  ASSERT_TRUE(WorkspaceMemory::entry(root, *standard));
  // An entry can thus name a document that is no longer at its path, which whoever restores from
  // the memory has to expect.
  EXPECT_EQ(WorkspaceMemory::entry(root, *standard)->document, a);
}

TEST_F(WorkspaceContentTest, NavigationAndHistoryIgnoreWhatTheyCannotDo) {
  Shown& shown = show();
  WorkspaceContent& content = *shown.content;
  WorkspaceSession& session = *shown.session;

  // No destination: nothing moves.
  const int generation = content.side()->navigationGeneration;
  // With nothing opened yet the history has no entry in either direction. The unchanged generation
  // shows that the call gave up before it asked the editor to move.
  content.goInHistory(WorkspaceHistoryDirection::back);
  content.goInHistory(WorkspaceHistoryDirection::forward);
  EXPECT_EQ(content.side()->navigationGeneration, generation);
  EXPECT_EQ(session.document(), nullptr);

  // Not a Markdown document: nothing opens, in this window or another.
  content.navigate(img, std::nullopt, MarkdownLinkOpenTarget::currentTab);
  content.navigate(root + QStringLiteral("/notes.txt"), std::nullopt, MarkdownLinkOpenTarget::newWindow);
  // Nothing is expected to happen, so there is no condition to wait for. The event loop gets its
  // turns, and then the absence is checked.
  settle();
  EXPECT_EQ(session.document(), nullptr);
  EXPECT_TRUE(WorkspaceWindows::queuedTabs().isEmpty());
  // The one registered window is the one shown above.
  EXPECT_EQ(WorkspaceWindows::registry().size(), 1);

  // A Markdown document in this window's tab opens here.
  content.navigate(a, std::nullopt, MarkdownLinkOpenTarget::currentTab);
  ASSERT_TRUE(testwait::until([&] { return shown.window->title() == QStringLiteral("a"); }));
}

// The session asks through this hook where the reader is. The three parts go through its answers
// in order: a pending history position, the bound editor's position, and nothing.
TEST_F(WorkspaceContentTest, CaptureHookPrefersAPendingHistoryRevealAndAsksOnlyItsOwnEditor) {
  Shown& shown = show();
  WorkspaceContent& content = *shown.content;
  WorkspaceSession& session = *shown.session;
  ASSERT_TRUE(session.captureNavigationPosition);
  ASSERT_TRUE(session.open(a, false));
  settle();

  WorkspaceNavigationPosition position;
  // The range and the hash are made-up marks. Getting exactly these back shows that the answer
  // came from the pending request and not from the editor.
  position.selectedRanges = {platform::Range{3, 2}};
  position.textHash = 42;
  content.side()->reveals().request(EditorReveal::history(position), a);
  const std::optional<WorkspaceNavigationPosition> pending = session.captureNavigationPosition();
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->selectedRanges, position.selectedRanges);
  EXPECT_EQ(pending->textHash, 42);

  // Otherwise the editor's own position, once the proxy is bound to this editor.
  content.side()->reveals().request(EditorReveal::heading(QStringLiteral("A")), a);
  MarkdownEditorProxy& proxy = content.side()->proxy();
  // The proxy is bound some turns after the document opens. Until its bound id equals the
  // session's editor id the hook would have nothing to answer with.
  ASSERT_TRUE(testwait::until([&] { return proxy.boundDocumentID() == session.editorID(); }));
  const std::optional<WorkspaceNavigationPosition> own = session.captureNavigationPosition();
  ASSERT_TRUE(own);
  EXPECT_EQ(own->textHash, qint64(proxy.captureNavigationPosition()->textHash));

  // A window whose proxy is bound to no editor of its session answers nothing.
  Shown& other = show();
  // Nothing is open in the second window. The id is wrapped in an optional because the proxy's
  // side may be empty, and an empty one counts as different too.
  EXPECT_NE(other.content->side()->proxy().boundDocumentID(), std::optional(other.session->editorID()));
  EXPECT_EQ(other.session->captureNavigationPosition(), std::nullopt);
}

TEST_F(WorkspaceContentTest, QueryReplacesTheSidebarByTheResults) {
  Shown& shown = show();
  WorkspaceContent& content = *shown.content;
  EXPECT_FALSE(content.sidebar()->isHidden());
  EXPECT_TRUE(content.searchResults()->isHidden());
  QTest::keyClicks(content.searchField()->textField(), QStringLiteral("note"));
  ASSERT_TRUE(testwait::until([&] { return content.sidebar()->isHidden(); }));
  EXPECT_FALSE(content.searchResults()->isHidden());
  // The selection makes the spaces replace "note". Without it the text would be "note" followed by
  // two spaces, which is still a query.
  content.searchField()->textField()->selectAll();
  // Spaces alone leave the field filled but count as no query, so the sidebar comes back.
  QTest::keyClicks(content.searchField()->textField(), QStringLiteral("  "));
  ASSERT_TRUE(testwait::until([&] { return !content.sidebar()->isHidden(); }));
  EXPECT_TRUE(content.searchResults()->isHidden());
}

// The columns and the pending flag move together: a request with the sidebar hidden shows it,
// keeps the focus pending, and hands it over in a later turn unless the sidebar button is pressed
// in between.
TEST_F(WorkspaceContentTest, SearchFocusShowsTheSidebarFirstAndTheSidebarItemCancelsIt) {
  Shown& shown = show();
  WorkspaceContent& content = *shown.content;
  // A field takes the keyboard focus only in an active window, so the focus waits below depend on
  // this.
  ASSERT_TRUE(activate(*shown.window));

  // Sidebar shown: the field takes the focus at once.
  content.search().requestFocus();
  ASSERT_TRUE(testwait::until([&] { return content.searchField()->isFocused(); }));
  EXPECT_FALSE(content.pendingSearchFocus());
  // The focus is given up so that a later wait for it cannot be met by what is left of this one.
  content.searchField()->setFocused(false);

  // Hidden: shown first, focused later.
  content.sidebarAction()->trigger();
  EXPECT_EQ(content.columns(), WorkspaceContent::Columns::detailOnly);
  EXPECT_TRUE(content.sidebarColumn()->isHidden());
  EXPECT_EQ(contentToolbarItem(*shown.window, QStringLiteral("sidebar"))->helpText, QStringLiteral("Show Sidebar"));
  content.search().requestFocus();
  ASSERT_TRUE(testwait::until([&] { return content.columns() == WorkspaceContent::Columns::all; }));
  // At this moment the column is already back but the field has no focus yet. That gap is what the
  // pending flag records.
  EXPECT_TRUE(content.pendingSearchFocus());
  EXPECT_FALSE(content.sidebarColumn()->isHidden());
  ASSERT_TRUE(testwait::until([&] { return content.searchField()->isFocused(); }));
  EXPECT_FALSE(content.pendingSearchFocus());
  content.searchField()->setFocused(false);

  // Pressing "sidebar" while the focus is pending cancels it.
  content.sidebarAction()->trigger();
  content.search().requestFocus();
  ASSERT_TRUE(testwait::until([&] { return content.pendingSearchFocus(); }));
  content.sidebarAction()->trigger();
  EXPECT_FALSE(content.pendingSearchFocus());
  EXPECT_EQ(content.columns(), WorkspaceContent::Columns::detailOnly);
  // Showing the sidebar again brings no late focus.
  content.setColumns(WorkspaceContent::Columns::all);
  // Time for a forgotten request to act: had it survived the cancelling, the field would take the
  // focus now that the column is back.
  settle();
  EXPECT_FALSE(content.searchField()->isFocused());
}

TEST_F(WorkspaceContentTest, FindInFolderFromTheMenuFocusesTheSearchField) {
  platform::CommandTable table;
  table.add(std::make_unique<FindCommands>());
  Shown& shown = show();
  WorkspaceContent& content = *shown.content;
  ASSERT_TRUE(activate(*shown.window));
  // The commands have to be evaluated for the active window first, or the shortcut would meet a
  // table that does not yet know this window's search.
  ASSERT_TRUE(testwait::until([&] { return !table.needsEvaluation(); }));
  // Hidden beforehand, so that the shortcut has to go the longer way of showing the sidebar and
  // then focusing.
  content.sidebarAction()->trigger();
  ASSERT_EQ(content.columns(), WorkspaceContent::Columns::detailOnly);

  // Sent to the window's frame and not to the search field, so that the key is handled as a menu
  // shortcut.
  QTest::keyClick(shown.window->frame(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(testwait::until([&] { return content.columns() == WorkspaceContent::Columns::all; }));
  ASSERT_TRUE(testwait::until([&] { return content.searchField()->isFocused(); }));
}

TEST_F(WorkspaceContentTest, SortOrderSettingReSortsEveryWindow) {
  Shown& first = show();
  // Both references are used after this second call, so the fixture must leave the first window in
  // place when it adds another.
  Shown& second = show();
  EXPECT_EQ(first.session->tree().options().sortOrder, WorkspaceSortOrder::name);
  standard->set(QStringLiteral("modified"), QStringLiteral("sidebarSortOrder"));
  // The setting is written once to the shared defaults and no window is told directly. One wait
  // covers both sessions, as they may follow in different turns.
  ASSERT_TRUE(testwait::until([&] {
    return first.session->tree().options().sortOrder == WorkspaceSortOrder::modified &&
           second.session->tree().options().sortOrder == WorkspaceSortOrder::modified;
  }));
  standard->set(true, QStringLiteral("sidebarDescending"));
  ASSERT_TRUE(testwait::until([&] { return second.session->tree().options().descending; }));
}

TEST_F(WorkspaceContentTest, NewItemButtonMakesADocumentOnAPlainClick) {
  Shown& shown = show();
  QToolButton* button = shown.content->newItemButton();
  ASSERT_NE(button, nullptr);
  // With a delayed popup a plain click fires the button itself, and the menu opens on press and
  // hold.
  EXPECT_EQ(button->popupMode(), QToolButton::DelayedPopup);
  ASSERT_NE(button->menu(), nullptr);
  QStringList entries;
  for (QAction* action : button->menu()->actions()) entries << action->text();
  EXPECT_EQ(entries, (QStringList{QStringLiteral("New Document"), QStringLiteral("New Folder")}));
  button->click();
  ASSERT_TRUE(testwait::until([&] { return shown.session->document() != nullptr; }));
  // Entry 1 is "New Folder" by the order checked above. The session then has a selection to show
  // for it.
  button->menu()->actions()[1]->trigger();
  ASSERT_TRUE(testwait::until([&] { return shown.session->selection.has_value(); }));
}

// A folder one note past the document index's listing limit, that note
// sorted last: Open Quickly finds it all the same.
TEST_F(WorkspaceContentTest, OpenQuicklyFindsANotePastTheListingLimit) {
  // 200 folders with workspaceLimit / 200 notes each. The division is whole, so the limit has to
  // be a multiple of 200 for these notes alone to fill it.
  for (int f = 0; f < 200; ++f) {
    // The number is padded to three digits, so 7 gives "f007" and the folders sort in the order
    // they are made.
    const QString many = folder(QStringLiteral("ws/many/f%1").arg(f, 3, 10, QLatin1Char('0')));
    for (int n = 0; n < DocumentIndex::workspaceLimit / 200; ++n) {
      // Opening for writing creates an empty file, which is enough, as the search goes by name.
      QFile note(many + QStringLiteral("/n%1.md").arg(n));
      ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    }
  }
  // Written before the window is shown, so that the first listing already meets it. By name it
  // comes after "many", behind all the notes made above.
  const QString last = file(QStringLiteral("ws/zz last.md"), "# Last\n");
  Shown& shown = show();
  QuickOpenModel& quickOpen = shown.content->quickOpen();
  quickOpen.show();
  quickOpen.setQuery(QStringLiteral("zz last"));
  // isRanking() is part of the condition so that first() is not read from a list still being
  // ranked. The wait gets a larger limit because the folder is so full.
  ASSERT_TRUE(testwait::until(
      [&] { return !quickOpen.isLoading() && !quickOpen.isRanking() && !quickOpen.matches().isEmpty(); }, 60000));
  EXPECT_EQ(quickOpen.matches().first().file.url, last);
}

}  // namespace
}  // namespace nv::testing
