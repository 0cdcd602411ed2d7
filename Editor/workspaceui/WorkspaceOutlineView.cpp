// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspaceui/WorkspaceOutlineView.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <memory>

#include "Editor/workspace/WorkspaceSession.h"
#include "Editor/workspaceui/WorkspaceCellDelegate.h"
#include "Editor/workspaceui/WorkspaceRowView.h"
#include "Editor/workspaceui/WorkspaceSidebarController.h"
#include "Platform/runtime/EffectiveAppearance.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/textview/TextView.h"

namespace nv {

namespace {

using Proposal = WorkspaceSidebarController::DropProposal;

// The drop a position proposes: on a row's middle, between rows near its
// edges (below an expanded folder: before its first child), or at the end
// of the top level below the last row.
Proposal proposalAt(const QTreeView& view, const QPoint& position) {
  const QModelIndex index = view.indexAt(position);
  // A null item stands for the top level, the workspace folder itself.
  if (!index.isValid()) return {nullptr, view.model() ? view.model()->rowCount() : 0};
  const QRect rect = view.visualRect(index);
  // For a row 26 high the edge is 6: offsets 0 to 5 mean before the row, 6 to 19 onto it and 20 to
  // 25 after it. The minimum of 2 keeps both edges reachable on very low rows.
  const int edge = qMax(2, rect.height() / 4);
  const auto* node = WorkspaceSidebarController::nodeAt(index);
  const auto* parent = WorkspaceSidebarController::nodeAt(index.parent());
  if (position.y() < rect.top() + edge) return {parent, index.row()};
  if (position.y() > rect.bottom() - edge) {
    if (view.isExpanded(index)) return {node, 0};
    return {parent, index.row() + 1};
  }
  // Row -1 means the item itself and not a gap among its children.
  return {node, -1};
}

// A drop that may land lands as a move.
void answer(QDropEvent* event, bool accepted) {
  if (accepted) {
    // Set outright because the drag offers copying as well; accepting the proposed action could
    // report a copy.
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->ignore();
  }
}

// Whether a keyboard command's key comes without modifiers other than
// `wanted`: the keypad flag does not count, Caps Lock does (X11 reports it
// only in the native state).
bool outlineKeyHasOnly(const QKeyEvent& event, Qt::KeyboardModifiers wanted) {
  constexpr quint32 x11LockMask = 0x2;
  if (QGuiApplication::platformName() == u"xcb" && (event.nativeModifiers() & x11LockMask)) return false;
  // Enter on the keypad thus counts as unmodified, while Ctrl+Shift+Backspace does not pass for
  // Ctrl+Backspace.
  return (event.modifiers() & ~Qt::KeypadModifier) == wanted;
}

}  // namespace

// The view turns keys, drags and the end of an edit into calls on the controller, which changes
// the nodes and the session. `controller` can be null, so its uses are guarded. Both actions find
// their target through undoManager when triggered, as validateAction does for their titles, so
// nothing has to be rewired when the target changes.
WorkspaceOutlineView::WorkspaceOutlineView(QWidget* parent)
    : QTreeView(parent),
      undoAction_(new QAction(QCoreApplication::translate("UndoManager", "Undo"), this)),
      redoAction_(new QAction(QCoreApplication::translate("UndoManager", "Redo"), this)) {
  connect(undoAction_, &QAction::triggered, this, [this] { undo(); });
  connect(redoAction_, &QAction::triggered, this, [this] { redo(); });
}

QRect WorkspaceOutlineView::outlineCellFrame(const QRect& base) const {
  // Shifted but not narrowed, unlike cellFrame: drawBranches needs only the distance.
  return base.translated(qRound(leadingInset), 0);
}

QRect WorkspaceOutlineView::cellFrame(const QRect& base) const {
  const int inset = qRound(leadingInset);
  // Taken off at both sides: with an inset of 8, a base at 0 that is 200 wide becomes 184 wide at
  // 8.
  return {base.x() + inset, base.y(), qMax(0, base.width() - 2 * inset), base.height()};
}

void WorkspaceOutlineView::setLevelIndentation(int points) {
  Q_ASSERT(platform::isMainThread());
  // This is the full indentation wished for; the one in effect can be smaller, as fitIndentation
  // decides.
  levelIndentation_ = points;
  fitIndentation();
}

void WorkspaceOutlineView::setDeepestLevel(int level) {
  Q_ASSERT(platform::isMainThread());
  if (level == deepestLevel_) return;
  deepestLevel_ = level;
  fitIndentation();
}

void WorkspaceOutlineView::fitIndentation() {
  // Without a positive wish the tree keeps the indentation it has.
  if (levelIndentation_ <= 0) return;
  int wanted = levelIndentation_;
  // A decorated root indents the top-level rows by one step too, to make room for their arrows.
  const int levels = deepestLevel_ + (rootIsDecorated() ? 1 : 0);
  if (isVisible() && levels > 0) {
    // What a row takes besides its indentation and its name.
    const QRect row = viewport()->rect();
    // Measured on an unindented row, so changes to the inset or to the delegate's layout are
    // followed. A row 200 wide with an inset of 8 has a label of 156, which leaves 44 fixed.
    const int fixed = row.width() - WorkspaceCellDelegate::labelRect(cellFrame(row)).width();
    constexpr int fewCharacters = 8;
    const int free = row.width() - fixed - fewCharacters * fontMetrics().averageCharWidth();
    // With those 44 and characters 7 wide, 200 - 44 - 56 = 100 is free. Over 6 levels that is 16
    // each, used as it stands when the wish is 20. The lower bound, here 10, keeps levels apart
    // even when fewer than eight characters then fit.
    wanted = std::clamp(free / levels, levelIndentation_ / 2, levelIndentation_);
  }
  if (wanted != indentation()) setIndentation(wanted);
}

void WorkspaceOutlineView::resizeEvent(QResizeEvent* event) {
  Q_ASSERT(platform::isMainThread());
  // Qt's own handling goes first, as it can change the scroll bars and with them the viewport
  // width measured next.
  QTreeView::resizeEvent(event);
  fitIndentation();
}

void WorkspaceOutlineView::showEvent(QShowEvent* event) {
  Q_ASSERT(platform::isMainThread());
  QTreeView::showEvent(event);
  // While hidden the view takes the full indentation, so the fit to its width is made up for here.
  fitIndentation();
}

QRect WorkspaceOutlineView::visualRect(const QModelIndex& index) const {
  Q_ASSERT(platform::isMainThread());
  // Qt places editors by this rectangle, and the drag picture and the drop positions use it too,
  // so all of them follow the inset. An invalid one, as for a row in a collapsed folder, is passed
  // on unchanged.
  const QRect base = QTreeView::visualRect(index);
  return base.isValid() ? cellFrame(base) : base;
}

void WorkspaceOutlineView::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const {
  Q_ASSERT(platform::isMainThread());
  painter->save();
  const QRect moved = outlineCellFrame(rect);
  // The painter moves and `rect` stays as Qt gave it; without the restore below, the shift would
  // carry over to what is painted next.
  painter->translate(moved.x() - rect.x(), 0);
  QTreeView::drawBranches(painter, rect, index);
  painter->restore();
}

void WorkspaceOutlineView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  Q_ASSERT(platform::isMainThread());
  // Two things can be missing, the controller and its style; in both cases Qt draws the row alone.
  const std::optional<SidebarStyle>* style = controller ? &controller->style : nullptr;
  if (!style || !*style) {
    QTreeView::drawRow(painter, option, index);
    return;
  }
  const SidebarStyle& sidebarStyle = **style;
  if (selectionModel() && selectionModel()->isSelected(index)) {
    const platform::Appearance appearance = platform::EffectiveAppearance::instance().of(this);
    // Runs from the viewport's left edge across its full width, whatever the row's indentation. It
    // is drawn before the row so that icon and label lie on top.
    const QRectF row(0, option.rect.top(), viewport()->width(), option.rect.height());
    std::optional<QColor> marker;
    if (sidebarStyle.selectionMarker) marker = sidebarStyle.selectionMarker->resolved(appearance);
    WorkspaceRowView::drawSelection(*painter, row, sidebarStyle.selection.resolved(appearance), marker,
                                    sidebarStyle.radius);
  }
  // The band above is the selection; the platform draws none of its own.
  QStyleOptionViewItem plain = option;
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    plain.palette.setColor(group, QPalette::Highlight, Qt::transparent);
  }
  QTreeView::drawRow(painter, plain, index);
}

