// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspaceui/WorkspaceSidebarController.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QStyle>
#include <algorithm>

#include "Editor/workspace/Workspace.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "Editor/workspace/WorkspaceTree.h"
#include "Editor/workspaceui/WorkspaceCellDelegate.h"
#include "Editor/workspaceui/WorkspaceOutlineModel.h"
#include "Editor/workspaceui/WorkspaceOutlineView.h"
#include "Platform/files/FileManager.h"
#include "Platform/runtime/EffectiveAppearance.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/textview/TextView.h"

namespace nv {

namespace paths = platform::paths;

// Keeps the outline's rows in step with the session's tree and turns the user's selecting,
// expanding, menus and naming into calls on the session. Changes enter through update: a new
// revision goes to followTree, which compares the listed folders with the tree and changes only
// the rows that differ, while reloadOutline lists afresh. childCache holds each listed folder's
// rows, nodes finds a node by url and places_ tells its folder and row; they change together,
// since model indexes hold bare node pointers. isSyncing marks selections and collapses made by
// the code itself. makeView comes before listing or selecting.
WorkspaceSidebarController::WorkspaceSidebarController(WorkspaceSession& session, OpenInNewTab openInNewTab)
    : session(session),
      outlineView(new WorkspaceOutlineView),
      openInNewTab(std::move(openInNewTab)),
      model_(new WorkspaceOutlineModel(*this, this)) {}

WorkspaceSidebarController::~WorkspaceSidebarController() {
  // The view may sit in a window; it goes first, before the model it shows.
  delete outlineView;
}

void WorkspaceSidebarController::makeView() {
  Q_ASSERT(platform::isMainThread());
  WorkspaceOutlineView& view = *outlineView;
  view.setModel(model_);
  view.setItemDelegate(new WorkspaceCellDelegate(*this, &view));
  view.setHeaderHidden(true);
  view.header()->setStretchLastSection(true);
  applyOutlineStyle();
  view.setSelectionMode(QAbstractItemView::SingleSelection);
  view.setSelectionBehavior(QAbstractItemView::SelectRows);
  view.setUniformRowHeights(true);
  // doubleClicked opens and closes folders itself; with the view's own handling left on, one
  // double click would toggle a folder twice.
  view.setExpandsOnDoubleClick(false);
  view.setFrameShape(QFrame::NoFrame);
  view.setAutoFillBackground(false);
  view.viewport()->setAutoFillBackground(false);
  applyPalette();
  view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  view.setTextElideMode(Qt::ElideMiddle);

  view.controller = this;
  // setModel gives the view a new selection model, so this connection must follow it.
  connect(view.selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { selectionDidChange(); });
  connect(&view, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) { doubleClicked(index); });
  connect(&view, &QTreeView::expanded, this, [this](const QModelIndex& index) {
    itemWillExpand(index);
    showDeepestLevel();
  });
  connect(&view, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
    itemDidCollapse(index);
    showDeepestLevel();
  });

  view.setDragEnabled(true);
  view.setAcceptDrops(true);
  view.setDragDropMode(QAbstractItemView::DragDrop);
  view.setDefaultDropAction(Qt::MoveAction);
  view.setAccessibleName(QCoreApplication::translate("WorkspaceSidebar", "Folder Contents"));

  // Rows are named in place only through beginRename.
  view.setEditTriggers(QAbstractItemView::NoEditTriggers);
  view.setContextMenuPolicy(Qt::CustomContextMenu);
  connect(&view, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& position) { showContextMenu(position); });
}

// The index holds the bare node pointer, so a node has to outlive the indexes made for it. An
// invalid index, which stands for the top level or empty space, gives null.
WorkspaceSidebarController::Node* WorkspaceSidebarController::nodeAt(const QModelIndex& index) {
  return index.isValid() ? static_cast<Node*>(index.internalPointer()) : nullptr;
}

std::optional<QString> WorkspaceSidebarController::folderURL(const Node* item) const {
  if (!item) return session.tree().root();
  if (item->item.isFolder) return item->item.url;
  return std::nullopt;
}

