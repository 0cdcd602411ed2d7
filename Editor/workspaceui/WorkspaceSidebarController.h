// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The controller of one workspace sidebar: it owns the outline view and the
// model over it, keeps them in step with the session's tree, the file shown
// in the editor area and the session's rename requests, and turns the
// user's selection, double clicks, expansion and drags into session calls.
//
// Items of the outline are nodes, one object per path for as long as the
// listing gives an equal item; a reload of the view's data (a model reset)
// is followed by the controller's own restoring of expansion and
// selection. A change of the tree moves only the rows that came or went,
// whatever the folder's size. Main thread only.
#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "Editor/workspace/WorkspaceItem.h"
#include "Editor/workspaceui/SidebarStyle.h"

class QAction;
class QMenu;
class QMimeData;
class QWidget;

namespace nv {

class WorkspaceOutlineModel;
class WorkspaceOutlineView;
class WorkspaceSession;

class WorkspaceSidebarController : public QObject {
  Q_OBJECT

 public:
  using OpenInNewTab = std::function<void(const QString& url)>;

  // The item object of the outline: one listing entry.
  class Node {
   public:
    explicit Node(WorkspaceItem item) : item(std::move(item)) {}
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const WorkspaceItem item;
  };
  using NodePointer = std::shared_ptr<Node>;

  // The inline rename in progress.
  struct Rename {
    QString url;       // canonical url of the item being named
    QString original;  // the name put into the label
    bool isNew = false;

    bool operator==(const Rename&) const = default;
  };

  // Where a drag would land: on `item` (childIndex -1) or between its
  // children before `childIndex`; no item is the top level.
  struct DropProposal {
    const Node* item = nullptr;
    int childIndex = -1;

    bool operator==(const DropProposal&) const = default;
  };

  // The session must outlive the controller.
  WorkspaceSidebarController(WorkspaceSession& session, OpenInNewTab openInNewTab);
  ~WorkspaceSidebarController() override;

  WorkspaceSession& session;
  WorkspaceOutlineView* const outlineView;
  OpenInNewTab openInNewTab;
  QHash<QString, NodePointer> nodes;              // the live nodes by path
  QHash<QString, QList<NodePointer>> childCache;  // children asked for since the last reload, kept in step
  qint64 revision = -1;                           // the tree revision last taken over
  std::optional<QString> openURL;                 // the file shown in the editor area
  bool isSyncing = false;                         // the controller changes the view itself
  std::optional<Rename> renaming;
  bool needsReload = false;  // a reload waits for the rename to end
  // A file opened once the sidebar is up is revealed after its folders are
  // listed off the main thread; the one shown as it is made, at once, as the
  // expansion restored with it expects.
  bool revealsInBackground = false;
  std::optional<SidebarStyle> style;

  WorkspaceOutlineModel& model() const { return *model_; }

  // Sets the view up: its column, look, selection rules, callbacks, drag
  // and drop and accessible name. Once, before the first reload.
  void makeView();

  void reloadOutline();
  // Brings the rows of every folder listed in the outline in step with the
  // tree: the rows that went are removed and those that came inserted (a
  // folder among them expanded as the tree has it); the others keep their
  // nodes, expansion and selection.
  void followTree();
  // The nodes of a folder's items, cloud roots first at the top level.
  QList<NodePointer> childNodes(const QString& folder);
  // The folder listed under an item: the top level (none) is the tree's
  // root, a folder node its url, a file node nothing.
  std::optional<QString> folderURL(const Node* item) const;
  void restoreExpansion(const QString& folder);
  // Loads and expands every folder above `url`.
  void revealInOutline(const QString& url);
  // Reveals and selects the open file's row once the tree has listed the
  // folders above it off the main thread; at once when it had.
  void revealOpenedFile();
  // Selects the url's row alone (scrolled into view on request), or
  // deselects all rows when it has none.
  void selectRow(const std::optional<QString>& url, bool scroll);
  // The url's node as a shown row: nothing without a node or when a folder
  // above it is collapsed.
  std::optional<QModelIndex> rowOfURL(const QString& url);
  Node* selectedNode() const;
  static bool isDisplayableFile(const QString& url);
  void applyOutlineStyle();
  void updateStyle(const std::optional<SidebarStyle>& newStyle);
  void update(qint64 newRevision, const std::optional<QString>& newOpenURL, const std::optional<QString>& renameRequest,
              OpenInNewTab newOpenInNewTab);

