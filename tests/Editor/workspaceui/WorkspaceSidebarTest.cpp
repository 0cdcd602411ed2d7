// SPDX-License-Identifier: GPL-3.0-or-later
// The workspace sidebar over a temporary workspace and its session: rows
// and labels, selection and activation, following the shown file, node
// identity across reloads, expansion, drag and drop, rename requests and
// styles. State is asserted through the model and the session, never pixels.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QMimeData>
#include <QSignalSpy>

#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Editor/workspace/WorkspaceTree.h"
#include "Editor/workspaceui/WorkspaceCellDelegate.h"
#include "Editor/workspaceui/WorkspaceOutlineModel.h"
#include "Editor/workspaceui/WorkspaceOutlineView.h"
#include "Editor/workspaceui/WorkspaceSidebar.h"
#include "Platform/runtime/UndoManager.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WorkspaceSessionSandbox.h"

namespace nv {
namespace {

using Node = WorkspaceSidebarController::Node;
using Proposal = WorkspaceSidebarController::DropProposal;

// Checks the sidebar's controller and model against a real session on sandbox files; the sidebar
// is given a size but not shown. SetUp lays out the folders and builds the session, while the
// tests create the sidebar themselves, because some need a document open or a file written first.
// Changes travel both ways: selecting or expanding a row updates the session and its tree, and a
// reload, a rename or a file opened there comes back to the rows, often some turns later. Nodes
// are compared by pointer to prove that a row was kept and not rebuilt.
SidebarStyle sampleStyle() {
  return {platform::Color::srgb(0.8, 0.8, 0.9), std::nullopt,
          platform::Color::srgb(0.1, 0.2, 0.3), platform::Color::srgb(0.4, 0.4, 0.4),
          platform::Color::srgb(0.2, 0.5, 0.9), 10};
}

class WorkspaceSidebarTest : public testing::WorkspaceSessionSandbox {
 protected:
  void SetUp() override {
    WorkspaceSessionSandbox::SetUp();
    // The folder drafts.old has a dot in its name, which lets the label test show that only files
    // lose an extension.
    for (const char* folder : {"ws/Archive", "ws/Drafts/Inner", "ws/drafts.old", "cloud"}) {
      ASSERT_TRUE(QDir().mkpath(path(QString::fromLatin1(folder))));
    }
    for (const char* name : {"a.md", "notes.md", "pic.png", "clip.mp4", "Drafts/d.md", "Drafts/Inner/deep.md"}) {
      write(ws(QString::fromLatin1(name)), "text\n");
    }
    write(path("cloud/c.md"), "cloud\n");
    session = std::make_unique<WorkspaceSession>(path("ws"), WorkspaceFileOperations(), false);
    session->setCloudFolders({path("cloud")});
  }
  void TearDown() override {
    // The sidebar works on the session by reference, so it goes before the base class cleans up.
    sidebar.reset();
    WorkspaceSessionSandbox::TearDown();
  }