QList<WorkspaceItem> WorkspaceSidebarController::listedItems(const QString& folder) {
  WorkspaceTree& tree = session.tree();
  QList<WorkspaceItem> items;
  if (folder == tree.root()) {
    // Cloud folders are rows of the top level ahead of the root's own children. Their paths may
    // lie elsewhere, so the folder a row sits in is read from places_, not from its path.
    for (const QString& cloud : tree.cloudFolders()) items.append({cloud, true});
  }
  items.append(tree.children(folder));
  return items;
}

QList<WorkspaceSidebarController::NodePointer> WorkspaceSidebarController::childNodes(const QString& folder) {
  const auto cached = childCache.constFind(folder);
  if (cached != childCache.constEnd()) return *cached;
  const QList<WorkspaceItem> items = listedItems(folder);
  QList<NodePointer> list;
  list.reserve(items.size());
  for (const WorkspaceItem& item : items) {
    // A known url keeps its node while the item is equal, so indexes that hold its pointer stay
    // good when the folder is listed again. An item that differs gets a new node.
    NodePointer& stored = nodes[item.url];
    if (!stored || !(stored->item == item)) stored = std::make_shared<Node>(item);
    places_.insert(stored.get(), {folder, int(list.size())});
    list.append(stored);
  }
  childCache.insert(folder, list);
  return list;
}

// Call after the folder's list has changed. Rows before the given one keep their numbers: when row
// 1 of five goes, the rows left at 1 to 3 are written again and row 0 is not touched.
void WorkspaceSidebarController::renumber(const QString& folder, qsizetype from) {
  const QList<NodePointer>& list = childCache[folder];
  for (qsizetype row = from; row < list.size(); ++row) places_.insert(list[row].get(), {folder, int(row)});
}

// Forgets the listing of the folder and of each folder below it; childNodes lists them again when
// asked. The nodes go to retired_ and live until the next followTree or reloadOutline, because the
// view may still hold indexes with their pointers while rows are being removed.
void WorkspaceSidebarController::dropRows(const QString& folder) {
  for (auto it = childCache.begin(); it != childCache.end();) {
    if (it.key() != folder && !paths::isStrictlyBelow(it.key(), folder)) {
      ++it;
      continue;
    }
    for (const NodePointer& node : std::as_const(*it)) {
      places_.remove(node.get());
      if (nodes.value(node->item.url) == node) nodes.remove(node->item.url);
      retired_.append(node);
    }
    it = childCache.erase(it);
  }
}

void WorkspaceSidebarController::followTree() {
  Q_ASSERT(platform::isMainThread());
  // Rows that come and go could close the name editor, so the change waits. update has already
  // noted the new revision and will not call again for it; needsReload makes endRename catch up.
  if (renaming) {
    needsReload = true;
    return;
  }
  retired_.clear();
  isSyncing = true;
  // The keys are copied because followFolder and dropRows take entries out of childCache during
  // the loop. A folder's path is longer than its parent's, so sorting by length puts /n before
  // /n/a.
  QList<QString> folders = childCache.keys();
  // Parents first: a folder that went takes the folders listed below it along.
  std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) { return a.size() < b.size(); });
  for (const QString& folder : std::as_const(folders)) {
    if (childCache.contains(folder)) followFolder(folder);
  }
  // Folders the tree opened or closed (a drop opens its folder) follow it.
  for (const QString& folder : std::as_const(folders)) {
    const NodePointer node = nodes.value(folder);
    const QModelIndex index = node ? indexOf(node.get()) : QModelIndex();
    if (index.isValid() && outlineView->isExpanded(index) && !session.tree().expanded().contains(folder))
      outlineView->collapse(index);
  }
  // Copied too, since expand comes back through itemWillExpand, which writes to the tree's
  // expanded folders.
  QList<QString> expanded = session.tree().expanded().values();
  std::sort(expanded.begin(), expanded.end(), [](const QString& a, const QString& b) { return a.size() < b.size(); });
  for (const QString& folder : std::as_const(expanded)) {
    const NodePointer node = nodes.value(folder);
    const QModelIndex index = node ? indexOf(node.get()) : QModelIndex();
    if (!index.isValid() || outlineView->isExpanded(index)) continue;
    // A folder inside a closed one stays as it is. Shorter paths come first, so a parent opened in
    // this loop is already open when its subfolders are reached.
    if (index.parent().isValid() && !outlineView->isExpanded(index.parent())) continue;
    outlineView->expand(index);
    restoreExpansion(folder);
  }
  selectRow(session.selection ? session.selection : openURL, false);
  isSyncing = false;
  showDeepestLevel();
}