void WorkspaceOutlineView::keyPressEvent(QKeyEvent* event) {
  Q_ASSERT(platform::isMainThread());
  const int key = event->key();
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && outlineKeyHasOnly(*event, Qt::NoModifier)) {
    if (controller) {
      if (const auto* node = controller->selectedNode()) controller->beginRename(node->item.url, false);
    }
    // Accepted even with nothing selected, so the key goes no further than this view.
    event->accept();
    return;
  }
  if (key == Qt::Key_Backspace && outlineKeyHasOnly(*event, Qt::ControlModifier)) {
    if (controller) {
      if (const auto* node = controller->selectedNode()) controller->session.trash(node->item.url);
    }
    event->accept();
    return;
  }
  QTreeView::keyPressEvent(event);
}

platform::UndoManager* WorkspaceOutlineView::undoManager() const {
  Q_ASSERT(platform::isMainThread());
  // The session's manager comes first, wherever the focus is. Without a controller the search
  // climbs from the focused widget, as the focus can sit in a child of the text view.
  if (controller) return &controller->session.undoManager();
  for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
    if (auto* textView = qobject_cast<platform::TextView*>(widget)) return textView->undoManager();
  }
  return nullptr;
}

void WorkspaceOutlineView::undo() {
  Q_ASSERT(platform::isMainThread());
  if (platform::UndoManager* manager = undoManager()) manager->undo();
}

