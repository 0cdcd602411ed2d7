// SPDX-License-Identifier: GPL-3.0-or-later
// Opening documents from a workspace window: in the same window, in a new
// tab or window of the same folder placed beside it, and what a document
// that cannot be saved or a missing heading prevents.
#include <gtest/gtest.h>

#include "App/notes/EditorReveals.h"
#include "App/shell/WorkspaceWindows.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "MarkdownEngine/commands/MarkdownLinkOpenTarget.h"
#include "MarkdownEngine/coordinator/MarkdownEditorProxy.h"
#include "Platform/window/WindowTabGroup.h"
#include "tests/App/shell/WorkspaceWindowsFixture.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

using nv::testing::WorkspaceWindowsTest;

// The opener from the fixture makes and registers a window inside the call that requests a tab, so
// `requested` and `opened` grow in step. The test follows one `openDocument` call: the source is
// saved, a tab description is requested, its window registers, and the next event loop turn moves
// that window beside the source.
TEST_F(WorkspaceWindowsTest, DocumentInANewTabStandsRightAfterItsSource) {
  const QString ws = folder(QStringLiteral("ws"));
  const QString a = file(QStringLiteral("ws/notes/a.md"), "# A\n");
  const QString b = file(QStringLiteral("ws/notes/deep/b.md"), "# Intro\n");
  folder(QStringLiteral("ws/zeta"));
  installWindowOpener();
  WorkspaceWindows::openFolder(ws, a);
  ASSERT_EQ(opened.size(), 1u);
  // Held by value, because opening the second window appends to `opened` and may reallocate it,
  // which would leave a reference to its first element dangling.
  const Opened source = opened[0];
  ASSERT_EQ(source.session->document()->url(), a);
  source.session->tree().setExpanded(ws + QStringLiteral("/zeta"), true);
  source.session->tree().reveal(a);
  // The fixture sets `saveDelay` to 3600, so no delayed save comes in time. The edit can only
  // reach the disk if `openDocument` saves it before asking for the tab.
  source.session->document()->setText(QStringLiteral("# A edited\n"));

  const auto intro = EditorReveal::heading(QStringLiteral("Intro"));
  // The document is passed by way of a symbolic link in the workspace root. The tab, and later the
  // pending reveal, must name the file it leads to, or the reveal would wait under a path the new
  // window never shows.
  WorkspaceWindows::openDocument(link(QStringLiteral("b-link.md"), b), intro, MarkdownLinkOpenTarget::newTab,
                                 source.window, source.session, source.side);
  EXPECT_EQ(contents(a), "# A edited\n") << "saved first";
  // The first request came from `openFolder`, the second from `openDocument`.
  ASSERT_EQ(requested.size(), 2);
  const WorkspaceTab& tab = requested.last();
  EXPECT_EQ(tab.root, QUrl::fromLocalFile(ws));
  EXPECT_EQ(tab.initial, WorkspaceTab::Content::document(QUrl::fromLocalFile(b)));
  // The new tab takes over the folders open in the source's tree: `zeta`, expanded by hand, and
  // `notes`, the parent of a.md. `notes/deep`, where b.md lies, is not among them.
  EXPECT_EQ(tab.expanded, (QStringList{ws + QStringLiteral("/notes"), ws + QStringLiteral("/zeta")}));
  EXPECT_TRUE(WorkspaceWindows::pendingFolders().isEmpty());

  ASSERT_EQ(opened.size(), 2u);
  const Opened placed = opened[1];
  // Registration only schedules the placement. The window joins the source's tab group when the
  // event loop turns, so the group cannot be checked before this.
  testwait::turn();
  ASSERT_NE(placed.window->tabGroup(), nullptr);
  EXPECT_EQ(placed.window->tabGroup()->windows(), (QList<platform::TabbedWindow*>{source.window, placed.window}));
  EXPECT_EQ(placed.window->frame(), source.window->frame());
  EXPECT_EQ(placed.window->frame()->pages().size(), 2);
  EXPECT_EQ(placed.side->reveals().pending(b), intro);

  // The source closes: its session shuts down and its side lets go.
  source.side->navigate = [](const QString&, const std::optional<EditorReveal>&, MarkdownLinkOpenTarget) {};
  // Together with the handler set above, this gives the side something to let go of. Without them
  // the checks after the close would hold even if closing cleared nothing.
  source.side->reveals().request(EditorReveal::heading(QStringLiteral("A")), a);
  ASSERT_TRUE(source.window->performClose());
  EXPECT_TRUE(source.session->isShutDown());
  EXPECT_FALSE(source.side->navigate);
  EXPECT_FALSE(source.side->reveals().isPending(a));
  EXPECT_EQ(source.side->window, nullptr);
  // Both windows show the same folder, but each has a session of its own, so closing one must not
  // end the other.
  EXPECT_FALSE(placed.session->isShutDown());
}