void WorkspaceSidebarController::followFolder(const QString& folder) {
  const QList<NodePointer> old = childCache.value(folder);
  const QList<WorkspaceItem> items = listedItems(folder);
  // The rows before and after the change are kept; what lies between goes
  // and comes: one row for one item made or removed.
  const qsizetype most = std::min(old.size(), items.size());
  qsizetype prefix = 0;
  while (prefix < most && old[prefix]->item == items[prefix]) ++prefix;
  // Rows counted in the prefix are left out of the suffix; counting one twice could make the
  // numbers below negative.
  qsizetype suffix = 0;
  while (suffix < most - prefix && old[old.size() - 1 - suffix]->item == items[items.size() - 1 - suffix]) ++suffix;
  // With A B C D listed and A C D now, prefix is 1 and suffix is 2, so removed is 4 - 1 - 2 = 1
  // and added is 3 - 1 - 2 = 0: only row 1 goes. If B becomes E and sorts last, prefix is 1 and
  // suffix 0, so three rows go and three come.
  const int removed = int(old.size() - prefix - suffix);
  const int added = int(items.size() - prefix - suffix);
  if (removed == 0 && added == 0) return;
  QModelIndex parent;
  if (folder != session.tree().root()) {
    const NodePointer owner = nodes.value(folder);
    parent = owner ? indexOf(owner.get()) : QModelIndex();
    // Listed once but shown nowhere now: listed again when asked for.
    if (!parent.isValid()) {
      dropRows(folder);
      return;
    }
  }
  if (removed > 0) {
    // Qt wants a model's rows to change between its begin and end notices, so the caches are
    // changed inside the closure. The last row is inclusive: prefix 1 with two removed means rows
    // 1 to 2.
    model_->removing(parent, int(prefix), int(prefix) + removed - 1, [&] {
      childCache[folder].remove(prefix, removed);
      renumber(folder, prefix);
      for (qsizetype row = prefix; row < prefix + removed; ++row) {
        const NodePointer& node = old[row];
        places_.remove(node.get());
        if (nodes.value(node->item.url) == node) nodes.remove(node->item.url);
        retired_.append(node);
        if (node->item.isFolder) dropRows(node->item.url);
      }
    });
  }
  if (added == 0) return;
  QList<NodePointer> made;
  for (qsizetype row = prefix; row < prefix + added; ++row) {
    NodePointer& stored = nodes[items[row].url];
    if (!stored || !(stored->item == items[row])) stored = std::make_shared<Node>(items[row]);
    made.append(stored);
  }
  model_->inserting(parent, int(prefix), int(prefix) + added - 1, [&] {
    QList<NodePointer>& list = childCache[folder];
    for (qsizetype i = 0; i < made.size(); ++i) list.insert(prefix + i, made[i]);
    renumber(folder, prefix);
  });
  // A folder that came back, or moved here, opens as the tree keeps it.
  for (const NodePointer& node : std::as_const(made)) {
    if (!node->item.isFolder || !session.tree().expanded().contains(node->item.url)) continue;
    outlineView->expand(indexOf(node.get()));
    restoreExpansion(node->item.url);
  }
}

QModelIndex WorkspaceSidebarController::indexOf(const Node* node) const {
  const auto place = node ? places_.constFind(node) : places_.constEnd();
  if (place == places_.constEnd()) return {};
  return model_->makeIndex(place->row, node);
}

