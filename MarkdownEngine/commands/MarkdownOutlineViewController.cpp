// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/commands/MarkdownOutlineViewController.h"

#include <QCoreApplication>
#include <algorithm>

#include "MarkdownEngine/commands/OutlineCell.h"
#include "MarkdownEngine/commands/OutlineDisclosureButton.h"
#include "MarkdownEngine/commands/OutlineRowView.h"
#include "MarkdownEngine/styling/MarkdownFont.h"

namespace nv {

using OutlineController = MarkdownOutlineView::Controller;

// Turns the outline's items into list rows and carries the reader's choices back to the host.
// update() stores the host's state, prunes the collapsed ids and rebuilds the rows;
// syncSelection() then reloads the list and selects the row standing for the current heading. The
// list's events arrive through the lambdas set here, which hold a QPointer and so do nothing once
// the controller is gone. The row tables hold indexes into items, so rebuildVisibleRows() must
// follow a change of items or collapsedIDs before the list reloads.
OutlineController::Controller() : tableView_(new OutlineTableView) {
  tableView_->setSource(this);
  tableView_->onClick = [weak = QPointer<Controller>(this)] {
    if (weak) weak->clicked();
  };
  tableView_->onKeyboardSelectionChange = [weak = QPointer<Controller>(this)](int row) {
    if (weak) weak->keyboardSelectionChanged(row);
  };
  tableView_->onKeyboardActivate = [weak = QPointer<Controller>(this)](int row) {
    if (weak) weak->keyboardActivated(row);
  };
}

OutlineController::~Controller() {
  if (!tableView_) return;
  // A list that a layout has taken outlives the controller, so it must drop its pointer here. Only
  // a list without a parent is still ours to delete; a parent deletes its own children.
  tableView_->setSource(nullptr);
  if (!tableView_->parentWidget()) delete tableView_.data();
}

void OutlineController::update(const QList<MarkdownOutlineItem>& newItems, std::optional<int> newCurrent,
                               const std::optional<MarkdownOutlineStyle>& newStyle,
                               const std::optional<QString>& newDocumentID, std::function<void(int)> newKeyboardSelect,
                               std::function<void(int)> newSelect) {
  const bool sameDocument = documentID == newDocumentID;
  const bool sameItems = items == newItems;
  // A new style reloads the list but leaves the rows and the collapsed branches as they are.
  const bool needsReload = !(sameDocument && sameItems) || style != newStyle;
  // onSelect is never left empty, because the handlers call it unchecked. onKeyboardSelect may be
  // empty: that is how keyboardSelectionChanged() knows to fall back to onSelect.
  onSelect = newSelect ? std::move(newSelect) : [](int) {};
  onKeyboardSelect = std::move(newKeyboardSelect);
  style = newStyle;
  documentID = newDocumentID;

  if (!(sameDocument && sameItems)) {
    if (sameDocument) {
      // A branch stays collapsed while its id holds a heading of the same level and title.
      QHash<int, const MarkdownOutlineItem*> oldByID;
      // The table points into the old items, so the comparison has to finish before items is
      // replaced below.
      for (const MarkdownOutlineItem& item : items) oldByID.insert(item.id, &item);
      QSet<int> kept;
      for (const MarkdownOutlineItem& item : newItems) {
        if (!collapsedIDs.contains(item.id)) continue;
        const MarkdownOutlineItem* old = oldByID.value(item.id);
        if (old && old->level == item.level && old->title == item.title) kept.insert(item.id);
      }
      collapsedIDs = kept;
    } else {
      // Ids from another document could match by chance and collapse unrelated headings.
      collapsedIDs.clear();
    }
    items = newItems;
    baseLevel = 1;
    if (!items.isEmpty())
      baseLevel = std::min_element(items.begin(), items.end(), [](const auto& a, const auto& b) {
                    return a.level < b.level;
                  })->level;
    rebuildVisibleRows();
  }

  if (needsReload) {
    // The selection is synchronised even when the heading is the same, since its row may have
    // moved.
    current = newCurrent;
    syncSelection(true, true);
    return;
  }
  if (current == newCurrent) return;
  current = newCurrent;
  OutlineTableView* table = tableView_;
  const bool listHasFocus = table && table->window() && table->window()->focusWidget() == table;
  // The new heading is already stored, so the next reload or toggle selects it. Moving the
  // selection now could pull it away from the row the reader has just reached.
  if (onKeyboardSelect && listHasFocus) return;
  syncSelection(false, true);
}

// One pass in document order. With levels 1, 2, 3, 1 and the first item collapsed, the rows are
// items 0 and 3, and the ids of items 1 and 2 lead to row 0.
void OutlineController::rebuildVisibleRows() {
  visibleRows.clear();
  visibleRowByItemID.clear();
  QSet<int> stillCollapsed;
  std::optional<int> hidingLevel;
  int hidingRow = -1;
  for (qsizetype i = 0; i < items.size(); ++i) {
    const MarkdownOutlineItem& item = items[i];
    const bool hasSubheadings = i + 1 < items.size() && items[i + 1].level > item.level;
    const bool collapsed = hasSubheadings && collapsedIDs.contains(item.id);
    // Recorded before the hiding test, so that a collapsed branch inside another collapsed branch
    // is still collapsed when the outer one opens.
    if (collapsed) stillCollapsed.insert(item.id);
    if (hidingLevel && item.level > *hidingLevel) {
      visibleRowByItemID.insert(item.id, hidingRow);
      continue;
    }
    const int row = int(visibleRows.size());
    visibleRows.push_back({int(i), hasSubheadings ? std::optional<bool>(collapsed) : std::nullopt});
    visibleRowByItemID.insert(item.id, row);
    // Reached only by visible items, so the first item that is not deeper than the collapsed one
    // ends the hiding, and nested branches never replace the outer row.
    hidingLevel = collapsed ? std::optional<int>(item.level) : std::nullopt;
    hidingRow = row;
  }
  // Forgets ids that are gone or have lost their subheadings; such an item would otherwise
  // collapse by itself on gaining some again.
  collapsedIDs = stillCollapsed;
}

void OutlineController::syncSelection(bool reload, bool scroll) {
  OutlineTableView* table = tableView_;
  if (!table) return;
  // The earlier value is restored at the end rather than false, so a nested call does not lift the
  // guard of the outer one.
  const bool wasSyncing = isSyncing;
  isSyncing = true;
  if (reload) table->reloadData();
  // No current heading and an id that is not in the items both end in the branch that clears the
  // selection.
  const auto found = current ? visibleRowByItemID.constFind(*current) : visibleRowByItemID.constEnd();
  if (found != visibleRowByItemID.constEnd()) {
    if (table->selectedRow() != *found) table->selectRow(*found);
    if (scroll) table->scrollRowToVisible(*found);
  } else {
    table->deselectAll();
  }
  isSyncing = wasSyncing;
}

// remove() answers false when the id was not collapsed, which makes this a toggle. The list is not
// scrolled, so it need not jump to a current heading far from the branch.
void OutlineController::toggleBranch(int itemID) {
  if (!collapsedIDs.remove(itemID)) collapsedIDs.insert(itemID);
  rebuildVisibleRows();
  syncSelection(true, false);
}

std::optional<int> OutlineController::itemID(int row) const {
  if (row < 0 || row >= int(visibleRows.size())) return std::nullopt;
  return items[visibleRows[std::size_t(row)].itemIndex].id;
}

void OutlineController::keyboardSelectionChanged(int row) {
  if (isSyncing) return;
  const std::optional<int> id = itemID(row);
  if (!id) return;
  if (onKeyboardSelect)
    onKeyboardSelect(*id);
  else
    onSelect(*id);
}

void OutlineController::keyboardActivated(int row) {
  if (isSyncing) return;
  if (const std::optional<int> id = itemID(row)) onSelect(*id);
}

void OutlineController::clicked() {
  OutlineTableView* table = tableView_;
  // Key presses report through the two keyboard handlers, so a click signalled while one is
  // handled is dropped.
  if (!table || table->isHandlingKeyDown() || isSyncing) return;
  const int row = table->clickedRow();
  const std::optional<int> id = itemID(row);
  if (!id) return;
  // Done before the callback, since the host may answer with an update that renumbers the rows.
  table->flashRow(row);
  onSelect(*id);
}

void OutlineController::configureRow(OutlineRowView& rowView, OutlineCell& cell, int row) {
  rowView.setStyle(style);
  const std::optional<int> id = itemID(row);
  if (!id) return;
  const VisibleRow& visible = visibleRows[std::size_t(row)];
  const MarkdownOutlineItem& item = items[visible.itemIndex];
  const int depth = item.level - baseLevel;

  OutlineCellLabel& label = cell.label();
  label.setText(item.title.isEmpty() ? QCoreApplication::translate("MarkdownOutlineView", "Untitled",
                                                                   "An outline entry for a heading with no text")
                                     : item.title);
  cell.setToolTip(item.title);
  QFont font = MarkdownFont::systemFont(13);
  // The weight follows the heading's own level, while colour and indent follow the depth below
  // baseLevel.
  font.setWeight(item.level == 1 ? QFont::DemiBold : QFont::Normal);
  label.setFont(font);
  const platform::Color secondary =
      style ? style->secondaryText : platform::Color::system(platform::SystemColor::secondaryLabelColor);
  const platform::Color primary = style ? style->text : platform::Color::system(platform::SystemColor::labelColor);
  label.setColor(depth > 1 ? secondary : primary);
  // Must come after setFont(): setIndent() lays the cell out again, and the label's height is
  // taken from its font.
  cell.setIndent(std::max(0, depth));

  // Tests whether the row has a branch state at all, not whether it is collapsed. A cell that
  // showed a branch before may still have its button, so that is disarmed and hidden.
  if (!visible.collapsed) {
    if (OutlineDisclosureButton* button = cell.disclosureButton()) {
      button->action = nullptr;
      button->hide();
    }
    return;
  }
  OutlineDisclosureButton& button = cell.ensureDisclosureButton();
  // Captures the item's id rather than the row, because rows are renumbered whenever a branch
  // opens or closes.
  button.action = [weak = QPointer<Controller>(this), itemID = item.id] {
    if (weak) weak->toggleBranch(itemID);
  };
  button.setTint(secondary);
  button.setCollapsed(*visible.collapsed);
  button.show();
}

}  // namespace nv