TEST_F(WorkspaceWindowsTest, UnsavableDocumentOpensNoTabOrWindow) {
  const QString ws = folder(QStringLiteral("ws"));
  // `makeUnsavable` replaces the document's whole folder with a plain file, so a.md needs a
  // subfolder. b.md lies outside it and still exists, which leaves the failed save as the only
  // reason not to open it.
  const QString a = file(QStringLiteral("ws/sub/a.md"), "# A\n");
  const QString b = file(QStringLiteral("ws/b.md"), "# B\n");
  installWindowOpener();
  WorkspaceWindows::openFolder(ws, a);
  const Opened source = opened.at(0);
  source.session->document()->setText(QStringLiteral("# A changed\n"));
  makeUnsavable(a);

  // The failed save leaves the edit in place, so the second target meets the same obstacle as the
  // first.
  for (const MarkdownLinkOpenTarget target : {MarkdownLinkOpenTarget::newTab, MarkdownLinkOpenTarget::newWindow}) {
    WorkspaceWindows::openDocument(b, std::nullopt, target, source.window, source.session, source.side);
  }
  // The single request is the one `openFolder` made for the source window.
  EXPECT_EQ(requested.size(), 1);
  EXPECT_TRUE(WorkspaceWindows::placements().isEmpty());
  EXPECT_TRUE(source.session->problem().has_value());
}

// The opener here only counts and registers no window, so nothing ever claims the placement. The
// short lifetime is set before the request so that it applies to it, and the fixture puts the
// default back afterwards.
TEST_F(WorkspaceWindowsTest, UnclaimedPlacementExpires) {
  WorkspaceWindows::pendingLifetime() = 0.05;
  const QString ws = folder(QStringLiteral("ws"));
  const QString b = file(QStringLiteral("ws/b.md"), "# B\n");
  const Opened source = registerNew(ws);
  int opens = 0;
  WorkspaceWindows::installOpener([&](const WorkspaceTab&) { ++opens; });

  WorkspaceWindows::openDocument(b, std::nullopt, MarkdownLinkOpenTarget::newWindow, source.window, source.session,
                                 source.side);
  EXPECT_EQ(opens, 1);
  // The placement is there right after the call, which shows that its later absence comes from
  // expiry and not from never having been entered.
  ASSERT_EQ(WorkspaceWindows::placements().size(), 1);
  EXPECT_FALSE(WorkspaceWindows::placements().cbegin().value()->asTab);
  EXPECT_TRUE(testwait::until([] { return WorkspaceWindows::placements().isEmpty(); }));
}

