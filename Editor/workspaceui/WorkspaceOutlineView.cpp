#include "Editor/workspaceui/WorkspaceOutlineView.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <memory>

#include "Editor/workspaceui/WorkspaceSidebarController.h"
#include "Platform/runtime/MainThread.h"

namespace nv {

namespace {

using Proposal = WorkspaceSidebarController::DropProposal;

// The drop a position proposes: on a row's middle, between rows near its
// edges (below an expanded folder: before its first child), or at the end
// of the top level below the last row.
Proposal proposalAt(const QTreeView& view, const QPoint& position) {
  const QModelIndex index = view.indexAt(position);
  if (!index.isValid()) return {nullptr, view.model() ? view.model()->rowCount() : 0};
  const QRect rect = view.visualRect(index);
  const int edge = qMax(2, rect.height() / 4);
  const auto* node = WorkspaceSidebarController::nodeAt(index);
  const auto* parent = WorkspaceSidebarController::nodeAt(index.parent());
  if (position.y() < rect.top() + edge) return {parent, index.row()};
  if (position.y() > rect.bottom() - edge) {
    if (view.isExpanded(index)) return {node, 0};
    return {parent, index.row() + 1};
  }
  return {node, -1};
}

// A drop that may land lands as a move.
void answer(QDropEvent* event, bool accepted) {
  if (accepted) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace

WorkspaceOutlineView::WorkspaceOutlineView(QWidget* parent) : QTreeView(parent) {}

void WorkspaceOutlineView::startDrag(Qt::DropActions) {
  Q_ASSERT(platform::isMainThread());
  const QModelIndex index = currentIndex();
  if (!index.isValid() || !(model()->flags(index) & Qt::ItemIsDragEnabled)) return;
  std::unique_ptr<QMimeData> data(model()->mimeData({index}));
  if (!data) return;
  auto* drag = new QDrag(this);
  drag->setMimeData(data.release());
  const QRect row = visualRect(index).intersected(viewport()->rect());
  if (!row.isEmpty()) drag->setPixmap(viewport()->grab(row));
  // Moves inside this view; other applications copy.
  drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

bool WorkspaceOutlineView::validate(QDropEvent* event) {
  clearDropMark();
  if (!controller || !event->mimeData()) return false;
  Proposal proposal = proposalAt(*this, event->position().toPoint());
  if (controller->validateDrop(event->source(), *event->mimeData(), proposal) != Qt::MoveAction) return false;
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
    validate(event);
  } else {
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
  Proposal proposal = proposalAt(*this, event->position().toPoint());
  clearDropMark();
  const bool accepted = controller && event->mimeData() &&
                        controller->validateDrop(event->source(), *event->mimeData(), proposal) == Qt::MoveAction &&
                        controller->acceptDrop(*event->mimeData(), proposal);
  answer(event, accepted);
}

void WorkspaceOutlineView::paintEvent(QPaintEvent* event) {
  Q_ASSERT(platform::isMainThread());
  QTreeView::paintEvent(event);
  if (!dropMarked_) return;
  // The folder a drop lands in: its row, or the whole view for the workspace folder.
  QRect mark = viewport()->rect();
  if (dropRow_.isValid()) {
    const QRect row = visualRect(dropRow_);
    mark = QRect(0, row.top(), viewport()->width(), row.height());
  }
  QPainter painter(viewport());
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
  painter.drawRoundedRect(QRectF(mark).adjusted(1, 1, -1, -1), 4, 4);
}

}  // namespace nv