QModelIndex WorkspaceSidebarController::parentIndex(const Node* node) const {
  const auto place = places_.constFind(node);
  if (place == places_.constEnd() || place->folder == session.tree().root()) return {};
  const NodePointer folder = nodes.value(place->folder);
  return folder ? indexOf(folder.get()) : QModelIndex();
}

void WorkspaceSidebarController::reloadOutline() {
  Q_ASSERT(platform::isMainThread());
  if (renaming) {
    needsReload = true;
    return;
  }
  needsReload = false;
  retired_.clear();
  isSyncing = true;
  // The view forgets its rows, their expansion and selection; both come back below.
  model_->reset([this] {
    // nodes is left alone, so childNodes hands out the same nodes for unchanged items. Those no
    // longer listed are thrown out below, once the expanded folders have been listed again.
    childCache.clear();
    places_.clear();
  });
  restoreExpansion(session.tree().root());
  QSet<QString> listed;
  for (const QList<NodePointer>& list : std::as_const(childCache)) {
    for (const NodePointer& node : list) listed.insert(node->item.url);
  }
  nodes.removeIf([&](const auto& entry) { return !listed.contains(entry.key()); });
  selectRow(session.selection ? session.selection : openURL, false);
  isSyncing = false;
  showDeepestLevel();
}

void WorkspaceSidebarController::showDeepestLevel() {
  // Rows lie one level below the deepest expanded folder whose folders
  // above are expanded too.
  int deepest = 0;
  for (const QString& folder : session.tree().expanded()) {
    const NodePointer node = nodes.value(folder);
    QModelIndex index = node ? indexOf(node.get()) : QModelIndex();
    // With /n and /n/a open, /n/a counts 1 for itself and 1 for /n, so its rows lie at level 2. A
    // closed folder on the way stops the loop at a valid index, and the count is dropped.
    int level = 0;
    for (; index.isValid() && outlineView->isExpanded(index); index = index.parent()) ++level;
    if (!index.isValid()) deepest = std::max(deepest, level);
  }
  outlineView->setDeepestLevel(deepest);
}

// Works from the top down: expand lists a folder's rows through itemWillExpand, and the recursion
// then goes through them from the cache. It stops at a folder the tree has closed, even if folders
// below it are marked expanded.
void WorkspaceSidebarController::restoreExpansion(const QString& folder) {
  for (const NodePointer& node : childNodes(folder)) {
    if (!node->item.isFolder) continue;
    // Node urls are canonical already.
    if (!session.tree().expanded().contains(node->item.url)) continue;
    outlineView->expand(indexOf(node.get()));
    restoreExpansion(node->item.url);
  }
}

// Opens the folders above a file or folder, not the folder itself. What is neither a displayable
// file nor a directory, or lies under none of the tree's roots, is left alone.
void WorkspaceSidebarController::revealInOutline(const QString& url) {
  const auto path = Workspace::localPath(url);
  if (!path) return;
  if (!isDisplayableFile(*path)) {
    const auto attributes = session.tree().fileManager().attributes(*path, true);
    if (!attributes || !attributes.value().isDirectory()) return;
  }
  WorkspaceTree& tree = session.tree();
  const QString canonical = Workspace::canonical(*path);
  const auto root = tree.rootContainingPath(canonical);
  if (!root) return;
  // Gathered from the inside out: for /n/a/b/x.md under /n this is /n/a/b, then /n/a. They are
  // opened in reverse, as a folder gets a row only once its parent is listed.
  QList<QString> ancestors;
  QString parent = paths::deletingLastComponent(canonical);
  while (paths::isStrictlyBelow(parent, *root)) {
    ancestors.append(parent);
    parent = paths::deletingLastComponent(parent);
  }
  if (*root != tree.root()) ancestors.append(*root);
  for (auto folder = ancestors.crbegin(); folder != ancestors.crend(); ++folder) {
    const bool isCloudRoot = *folder == *root && *root != tree.root();
    // Listing the parent puts the folder into nodes, where the next line looks for it. A cloud
    // root's row is in the tree's root, not in the folder its path names.
    childNodes(isCloudRoot ? tree.root() : paths::deletingLastComponent(*folder));
    if (const NodePointer node = nodes.value(*folder)) outlineView->expand(indexOf(node.get()));
  }
}