void WorkspaceOutlineView::redo() {
  Q_ASSERT(platform::isMainThread());
  if (platform::UndoManager* manager = undoManager()) manager->redo();
}

bool WorkspaceOutlineView::validateAction(QAction& action) const {
  Q_ASSERT(platform::isMainThread());
  const bool isUndo = &action == undoAction_;
  // Other actions keep their state, which is only reported.
  if (!isUndo && &action != redoAction_) return action.isEnabled();
  const platform::UndoManager* manager = undoManager();
  bool enabled = false;
  if (!manager) {
    // Puts the plain titles back, as an earlier manager may have left one that names its
    // operation.
    action.setText(isUndo ? QCoreApplication::translate("UndoManager", "Undo")
                          : QCoreApplication::translate("UndoManager", "Redo"));
  } else {
    action.setText(isUndo ? manager->undoMenuItemTitle() : manager->redoMenuItemTitle());
    enabled = isUndo ? manager->canUndo() : manager->canRedo();
  }
  action.setEnabled(enabled);
  return enabled;
}

void WorkspaceOutlineView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  Q_ASSERT(platform::isMainThread());
  auto* field = qobject_cast<QLineEdit*>(editor);
  // Taken by the nested call that a focus loss causes while the editor closes, and by editors that
  // belong to no rename.
  if (closingEditor_ || !field || !controller || !controller->renaming) {
    QTreeView::closeEditor(editor, hint);
    return;
  }
  // The hints stand for the text movements that end an edit.
  bool commit = true;
  // Stays empty for Escape, which discards the text, and for a loss of focus, which still commits
  // it.
  std::optional<int> movement;
  switch (hint) {
    case QAbstractItemDelegate::RevertModelCache:
      commit = false;
      break;
    case QAbstractItemDelegate::SubmitModelCache:
      movement = WorkspaceSidebarController::returnTextMovement;
      break;
    case QAbstractItemDelegate::EditNextItem:
      movement = WorkspaceSidebarController::tabTextMovement;
      break;
    case QAbstractItemDelegate::EditPreviousItem:
      movement = WorkspaceSidebarController::backtabTextMovement;
      break;
    case QAbstractItemDelegate::NoHint:
      break;
  }
  // Read before the close below, which gives the editor up for deletion.
  const QString text = field->text();
  // The editor goes first and the focus where Qt puts it; a focus loss it
  // causes closes nothing more.
  closingEditor_ = true;
  // NoHint keeps Qt from opening the next row's editor after Tab; the controller gets the movement
  // instead.
  QTreeView::closeEditor(editor, QAbstractItemDelegate::NoHint);
  closingEditor_ = false;
  // Called with the guard down again, so a close that follows from it is handled like any other.
  // The controller is tested anew because closing the editor can run other code.
  if (controller) controller->endRename(text, commit, movement);
}