  void makeSidebar(std::optional<SidebarStyle> style = std::nullopt) {
    sidebar = std::make_unique<WorkspaceSidebar>(*session, std::move(style), nullptr);
    sidebar->resize(240, 400);
  }
  // This and the accessors built on it need makeSidebar to have run, since they reach through the
  // sidebar.
  WorkspaceSidebarController& controller() { return sidebar->controller(); }
  WorkspaceOutlineModel& model() { return controller().model(); }
  WorkspaceOutlineView& view() { return *controller().outlineView; }
  // Lets the sidebar take over what changed: its re-reading waits for the next turn.
  static void settle() {
    testwait::turn();
    testwait::turn();
  }
  // With no argument this is the cloud root itself, without a trailing slash, as its row is looked
  // up by exactly that url.
  QString cloud(const QString& relative = {}) const {
    const QString folder = platform::paths::canonical(path(QStringLiteral("cloud")));
    return relative.isEmpty() ? folder : folder + u'/' + relative;
  }
  QModelIndex row(const QString& url) { return controller().rowOfURL(url).value_or(QModelIndex()); }
  QStringList labels(const QModelIndex& parent = {}) {
    QStringList result;
    for (int i = 0; i < model().rowCount(parent); ++i) result.append(model().index(i, 0, parent).data().toString());
    return result;
  }
  // Empty when no row is selected, which keeps that case apart from any url.
  std::optional<QString> selectedURL() {
    const Node* node = controller().selectedNode();
    return node ? std::optional(node->item.url) : std::nullopt;
  }
  // The weight marks the row of the shown document, so this tells which file the outline takes as
  // shown.
  bool isSemibold(const QString& url) { return row(url).data(Qt::FontRole).value<QFont>().weight() == QFont::DemiBold; }
  void select(const QString& url) {
    view().selectionModel()->setCurrentIndex(row(url), QItemSelectionModel::ClearAndSelect);
  }
  // mimeData hands over a new object that the caller owns. It is null for a row that cannot be
  // dragged, such as a cloud root.
  std::unique_ptr<QMimeData> dragOf(const QString& url) {
    return std::unique_ptr<QMimeData>(model().mimeData({row(url)}));
  }
  // Null for a url without a node. Holding the shared pointer keeps the old node alive, so a
  // rebuilt node cannot reuse its address and pass a comparison by chance.
  std::shared_ptr<Node> node(const QString& url) { return controller().nodes.value(url); }