void WorkspaceSidebarController::revealOpenedFile() {
  // openURL must be set here. The url is kept by value, and the callback compares it with openURL
  // to drop a listing that finishes after another file was opened.
  const QString url = *openURL;
  // Its row, when shown already, is selected at once; the folders above it
  // are listed off the main thread (a folder of thousands of notes takes a
  // while) before they open.
  selectRow(openURL, true);
  session.tree().listAbove(url, [self = QPointer(this), url] {
    if (!self || self->openURL != url) return;
    // A folder the listing learnt of comes as a row first.
    if (const qint64 now = self->session.tree().revision(); now != self->revision) {
      self->revision = now;
      self->followTree();
    }
    self->revealInOutline(url);
    self->selectRow(url, true);
    // Its name is drawn semibold.
    if (const auto row = self->rowOfURL(url)) self->configureCell(*row);
  });
}

bool WorkspaceSidebarController::isDisplayableFile(const QString& url) {
  return Workspace::isDocument(url) || Workspace::isImage(url) || Workspace::isVideo(url);
}

// nodes is keyed by canonical path, so the url is brought to that form first. A file not yet
// listed, or inside a closed folder, gives nothing.
std::optional<QModelIndex> WorkspaceSidebarController::rowOfURL(const QString& url) {
  const auto path = Workspace::localPath(url);
  const NodePointer node = path ? nodes.value(Workspace::canonical(*path)) : NodePointer();
  const QModelIndex index = node ? indexOf(node.get()) : QModelIndex();
  if (!index.isValid()) return std::nullopt;
  // A row under a collapsed folder is not shown.
  for (QModelIndex above = index.parent(); above.isValid(); above = above.parent()) {
    if (!outlineView->isExpanded(above)) return std::nullopt;
  }
  return index;
}