// No opener is installed, since `currentTab` works on the given session alone. The three calls
// build on each other: b.md with a reveal, a.md without one, then a path that does not exist,
// after which a.md must still be shown.
TEST_F(WorkspaceWindowsTest, DocumentInTheSameWindow) {
  const QString ws = folder(QStringLiteral("ws"));
  const QString a = file(QStringLiteral("ws/a.md"), "# A\n");
  const QString b = file(QStringLiteral("ws/sub/b.md"), "# B\n");
  const Opened shown = registerNew(ws);
  ASSERT_TRUE(shown.session->open(a, false));

  const auto find = EditorReveal::find(QStringLiteral("B"), 0);
  WorkspaceWindows::openDocument(b, find, MarkdownLinkOpenTarget::currentTab, shown.window, shown.session, shown.side);
  EXPECT_EQ(shown.session->document()->url(), b);
  // Opening the document also expands its parent folders in the tree, here `sub`.
  EXPECT_TRUE(shown.session->tree().isExpanded(ws + QStringLiteral("/sub")));
  EXPECT_EQ(shown.side->reveals().pending(b), find);

  // Without a reveal, a waiting one is dropped.
  WorkspaceWindows::openDocument(a, std::nullopt, MarkdownLinkOpenTarget::currentTab, shown.window, shown.session,
                                 shown.side);
  EXPECT_EQ(shown.session->document()->url(), a);
  EXPECT_FALSE(shown.side->reveals().isPending(b));

  // A document that does not open leaves no reveal.
  const QString missing = ws + QStringLiteral("/gone/c.md");
  WorkspaceWindows::openDocument(missing, find, MarkdownLinkOpenTarget::currentTab, shown.window, shown.session,
                                 shown.side);
  EXPECT_EQ(shown.session->document()->url(), a);
  EXPECT_FALSE(shown.side->reveals().isPending(missing));
  // The tree is left alone as well, so a failed open does not mark a folder as expanded.
  EXPECT_FALSE(shown.session->tree().isExpanded(ws + QStringLiteral("/gone")));
}

// Whether a heading exists is answered by the editor that shows the document, so this test needs a
// real one, bound to the side's proxy.
TEST_F(WorkspaceWindowsTest, MissingHeadingOfTheShownDocumentChangesNothing) {
  const QString ws = folder(QStringLiteral("ws"));
  const QString a = file(QStringLiteral("ws/a.md"), "# Present\n\ntext\n");
  const Opened shown = registerNew(ws);
  ASSERT_TRUE(shown.session->open(a, false));
  test::WrapperHost editor{QStringLiteral("# Present\n\ntext\n")};
  // The proxy and the document ID must be set before `make()`. The host's text equals the file's,
  // so a heading is looked up in the same content the session has open.
  editor.wrapper.editorProxy = shown.side->sharedProxy();
  editor.wrapper.documentId = shown.session->editorID();
  editor.make();
  ASSERT_TRUE(editor.show());
  // Without this binding the proxy would not stand for the shown document, and the missing heading
  // below would not be tested.
  ASSERT_EQ(shown.side->proxy().boundDocumentID(), shown.session->editorID());

  // `auto` makes a copy here, so the size compared later is the one from before the calls.
  const auto history = shown.session->backHistory();
  WorkspaceWindows::openDocument(a, EditorReveal::heading(QStringLiteral("Absent")), MarkdownLinkOpenTarget::currentTab,
                                 shown.window, shown.session, shown.side);
  EXPECT_EQ(shown.session->backHistory().size(), history.size()) << "no history entry";
  EXPECT_FALSE(shown.side->reveals().isPending(a));

  // A heading it has is revealed, and the visit recorded.
  WorkspaceWindows::openDocument(a, EditorReveal::heading(QStringLiteral("present")),
                                 MarkdownLinkOpenTarget::currentTab, shown.window, shown.session, shown.side);
  // The document stays the same, yet the visit to a heading counts as a step in the history. The
  // request says "present" while the text says "Present", so the match does not depend on case.
  EXPECT_EQ(shown.session->backHistory().size(), history.size() + 1);
  EXPECT_TRUE(shown.side->reveals().isPending(a));
}

}  // namespace
}  // namespace nv