  std::unique_ptr<WorkspaceSidebar> sidebar;
};

TEST_F(WorkspaceSidebarTest, SelectsFollowsTheShownFileAndMovesByDragWithUndo) {
  makeSidebar();
  // Cloud folders come first, then the workspace's own items directly at the top level. The names
  // are taken from the tree so that the test does not fix a sort order.
  QStringList expected{QStringLiteral("cloud")};
  for (const WorkspaceItem& item : session->tree().children(ws())) expected.append(item.displayName(false));
  EXPECT_EQ(labels(), expected);
  EXPECT_TRUE(expected.contains(u"notes") && expected.contains(u"Drafts"));
  EXPECT_FALSE(selectedURL()) << "nothing is shown yet";

  select(ws("notes.md"));
  // Selecting the row opens the file within the same call; only the weight of the label needs the
  // turns that follow.
  EXPECT_EQ(session->document()->url(), ws("notes.md"));
  EXPECT_EQ(session->selection, ws("notes.md"));
  settle();
  EXPECT_TRUE(isSemibold(ws("notes.md")));
  EXPECT_FALSE(isSemibold(ws("a.md")));

  // Quick open elsewhere: the folders above open, once listed off the main
  // thread, and the row follows.
  ASSERT_TRUE(session->open(ws("Drafts/Inner/deep.md"), false));
  ASSERT_TRUE(testwait::until([&] { return selectedURL() == ws("Drafts/Inner/deep.md"); }));
  EXPECT_TRUE(view().isExpanded(row(ws("Drafts"))));
  EXPECT_TRUE(view().isExpanded(row(ws("Drafts/Inner"))));
  EXPECT_EQ(selectedURL(), ws("Drafts/Inner/deep.md"));
  EXPECT_EQ(view().currentIndex(), row(ws("Drafts/Inner/deep.md")));
  EXPECT_TRUE(isSemibold(ws("Drafts/Inner/deep.md")));
  EXPECT_FALSE(isSemibold(ws("notes.md")));
  EXPECT_TRUE(session->tree().isExpanded(ws("Drafts/Inner")));

  // Drag a.md onto the Archive row.
  const auto drag = dragOf(ws("a.md"));
  ASSERT_TRUE(drag);
  // A child index of -1 means onto the row itself; any other index means between its children.
  Proposal proposal{node(ws("Archive")).get(), -1};
  // The proposal goes in by reference and may be retargeted, so the drop below uses the one that
  // was checked.
  ASSERT_EQ(controller().validateDrop(&view(), *drag, proposal), Qt::MoveAction);
  ASSERT_TRUE(controller().acceptDrop(*drag, proposal));
  EXPECT_TRUE(QFileInfo::exists(ws("Archive/a.md")));
  settle();
  EXPECT_FALSE(labels().contains(u"a"));
  // The drop also opens the target folder, which makes the moved file visible.
  EXPECT_TRUE(view().isExpanded(row(ws("Archive"))));
  EXPECT_EQ(labels(row(ws("Archive"))), QStringList{QStringLiteral("a")});

  session->undoManager().undo();
  settle();
  EXPECT_TRUE(QFileInfo::exists(ws("a.md")));
  EXPECT_TRUE(labels().contains(u"a"));
  EXPECT_TRUE(labels(row(ws("Archive"))).isEmpty());
}

TEST_F(WorkspaceSidebarTest, RevealsAFileOfACloudFolderAndNothingOutside) {
  makeSidebar();
  ASSERT_TRUE(session->open(cloud("c.md"), false));
  ASSERT_TRUE(testwait::until([&] { return selectedURL() == cloud("c.md"); }));
  EXPECT_TRUE(view().isExpanded(row(cloud())));
  EXPECT_EQ(selectedURL(), cloud("c.md"));

  // An image outside every root has no row: nothing stays selected.
  write(path("outside.png"), "png");
  // The revision is the one the controller already has, so no change of the tree is announced and
  // only the shown file differs.
  controller().update(controller().revision, path("outside.png"), std::nullopt, nullptr);
  EXPECT_FALSE(selectedURL());
}

TEST_F(WorkspaceSidebarTest, LabelsTooltipsAndIcons) {
  makeSidebar();
  struct Case {
    QString url, label, tooltip, icon, description;
  };
  // The label drops a file's extension while the tooltip keeps the full name. The cloud root has
  // an icon of its own but is still described as a folder.
  const QList<Case> cases{
      {ws("notes.md"), "notes", "notes.md", "doc.text", "Document"},
      {ws("drafts.old"), "drafts.old", "drafts.old", "folder", "Folder"},
      {ws("pic.png"), "pic", "pic.png", "photo", "Image"},
      {ws("clip.mp4"), "clip", "clip.mp4", "video", "Video"},
      {cloud(), "cloud", "cloud", "icloud", "Folder"},
  };
  for (const Case& c : cases) {
    const QModelIndex index = row(c.url);
    ASSERT_TRUE(index.isValid()) << c.url.toStdString();
    EXPECT_EQ(index.data(), c.label);
    EXPECT_EQ(index.data(Qt::ToolTipRole), c.tooltip);
    EXPECT_EQ(index.data(WorkspaceOutlineModel::iconNameRole), c.icon);
    EXPECT_EQ(index.data(Qt::AccessibleDescriptionRole), c.description);
  }
  EXPECT_EQ(view().accessibleName(), QStringLiteral("Folder Contents"));

  // A changed copy is applied, so the other listing options keep their values.
  WorkspaceListingOptions options = session->tree().options();
  options.showExtensions = true;
  session->tree().apply(options);
  settle();
  EXPECT_EQ(row(ws("notes.md")).data(), QStringLiteral("notes.md"));
  // A folder's label was already complete, so showing extensions leaves it as it is.
  EXPECT_EQ(row(ws("drafts.old")).data(), QStringLiteral("drafts.old"));
}

TEST_F(WorkspaceSidebarTest, SelectingFoldersAndFilesTheSessionWillNotOpen) {
  // Opened before the sidebar exists: its first selection has to come from the session's state,
  // not from a change it observed.
  ASSERT_TRUE(session->open(ws("a.md"), false));
  makeSidebar();
  EXPECT_EQ(selectedURL(), ws("a.md"));

  select(ws("Archive"));
  EXPECT_EQ(session->selection, ws("Archive"));
  EXPECT_EQ(session->document()->url(), ws("a.md")) << "a folder opens nothing";

  // The shown document cannot be saved, so the session stays on it.
  session->document()->setText(QStringLiteral("changed\n"));
  ASSERT_TRUE(QFile::remove(ws("a.md")));
  // A folder that is not empty now holds the document's path, so saving the changed text fails and
  // the session cannot leave the document.
  ASSERT_TRUE(QDir().mkpath(ws("a.md/blocker")));
  select(ws("notes.md"));
  EXPECT_EQ(session->document()->url(), ws("a.md"));
  // The refusal rolls back both sides at once: the session's selection and the outline's row
  // return to the open file without a turn in between.
  EXPECT_EQ(session->selection, ws("a.md"));
  EXPECT_EQ(selectedURL(), ws("a.md"));
}

TEST_F(WorkspaceSidebarTest, ExpansionAndNodeIdentityAcrossReloads) {
  makeSidebar();
  // Opened from the top down, so the nested row is looked up after its parent has opened.
  view().expand(row(ws("Drafts")));
  view().expand(row(ws("Drafts/Inner")));
  EXPECT_TRUE(session->tree().isExpanded(ws("Drafts/Inner")));
  // These pointers are taken before the first reload; the comparisons below show that the nodes
  // are carried over, nested ones included.
  const auto top = node(ws("notes.md"));
  const auto drafts = node(ws("Drafts"));
  const auto inner = node(ws("Drafts/Inner"));
  const auto deep = node(ws("Drafts/Inner/deep.md"));
  ASSERT_TRUE(top && drafts && inner && deep);

  // A reload keeps every listed node and what was expanded.
  write(ws("fresh.md"), "fresh\n");
  session->tree().reloadAll();
  settle();
  ASSERT_TRUE(labels().contains(u"fresh"));
  EXPECT_EQ(node(ws("notes.md")), top);
  EXPECT_EQ(node(ws("Drafts/Inner/deep.md")), deep);
  EXPECT_TRUE(view().isExpanded(row(ws("Drafts/Inner"))));
  EXPECT_TRUE(session->tree().isExpanded(ws("Drafts/Inner")));

  // A collapse by hand is recorded and outlasts a reload; what changed in
  // the collapsed folder shows when it opens again.
  view().collapse(row(ws("Drafts/Inner")));
  EXPECT_FALSE(session->tree().isExpanded(ws("Drafts/Inner")));
  write(ws("fresher.md"), "fresher\n");
  // Written into the folder that was just collapsed, so the reload meets a change that no visible
  // row shows.
  write(ws("Drafts/Inner/deeper.md"), "deeper\n");
  session->tree().reloadAll();
  settle();
  EXPECT_EQ(node(ws("Drafts/Inner")), inner);
  EXPECT_EQ(node(ws("Drafts")), drafts);
  EXPECT_FALSE(view().isExpanded(row(ws("Drafts/Inner"))));
  view().expand(row(ws("Drafts/Inner")));
  // Opening the folder lists its current contents: the new file appears beside deep.md, whose node
  // is still the old one.
  EXPECT_EQ(labels(row(ws("Drafts/Inner"))), (QStringList{QStringLiteral("deep"), QStringLiteral("deeper")}));
  EXPECT_EQ(node(ws("Drafts/Inner/deep.md")), deep);

  // Double clicks fold a folder and open it again; a file does nothing more.
  const QModelIndex archive = row(ws("Archive"));
  // The handler is called directly. No reload happens between the calls, so the same index can
  // serve for all of them.
  controller().doubleClicked(archive);
  EXPECT_TRUE(view().isExpanded(archive));
  EXPECT_TRUE(session->tree().isExpanded(ws("Archive")));
  controller().doubleClicked(archive);
  EXPECT_FALSE(view().isExpanded(archive));
  EXPECT_FALSE(session->tree().isExpanded(ws("Archive")));
}

// A change of the tree moves only the rows that came or went: no reload of
// the whole outline, the other rows keep their nodes, expansion and
// selection; a folder that goes takes its rows along, and one renamed
// opens under its new name as it was.
TEST_F(WorkspaceSidebarTest, ATreeChangeMovesOnlyTheRowsThatCameOrWent) {
  // Archive gets a file so that it has a row to show, which makes its open state visible after the
  // rename below.
  write(ws("Archive/kept.md"), "kept\n");
  makeSidebar();
  view().expand(row(ws("Drafts")));
  view().expand(row(ws("Drafts/Inner")));
  view().expand(row(ws("Archive")));
  select(ws("notes.md"));
  settle();
  const auto notes = node(ws("notes.md"));
  // The spies are attached once the rows have settled, so they count only what the following
  // changes cause.
  QSignalSpy resets(&model(), &QAbstractItemModel::modelReset);
  QSignalSpy inserted(&model(), &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(&model(), &QAbstractItemModel::rowsRemoved);

  write(ws("b.md"), "b\n");
  write(ws("Drafts/Inner/deeper.md"), "deeper\n");
  session->tree().reloadAll();
  settle();
  // One signal for b.md at the top level and one for deeper.md in the open inner folder; a rebuilt
  // outline would report a reset instead.
  EXPECT_EQ(inserted.count(), 2) << "one row in each folder";
  EXPECT_EQ(removed.count(), 0);
  QStringList top{QStringLiteral("cloud")};
  for (const WorkspaceItem& item : session->tree().children(ws())) top.append(item.displayName(false));
  EXPECT_EQ(labels(), top);
  EXPECT_TRUE(top.contains(u"b"));
  EXPECT_EQ(labels(row(ws("Drafts/Inner"))), (QStringList{QStringLiteral("deep"), QStringLiteral("deeper")}));
  EXPECT_EQ(node(ws("notes.md")), notes);
  EXPECT_EQ(selectedURL(), ws("notes.md"));
  EXPECT_TRUE(view().isExpanded(row(ws("Drafts/Inner"))));

  ASSERT_TRUE(QDir(ws("Drafts")).removeRecursively());
  session->tree().reloadAll();
  settle();
  // Removing Drafts is a single signal for its own row; the rows below it go along without signals
  // of their own.
  EXPECT_EQ(removed.count(), 1);
  EXPECT_FALSE(labels().contains(u"Drafts"));
  EXPECT_FALSE(node(ws("Drafts/Inner/deep.md")));
  // What was remembered about the nested folder has to go as well, or a later folder of the same
  // name could meet stale children.
  EXPECT_FALSE(controller().childCache.contains(ws("Drafts/Inner")));

  // Renamed through the session, not on disk, so the open state can be carried from the old url to
  // the new one.
  ASSERT_TRUE(session->rename(ws("Archive"), QStringLiteral("Attic")));
  settle();
  ASSERT_TRUE(row(ws("Attic")).isValid());
  EXPECT_TRUE(view().isExpanded(row(ws("Attic"))));
  EXPECT_EQ(labels(row(ws("Attic"))), QStringList{QStringLiteral("kept")});
  EXPECT_FALSE(node(ws("Archive")));
  EXPECT_EQ(selectedURL(), ws("notes.md"));
  // Counted over all three changes: the addition, the removal and the rename.
  EXPECT_EQ(resets.count(), 0);
}

TEST_F(WorkspaceSidebarTest, ARevisionDuringARenameWaitsForItsEnd) {
  makeSidebar();
  // The state is set by hand and no editor opens, so only the controller's waiting is under test.
  controller().renaming = WorkspaceSidebarController::Rename{ws("notes.md"), QStringLiteral("notes"), false};
  write(ws("later.md"), "later\n");
  session->tree().reloadAll();
  settle();
  // The change is remembered, not lost: the flag is set while the rows stay as they were.
  EXPECT_TRUE(controller().needsReload);
  EXPECT_FALSE(labels().contains(u"later"));
  EXPECT_FALSE(controller().pasteboardWriter(node(ws("notes.md")).get())) << "no drags while renaming";

  controller().renaming.reset();
  // Clearing the field by hand triggers nothing, so the waiting reload is run here; it also clears
  // the flag.
  controller().reloadOutline();
  EXPECT_FALSE(controller().needsReload);
  EXPECT_TRUE(labels().contains(u"later"));
}

TEST_F(WorkspaceSidebarTest, DropsLandOnFoldersFromThisViewOnly) {
  makeSidebar();
  view().expand(row(ws("Drafts")));
  const Node* drafts = node(ws("Drafts")).get();
  const auto drag = dragOf(ws("notes.md"));
  const auto dragOut = dragOf(ws("Drafts/d.md"));
  ASSERT_TRUE(drag && dragOut);
  struct Case {
    const char* what;
    const QMimeData* data;
    Proposal proposal;
    Proposal retargeted;
  };
  // Each drop is turned into one onto a whole folder, with index -1, and a null node stands for
  // the workspace root. A position between rows is given up, and a file row stands for the folder
  // around it. The two drops into the root use d.md, because notes.md already lies there.
  const QList<Case> cases{
      {"onto a file in a folder", drag.get(), {node(ws("Drafts/d.md")).get(), -1}, {drafts, -1}},
      {"between rows of an expanded folder", drag.get(), {drafts, 1}, {drafts, -1}},
      {"onto empty space", dragOut.get(), {nullptr, 9}, {nullptr, -1}},
      {"onto a top-level file", dragOut.get(), {node(ws("pic.png")).get(), -1}, {nullptr, -1}},
  };
  for (const Case& c : cases) {
    Proposal proposal = c.proposal;
    EXPECT_EQ(controller().validateDrop(&view(), *c.data, proposal), Qt::MoveAction) << c.what;
    EXPECT_EQ(proposal, c.retargeted) << c.what;
  }
  // notes.md is already in the root, so this drop is refused, although the same position is
  // accepted for d.md.
  Proposal intoItsOwnFolder{nullptr, 2};
  EXPECT_EQ(controller().validateDrop(&view(), *drag, intoItsOwnFolder), Qt::IgnoreAction) << "nothing would move";
  Proposal fromElsewhere{drafts, -1};
  QObject otherView;
  EXPECT_EQ(controller().validateDrop(&otherView, *drag, fromElsewhere), Qt::IgnoreAction);
  // A null source means that the drag began outside this application, where no view of ours can be
  // named.
  EXPECT_EQ(controller().validateDrop(nullptr, *drag, fromElsewhere), Qt::IgnoreAction) << "another application";
  // Cloud roots stay in place: the flag is off and no drag data is made for them.
  EXPECT_FALSE(model().flags(row(cloud())) & Qt::ItemIsDragEnabled);
  EXPECT_FALSE(dragOf(cloud()));

  // Onto a file row: into that file's folder.
  Proposal ontoFile{node(ws("Drafts/d.md")).get(), -1};
  // This proposal has not been through validateDrop, so acceptDrop has to find the file's folder
  // itself.
  ASSERT_TRUE(controller().acceptDrop(*drag, ontoFile));
  EXPECT_TRUE(QFileInfo::exists(ws("Drafts/notes.md")));
}

TEST_F(WorkspaceSidebarTest, RenameRequestsSelectTheNewItemAndStaleOnesAreDropped) {
  makeSidebar();
  const auto created = session->newFolder(ws("Archive"));
  ASSERT_TRUE(created);
  // The sidebar clears the request once it has taken it up, so an empty request shows that the
  // rename was started.
  ASSERT_TRUE(testwait::until([&] { return !session->renameRequest(); }));
  EXPECT_TRUE(view().isExpanded(row(ws("Archive"))));
  EXPECT_EQ(selectedURL(), *created);

  // A request replaced before its turn is left alone.
  sidebar.reset();
  WorkspaceSidebarController alone(*session, nullptr);
  alone.makeView();
  // The controller is told to rename notes.md, but the session's request becomes a.md before its
  // turn comes. The two no longer match, so it must neither act on its own nor clear the newer
  // one.
  alone.update(session->tree().revision(), std::nullopt, ws("notes.md"), nullptr);
  session->setRenameRequest(ws("a.md"));
  testwait::turn();
  EXPECT_EQ(session->renameRequest(), ws("a.md"));
}

TEST_F(WorkspaceSidebarTest, StylesChangeTheLookAndColours) {
  ASSERT_TRUE(session->open(ws("a.md"), false));
  makeSidebar();
  view().expand(row(ws("Drafts")));
  const auto drafts = node(ws("Drafts"));
  EXPECT_EQ(view().leadingInset, 0);
  // Without a style the model gives no text colour and leaves it to the palette.
  EXPECT_FALSE(row(ws("a.md")).data(Qt::ForegroundRole).isValid());
  QSignalSpy resets(&model(), &QAbstractItemModel::modelReset);

  SidebarStyle style = sampleStyle();
  sidebar->setStyle(style);
  // The style changes the size of the rows, so the model is reset once, within the call. The
  // checks below show that nodes, open folders and the selection survive it.
  EXPECT_EQ(resets.count(), 1);
  EXPECT_EQ(view().leadingInset, 8);
  EXPECT_EQ(view().indentation(), 14);
  EXPECT_EQ(view().sizeHintForRow(0), 26) << "24 high with 2 between rows";
  EXPECT_EQ(node(ws("Drafts")), drafts);
  EXPECT_TRUE(view().isExpanded(row(ws("Drafts"))));
  EXPECT_EQ(selectedURL(), ws("a.md"));
  EXPECT_EQ(row(ws("a.md")).data(Qt::ForegroundRole).value<QColor>(), style.text.toQColor());
  EXPECT_EQ(row(ws("Drafts")).data(WorkspaceOutlineModel::iconTintRole).value<QColor>(), style.folderIcon.toQColor());

  style.text = platform::Color::srgb(0.9, 0.1, 0.1);
  sidebar->setStyle(style);
  // The sizes are the same and only a colour differs, so the count stays at 1 and the rows are not
  // rebuilt.
  EXPECT_EQ(resets.count(), 1) << "new colours only restyle";
  EXPECT_EQ(row(ws("a.md")).data(Qt::ForegroundRole).value<QColor>(), style.text.toQColor());

  sidebar->setStyle(std::nullopt);
  // Dropping the style changes the sizes back, which takes a second reset.
  EXPECT_EQ(resets.count(), 2);
  EXPECT_EQ(view().leadingInset, 0);
}

// A label cuts a name in the middle while each end keeps a few letters,
// and where it is narrower keeps the name's start.
TEST(WorkspaceCellDelegateTest, NamesAreCutInTheMiddleOrAtTheirEnd) {
  const QFontMetrics metrics{QFont()};
  const QString name = QStringLiteral("Meeting notes from the deepest folder");
  // Two pixels more than the text needs, so that rounding cannot cause a cut.
  const int whole = metrics.horizontalAdvance(name) + 2;
  EXPECT_EQ(WorkspaceCellDelegate::elidedName(metrics, name, whole), name);
  // At half the width there is room for letters on both sides of the cut.
  const QString half = WorkspaceCellDelegate::elidedName(metrics, name, whole / 2);
  EXPECT_TRUE(half.startsWith(QStringLiteral("Meet")) && half.endsWith(QStringLiteral("lder"))) << qPrintable(half);
  // The width of four letters and the dots is too small for two useful ends, so only the start is
  // kept.
  const QString narrow =
      WorkspaceCellDelegate::elidedName(metrics, name, metrics.horizontalAdvance(QStringLiteral("Meet...")));
  EXPECT_TRUE(narrow.startsWith(QStringLiteral("Me"))) << qPrintable(narrow);
  // The name ends in r, so an r at the end would mean that the cut was still made in the middle.
  EXPECT_FALSE(narrow.endsWith(u'r')) << qPrintable(narrow);
}

}  // namespace
}  // namespace nv