void WorkspaceSidebarController::selectRow(const std::optional<QString>& url, bool scroll) {
  // followTree and reloadOutline call this with isSyncing already set; putting back the old value
  // instead of false keeps their guard up for what follows.
  const bool wasSyncing = isSyncing;
  isSyncing = true;
  QItemSelectionModel& selection = *outlineView->selectionModel();
  const std::optional<QModelIndex> row = url ? rowOfURL(*url) : std::nullopt;
  if (row) {
    if (selection.selectedRows() != QModelIndexList{*row}) {
      selection.setCurrentIndex(*row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    if (scroll) outlineView->scrollTo(*row);
  } else {
    selection.clearSelection();
  }
  isSyncing = wasSyncing;
}

WorkspaceSidebarController::Node* WorkspaceSidebarController::selectedNode() const {
  const QModelIndexList rows = outlineView->selectionModel()->selectedRows();
  return rows.isEmpty() ? nullptr : nodeAt(rows.first());
}

void WorkspaceSidebarController::applyOutlineStyle() {
  WorkspaceOutlineView& view = *outlineView;
  view.leadingInset = style ? 8 : 0;
  view.setLevelIndentation(style ? 14 : view.style()->pixelMetric(QStyle::PM_TreeViewIndentation, nullptr, &view));
  // Row heights come from the cell delegate, which reads the style.
  view.doItemsLayout();
}

void WorkspaceSidebarController::updateStyle(const std::optional<SidebarStyle>& newStyle) {
  if (newStyle == style) return;
  // The inset and the indentation depend only on whether there is a style, so a change from one
  // style to another gets just the palette and a repaint. Before makeView there is no model to
  // reset.
  const bool presenceChanged = newStyle.has_value() != style.has_value();
  style = newStyle;
  if (presenceChanged && outlineView->model()) {
    applyOutlineStyle();
    // The same nodes come back from the caches. A reset makes the view
    // forget its expanded rows and selection, so they are put back as they were.
    const Node* selected = selectedNode();
    const std::optional<QString> selectedURL = selected ? std::optional(selected->item.url) : std::nullopt;
    model_->reset([] {});
    restoreExpansion(session.tree().root());
    selectRow(selectedURL, false);
  }
  applyPalette();
  // Colours are read when rows draw.
  outlineView->viewport()->update();
}

void WorkspaceSidebarController::applyPalette() {
  // No background of its own; a style's selection fills the selected row.
  // Only these roles are the view's own: every other one (the text, the
  // branch arrows) follows the application's palette when the scheme changes.
  QPalette palette;
  palette.setColor(QPalette::Base, Qt::transparent);
  if (style) {
    const platform::Appearance appearance = platform::EffectiveAppearance::instance().of(outlineView);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
      palette.setColor(group, QPalette::Highlight, style->selection.resolved(appearance));
      palette.setColor(group, QPalette::HighlightedText, style->text.resolved(appearance));
    }
  }
  outlineView->setPalette(palette);
}

void WorkspaceSidebarController::configureCell(const QModelIndex& index) {
  if (index.isValid()) model_->refresh(index);
}

void WorkspaceSidebarController::update(qint64 newRevision, const std::optional<QString>& newOpenURL,
                                        const std::optional<QString>& renameRequest, OpenInNewTab newOpenInNewTab) {
  Q_ASSERT(platform::isMainThread());
  openInNewTab = std::move(newOpenInNewTab);
  // The tree comes before the open file, so that a file just made can have its row when it is
  // looked for below.
  if (newRevision != revision) {
    revision = newRevision;
    followTree();
  }
  if (newOpenURL != openURL) {
    const std::optional<QString> oldURL = openURL;
    openURL = newOpenURL;
    if (openURL && isDisplayableFile(*openURL) && !revealsInBackground) {
      revealInOutline(*openURL);
      selectRow(openURL, true);
    } else if (openURL && isDisplayableFile(*openURL)) {
      revealOpenedFile();
    } else {
      selectRow(std::nullopt, false);
    }
    // The semibold name moves from the old file to the new one.
    for (const auto& url : {oldURL, openURL}) {
      if (url) {
        if (const auto row = rowOfURL(*url)) configureCell(*row);
      }
    }
  }
  if (renameRequest) {
    const QString url = *renameRequest;
    platform::Scheduler::instance().performNextTurn(platform::RunMode::common, [self = QPointer(this), url] {
      // The same snapshot can queue this more than once. The first turn clears the request, and
      // the next finds it no longer equal and stops.
      if (!self || self->session.renameRequest() != url) return;
      self->session.setRenameRequest(std::nullopt);
      self->revealInOutline(url);
      self->beginRename(url, true);
    });
  }
}

void WorkspaceSidebarController::beginRename(const QString& url, bool isNew) {
  Q_ASSERT(platform::isMainThread());
  if (session.tree().isCloudRoot(url) || renaming) return;
  const std::optional<QModelIndex> row = rowOfURL(url);
  if (!row || !outlineView->window()) return;
  const auto path = Workspace::localPath(url);
  if (!path) return;
  selectRow(url, true);
  // selectRow works under isSyncing and so does not reach the session; the selection is set there
  // by hand.
  session.selection = url;
  const auto attributes = session.tree().fileManager().attributes(*path, true);
  const bool isFolder = attributes && attributes.value().isDirectory();
  // A file is named without its extension, whatever the listing shows.
  const QString name = paths::lastComponent(*path);
  // draft.md starts as draft; a folder named v1.2 keeps its whole name.
  const QString shown = isFolder ? name : paths::deletingExtension(name);
  renaming = Rename{Workspace::canonical(*path), shown, isNew};
  outlineView->edit(*row);
  // No editor came up. A record left behind would hold back followTree and refuse later renames.
  if (!outlineView->indexWidget(*row)) renaming.reset();
}

void WorkspaceSidebarController::endRename(const QString& text, bool commit, std::optional<int> movement) {
  Q_ASSERT(platform::isMainThread());
  if (!renaming) return;
  const Rename rename = *renaming;
  // Cleared before anything else, so a second call returns at once and a reload is no longer held
  // back.
  renaming.reset();
  QString result = rename.url;
  if (commit && text != rename.original) {
    if (const auto renamed = session.rename(rename.url, text)) result = *renamed;
  }
  // The row shows its name again, as the listing options show it.
  if (const auto row = rowOfURL(rename.url)) configureCell(*row);
  if (needsReload) reloadOutline();

  // A name committed by something other than Return leaves the focus where it went; a cancelled
  // edit goes on and gives it back to the outline.
  if (commit && movement != returnTextMovement) return;
  QWidget* window = outlineView->window();
  if (!window) return;
  // A document just made and named with Return gives the focus to its text, provided the session
  // shows that same document.
  const WorkspaceDocument* document = commit && rename.isNew ? session.document() : nullptr;
  if (document && document->url() == result) {
    if (QWidget* editor = editorTextView(window)) {
      platform::Scheduler::instance().performNextTurn(platform::RunMode::common, [editor = QPointer(editor)] {
        if (editor) editor->setFocus(Qt::OtherFocusReason);
      });
      return;
    }
  }
  outlineView->setFocus(Qt::OtherFocusReason);
}

// Searches depth first and takes the first editable text view below the root. The root itself is
// not tested, and a read-only text view is searched for children like other widgets.
QWidget* WorkspaceSidebarController::editorTextView(QWidget* root) {
  if (!root) return nullptr;
  for (QObject* child : root->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (!widget) continue;
    if (auto* textView = qobject_cast<platform::TextView*>(widget); textView && textView->isEditable()) return textView;
    if (QWidget* found = editorTextView(widget)) return found;
  }
  return nullptr;
}

void WorkspaceSidebarController::showContextMenu(const QPoint& position) {
  Q_ASSERT(platform::isMainThread());
  auto* menu = new QMenu(outlineView);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  buildContextMenu(*menu, outlineView->indexAt(position));
  menu->popup(outlineView->viewport()->mapToGlobal(position));
}

void WorkspaceSidebarController::buildContextMenu(QMenu& menu, const QModelIndex& clicked) {
  Q_ASSERT(platform::isMainThread());
  menu.clear();
  using Action = void (WorkspaceSidebarController::*)(const QAction&);
  // Titles arrive untranslated, marked with QT_TRANSLATE_NOOP for the translation tools, and are
  // translated here. The url travels in the action's data, so the action does not depend on the
  // clicked index, which may be stale if the rows change while the menu is open.
  const auto add = [&](const char* title, const QString& url, Action action) {
    QAction* item = menu.addAction(QCoreApplication::translate("WorkspaceSidebar", title));
    item->setData(url);
    connect(item, &QAction::triggered, this, [this, item, action] { (this->*action)(*item); });
  };
  WorkspaceTree& tree = session.tree();
  const Node* subject = nodeAt(clicked);
  QString folder = tree.root();
  // On /n/a/x.md new items go into /n/a, on the folder /n/a into itself, and on empty space into
  // the tree's root.
  if (subject) folder = subject->item.isFolder ? subject->item.url : paths::deletingLastComponent(subject->item.url);
  add(QT_TRANSLATE_NOOP("WorkspaceSidebar", "New Document"), folder, &WorkspaceSidebarController::newDocument);
  //: Also the default name of a new folder and the name of its undo step.
  add(QT_TRANSLATE_NOOP("WorkspaceSidebar", "New Folder"), folder, &WorkspaceSidebarController::newFolder);
  if (subject && !tree.isCloudRoot(subject->item.url)) {
    const QString& url = subject->item.url;
    menu.addSeparator();
    if (!subject->item.isFolder && Workspace::isDocument(url) && openInNewTab) {
      add(QT_TRANSLATE_NOOP("WorkspaceSidebar", "Open in New Tab"), url,
          &WorkspaceSidebarController::openDocumentInNewTab);
    }
    add(QT_TRANSLATE_NOOP("WorkspaceSidebar", "Rename"), url, &WorkspaceSidebarController::renameItem);
    add(QT_TRANSLATE_NOOP("WorkspaceSidebar", "Move to Trash"), url, &WorkspaceSidebarController::trashItem);
  }
  menu.addSeparator();
  add(QT_TRANSLATE_NOOP("WorkspaceSidebar", "Show in File Manager"), subject ? subject->item.url : tree.root(),
      &WorkspaceSidebarController::revealItem);
}

namespace {

std::optional<QString> sidebarMenuURL(const QAction& sender) {
  const QVariant data = sender.data();
  if (data.typeId() != QMetaType::QString) return std::nullopt;
  return data.toString();
}

}  // namespace

void WorkspaceSidebarController::newDocument(const QAction& sender) {
  Q_ASSERT(platform::isMainThread());
  session.newDocument(sidebarMenuURL(sender));
}

void WorkspaceSidebarController::newFolder(const QAction& sender) {
  Q_ASSERT(platform::isMainThread());
  session.newFolder(sidebarMenuURL(sender));
}

void WorkspaceSidebarController::openDocumentInNewTab(const QAction& sender) {
  Q_ASSERT(platform::isMainThread());
  const auto url = sidebarMenuURL(sender);
  // Tested again, as update may have replaced the closure while the menu was open.
  if (url && Workspace::isDocument(*url) && openInNewTab) openInNewTab(*url);
}

void WorkspaceSidebarController::renameItem(const QAction& sender) {
  Q_ASSERT(platform::isMainThread());
  if (const auto url = sidebarMenuURL(sender)) beginRename(*url, false);
}

void WorkspaceSidebarController::trashItem(const QAction& sender) {
  Q_ASSERT(platform::isMainThread());
  if (const auto url = sidebarMenuURL(sender)) session.trash(*url);
}

void WorkspaceSidebarController::revealItem(const QAction& sender) {
  Q_ASSERT(platform::isMainThread());
  if (const auto url = sidebarMenuURL(sender)) session.revealInFinder(*url);
}

void WorkspaceSidebarController::selectionDidChange() {
  Q_ASSERT(platform::isMainThread());
  // Selections made by selectRow are not the user's and must not open a file.
  if (isSyncing) return;
  const Node* node = selectedNode();
  session.selection = node ? std::optional(node->item.url) : std::nullopt;
  if (!node || node->item.isFolder) return;
  // The session can refuse to show the file. The selection then goes back to the file still
  // displayed, and selectRow's guard keeps this from running again.
  if (!session.activate(node->item.url)) {
    session.selection = session.displayedURL();
    selectRow(session.selection, true);
  }
}

void WorkspaceSidebarController::doubleClicked(const QModelIndex& index) {
  Q_ASSERT(platform::isMainThread());
  const Node* node = nodeAt(index);
  if (!node || !node->item.isFolder) return;
  outlineView->setExpanded(index, !outlineView->isExpanded(index));
}

void WorkspaceSidebarController::itemWillExpand(const QModelIndex& index) {
  Q_ASSERT(platform::isMainThread());
  const Node* node = nodeAt(index);
  if (!node) return;
  // isSyncing is not tested here: what is expanded under it is marked expanded in the tree
  // already, so this only repeats that state.
  session.tree().setExpanded(node->item.url, true);
  // The rows below are known at once, as the view lists them only when it lays out.
  childNodes(node->item.url);
}

void WorkspaceSidebarController::itemDidCollapse(const QModelIndex& index) {
  Q_ASSERT(platform::isMainThread());
  // Folders closed while syncing were closed in the tree first, so there is nothing to write back.
  if (isSyncing) return;
  if (const Node* node = nodeAt(index)) session.tree().setExpanded(node->item.url, false);
}

}  // namespace nv