  // The index of a node in the model, and of the folder row above it;
  // invalid for a node in no child list built since the last reload.
  QModelIndex indexOf(const Node* node) const;
  QModelIndex parentIndex(const Node* node) const;
  static Node* nodeAt(const QModelIndex& index);
  // Redraws a row with its present label, font and icon.
  void configureCell(const QModelIndex& index);

  // Text movements that end an inline rename.
  static constexpr int returnTextMovement = 16;
  static constexpr int tabTextMovement = 17;
  static constexpr int backtabTextMovement = 18;

  // Names the url's row in place: selects it, makes it the session's
  // selection and opens an editor over its label with the name (without
  // its extension for a file) all selected. Nothing for a cloud root, a url
  // without a row, a view without a window or while another rename runs.
  void beginRename(const QString& url, bool isNew);
  // Ends the rename in progress with the typed text: a committed, changed
  // name goes to the session. A deferred reload runs now. The focus moves
  // only on a cancel or a Return: to the editor of a just-created document
  // that is open, else back to the outline.
  void endRename(const QString& text, bool commit, std::optional<int> movement);
  // The first editable text view below `root`, depth first; line edits never count.
  static QWidget* editorTextView(QWidget* root);

  // The context menu for a row (an invalid index: empty space).
  void buildContextMenu(QMenu& menu, const QModelIndex& clicked);
  void showContextMenu(const QPoint& position);
  // The menu's actions; each reads its url from the action's data.
  void newDocument(const QAction& sender);
  void newFolder(const QAction& sender);
  void openDocumentInNewTab(const QAction& sender);
  void renameItem(const QAction& sender);
  void trashItem(const QAction& sender);
  void revealItem(const QAction& sender);

  // The view's callbacks.
  void selectionDidChange();
  void doubleClicked(const QModelIndex& index);
  void itemWillExpand(const QModelIndex& index);
  void itemDidCollapse(const QModelIndex& index);

  // Drag and drop. The url a row drags, or nothing (a cloud root, a rename
  // in progress).
  std::optional<QString> pasteboardWriter(const Node* item) const;
  static QList<QString> draggedURLs(const QMimeData& data);
  const Node* dropTargetNode(const Node* item);
  // Move when the drag comes from this view and the session can move its
  // items into the target folder, the proposal then retargeted onto that
  // folder's row; IgnoreAction otherwise.
  Qt::DropAction validateDrop(const QObject* source, const QMimeData& data, DropProposal& proposal);
  bool acceptDrop(const QMimeData& data, const DropProposal& proposal);

 private:
  // Where a cached node is listed.
  struct Place {
    QString folder;
    int row = 0;
  };

  QString dropFolder(const Node* target) const;
  // The items of a folder as the outline lists them: cloud roots first at
  // the top level.
  QList<WorkspaceItem> listedItems(const QString& folder);
  void followFolder(const QString& folder);
  // Forgets the rows listed at or below `folder`.
  void dropRows(const QString& folder);
  // The places of a folder's nodes from `from` on.
  void renumber(const QString& folder, qsizetype from);
  void applyPalette();
  // Tells the view how deep its deepest shown row lies, for its indentation.
  void showDeepestLevel();

  WorkspaceOutlineModel* model_;
  QHash<const Node*, Place> places_;
  // Nodes whose rows went, alive until the view has let go of them.
  QList<NodePointer> retired_;
};

}  // namespace nv
