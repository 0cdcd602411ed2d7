// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/editorwindow/ToolbarCustomizer.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "App/chrome/ToolbarSymbols.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/ToolbarLayout.h"
#include "Platform/window/WindowEnvironment.h"

namespace nv {

namespace {

using platform::ToolbarLayout;

// Edits a window's toolbar arrangement through a checkable list whose rows carry an item's
// identifier and whether it is fixed. fill() builds the rows from the layout and the palette; a
// check or a move goes through apply(), which turns the rows back into an identifier list and
// writes it to the layout, and fill() then reads the result again. filling_ is shared by these
// steps and marks row changes made by the code itself, so that they are not applied as if the user
// had made them.
constexpr int identifierRole = Qt::UserRole;
constexpr int fixedRole = Qt::UserRole + 1;

}  // namespace

// The layout is dereferenced here, so the window must already have one; showForKeyWindow() checks
// that first. The palette is a copy taken once, while the layout is read afresh by each fill().
ToolbarCustomizer::ToolbarCustomizer(platform::SceneWindow& window)
    : QDialog(&window), layout_(*window.toolbarLayout()), palette_(window.toolbarItems()) {
  setObjectName(QStringLiteral("toolbarCustomizer"));
  setWindowTitle(QCoreApplication::translate("ToolbarCustomizer", "Customize Toolbar"));
  setAttribute(Qt::WA_DeleteOnClose);
  list_ = new QListWidget(this);
  list_->setIconSize(QSize(18, 18));
  up_ = new QPushButton(QCoreApplication::translate("ToolbarCustomizer", "Move Up"), this);
  down_ = new QPushButton(QCoreApplication::translate("ToolbarCustomizer", "Move Down"), this);
  restore_ = new QPushButton(QCoreApplication::translate("ToolbarCustomizer", "Restore Defaults"), this);
  done_ = new QPushButton(QCoreApplication::translate("ToolbarCustomizer", "Done"), this);
  done_->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(up_);
  buttons->addWidget(down_);
  buttons->addStretch(1);
  buttons->addWidget(restore_);
  buttons->addWidget(done_);
  auto* column = new QVBoxLayout(this);
  column->addWidget(list_, 1);
  column->addLayout(buttons);
  resize(360, 460);

  connect(list_, &QListWidget::itemChanged, this, [this] {
    if (filling_) return;
    // The refill has to wait for a later main turn because fill() deletes the rows, including the
    // one whose change is being signalled here. By then the dialog may have closed and deleted
    // itself, hence the guarded pointer.
    apply();
    // The list follows the toolbar's order once the changed row is left.
    platform::Scheduler::mainAsync([dialog = QPointer<ToolbarCustomizer>(this)] {
      if (dialog) dialog->fill();
    });
  });
  connect(list_, &QListWidget::currentRowChanged, this, [this] { showButtons(); });
  connect(up_, &QPushButton::clicked, this, [this] { move(-1); });
  connect(down_, &QPushButton::clicked, this, [this] { move(1); });
  connect(restore_, &QPushButton::clicked, this, [this] {
    layout_.restoreDefaults();
    fill();
  });
  connect(done_, &QPushButton::clicked, this, &QDialog::accept);
  fill();
}

bool ToolbarCustomizer::showForKeyWindow() {
  platform::SceneWindow* window = platform::WindowEnvironment::shared().keyWindow();
  if (!window || !window->toolbarLayout()) return false;
  // The dialog deletes itself on close and open() returns at once, so the pointer is not kept.
  auto* dialog = new ToolbarCustomizer(*window);
  dialog->open();
  return true;
}

// The shown items in the toolbar's order, then the palette's others.
void ToolbarCustomizer::fill() {
  filling_ = true;
  // clear() destroys the rows, so the selection is remembered by identifier and set again on the
  // rebuilt row.
  const QString current = list_->currentItem() ? list_->currentItem()->data(identifierRole).toString() : QString();
  list_->clear();
  const QStringList shown = layout_.items();
  QList<platform::ToolbarItem> ordered;
  for (const QString& id : shown) {
    for (const platform::ToolbarItem& item : palette_) {
      if (item.identifier == id) ordered.append(item);
    }
  }
  for (const platform::ToolbarItem& item : palette_) {
    if (!shown.contains(item.identifier)) ordered.append(item);
  }
  for (const platform::ToolbarItem& item : ordered) {
    auto* row = new QListWidgetItem(toolbarsymbols::icon(item.symbolName), item.label, list_);
    row->setData(identifierRole, item.identifier);
    row->setData(fixedRole, !item.customizable);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (item.customizable) flags |= Qt::ItemIsUserCheckable;
    row->setFlags(flags);
    // A fixed item shows as checked even when the layout lacks it; apply() skips fixed rows, so
    // this mark is not written back.
    row->setCheckState(shown.contains(item.identifier) || !item.customizable ? Qt::Checked : Qt::Unchecked);
    if (item.identifier == current) list_->setCurrentItem(row);
  }
  filling_ = false;
  showButtons();
}

// Writes the list into the layout: markers and fixed items keep their
// places, the other slots take the checked items in the list's order, and
// newly checked items join before the tracking separator.
void ToolbarCustomizer::apply() {
  QStringList checked;
  for (int i = 0; i < list_->count(); ++i) {
    const QListWidgetItem* row = list_->item(i);
    if (!row->data(fixedRole).toBool() && row->checkState() == Qt::Checked)
      checked.append(row->data(identifierRole).toString());
  }
  const QStringList before = layout_.items();
  // The checked items already in the toolbar, in the list's order; newly checked ones have no slot
  // yet and join further down.
  QStringList kept;
  for (const QString& id : checked) {
    if (before.contains(id)) kept.append(id);
  }
  QStringList after;
  qsizetype next = 0;
  // Example: before is A, space, B, C and the list now reads A, C, B. The marker stays second and
  // the other slots take A, C, B in turn, giving A, space, C, B. With B unchecked instead, its
  // slot vanishes and A, space, C remains.
  for (const QString& id : before) {
    const bool fixed = ToolbarLayout::isMarker(id) ||
                       std::any_of(palette_.begin(), palette_.end(), [&](const platform::ToolbarItem& item) {
                         return item.identifier == id && !item.customizable;
                       });
    if (fixed) {
      after.append(id);
    } else if (checked.contains(id) && next < kept.size()) {
      after.append(kept[next++]);
    }
  }
  qsizetype anchor = after.indexOf(ToolbarLayout::trackingSeparator());
  if (anchor < 0) {
    for (qsizetype i = 0; i < after.size() && anchor < 0; ++i) {
      const QString& id = after[i];
      if (std::any_of(palette_.begin(), palette_.end(),
                      [&](const platform::ToolbarItem& item) { return item.identifier == id && !item.customizable; }))
        anchor = i;
    }
  }
  // Without a tracking separator the new items go before the first fixed item, and without one of
  // those at the end.
  if (anchor < 0) anchor = after.size();
  for (const QString& id : checked) {
    // Advancing the anchor keeps several new items in list order: with the separator at 1, X and Y
    // land at 1 and 2 and push it to 3.
    if (!before.contains(id)) after.insert(anchor++, id);
  }
  layout_.setItems(after);
}

void ToolbarCustomizer::move(int step) {
  const int row = list_->currentRow();
  const int target = row + step;
  if (row < 0 || target < 0 || target >= list_->count()) return;
  if (list_->item(row)->data(fixedRole).toBool() || list_->item(target)->data(fixedRole).toBool()) return;
  filling_ = true;
  QListWidgetItem* taken = list_->takeItem(row);
  list_->insertItem(target, taken);
  list_->setCurrentRow(target);
  filling_ = false;
  // Unchecked rows don't count in apply(), so trading places with one leaves the layout's order as
  // it was, and fill() puts that row back behind the shown ones.
  apply();
  fill();
}

void ToolbarCustomizer::showButtons() {
  const int row = list_->currentRow();
  // The same limits as in move(): the row and its neighbour must both exist and be customizable.
  // With no selection the row is -1 and both buttons go off.
  const auto movable = [this](int at) {
    return at >= 0 && at < list_->count() && !list_->item(at)->data(fixedRole).toBool();
  };
  up_->setEnabled(movable(row) && movable(row - 1));
  down_->setEnabled(movable(row) && movable(row + 1));
}

}  // namespace nv