void WorkspaceOutlineView::startDrag(Qt::DropActions) {
  Q_ASSERT(platform::isMainThread());
  const QModelIndex index = currentIndex();
  if (!index.isValid() || !(model()->flags(index) & Qt::ItemIsDragEnabled)) return;
  // Owned here until the QDrag takes it over, so the early return frees it.
  std::unique_ptr<QMimeData> data(model()->mimeData({index}));
  if (!data) return;
  auto* drag = new QDrag(this);
  drag->setMimeData(data.release());
  // A row scrolled partly out of sight is pictured by its visible part only; with none visible the
  // drag has no picture.
  const QRect row = visualRect(index).intersected(viewport()->rect());
  if (!row.isEmpty()) drag->setPixmap(viewport()->grab(row));
  // Moves inside this view; other applications copy.
  drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

bool WorkspaceOutlineView::validate(QDropEvent* event) {
  // Cleared first, so a refused position leaves no mark from the one before.
  clearDropMark();
  if (!controller || !event->mimeData()) return false;
  Proposal proposal = proposalAt(*this, event->position().toPoint());
  if (controller->validateDrop(event->source(), *event->mimeData(), proposal) != Qt::MoveAction) return false;
  // Kept apart from dropRow_ because an invalid dropRow_ is a real target: the workspace folder,
  // marked around the whole view. The index is persistent so that the mark stays with its row when
  // others come or go.
  dropMarked_ = true;
  dropRow_ = proposal.item ? QPersistentModelIndex(controller->indexOf(proposal.item)) : QPersistentModelIndex();
  viewport()->update();
  return true;
}

void WorkspaceOutlineView::clearDropMark() {
  if (!dropMarked_) return;
  dropMarked_ = false;
  dropRow_ = QPersistentModelIndex();
  viewport()->update();
}

void WorkspaceOutlineView::dragEnterEvent(QDragEnterEvent* event) {
  Q_ASSERT(platform::isMainThread());
  // Entering is always allowed so that moves over other rows are asked about.
  if (event->source() == this) {
    event->accept();
    // Called for the mark alone; the answer does not undo the acceptance above.
    validate(event);
  } else {
    // Refusing the entry keeps the moves and the drop of a foreign drag from reaching this view.
    event->ignore();
  }
}

void WorkspaceOutlineView::dragMoveEvent(QDragMoveEvent* event) {
  Q_ASSERT(platform::isMainThread());
  answer(event, validate(event));
}

void WorkspaceOutlineView::dragLeaveEvent(QDragLeaveEvent* event) {
  Q_ASSERT(platform::isMainThread());
  clearDropMark();
  event->accept();
}

void WorkspaceOutlineView::dropEvent(QDropEvent* event) {
  Q_ASSERT(platform::isMainThread());
  // Worked out again for the drop position, since the rows may have changed after the last move.
  Proposal proposal = proposalAt(*this, event->position().toPoint());
  clearDropMark();
  // The order matters: acceptDrop runs only once validateDrop has agreed to a move of this
  // proposal.
  const bool accepted = controller && event->mimeData() &&
                        controller->validateDrop(event->source(), *event->mimeData(), proposal) == Qt::MoveAction &&
                        controller->acceptDrop(*event->mimeData(), proposal);
  answer(event, accepted);
}

void WorkspaceOutlineView::paintEvent(QPaintEvent* event) {
  Q_ASSERT(platform::isMainThread());
  // The rows are painted first so that the outline lies over them.
  QTreeView::paintEvent(event);
  if (!dropMarked_) return;
  // The folder a drop lands in: its row, or the whole view for the workspace folder.
  QRect mark = viewport()->rect();
  if (dropRow_.isValid()) {
    const QRect row = visualRect(dropRow_);
    // visualRect is indented and inset, so only its top and height are used and the outline spans
    // the view.
    mark = QRect(0, row.top(), viewport()->width(), row.height());
  }
  QPainter painter(viewport());
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
  // The pen is 2 wide and centred on its path; moving the path in by 1 keeps the whole stroke
  // inside. In a mark 200 wide the path runs from 1 to 199 and the stroke from 0 to 200.
  painter.drawRoundedRect(QRectF(mark).adjusted(1, 1, -1, -1), 4, 4);
}

}  // namespace nv
