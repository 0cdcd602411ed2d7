// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The outline list's controller: it keeps the items, the collapsed
// branches and the rows they leave visible, keeps the current heading
// selected (or the collapsed row that hides it), and turns clicks and keys
// into the view's callbacks. While it changes the list itself (isSyncing)
// the list's handlers do nothing.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <vector>

#include "MarkdownEngine/commands/MarkdownOutlineView.h"
#include "MarkdownEngine/commands/OutlineTableView.h"

namespace nv {

class MarkdownOutlineView::Controller final : public QObject, public OutlineTableSource {
 public:
  // One row of the list: the item it shows and its branch state, none for
  // an item without subheadings, false expanded, true collapsed.
  struct VisibleRow {
    int itemIndex = 0;
    std::optional<bool> collapsed;
    friend bool operator==(const VisibleRow&, const VisibleRow&) = default;
  };

  Controller();
  // Deletes the list when no one took it.
  ~Controller() override;
  Controller(const Controller&) = delete;
  Controller& operator=(const Controller&) = delete;

  OutlineTableView* tableView() const { return tableView_; }

  QList<MarkdownOutlineItem> items;
  std::optional<QString> documentID;
  QSet<int> collapsedIDs;  // collapsed items that have subheadings
  std::vector<VisibleRow> visibleRows;
  // For every item id, its own row or the row of the collapsed item hiding it.
  QHash<int, int> visibleRowByItemID;
  std::optional<int> current;
  int baseLevel = 1;
  std::function<void(int)> onSelect = [](int) {};
  std::function<void(int)> onKeyboardSelect;
  std::optional<MarkdownOutlineStyle> style;
  bool isSyncing = false;

  // Takes the view's fields. Reloads only for another document, other items
  // or another style; a new current heading alone moves the selection, but
  // not while the reader moves through the focused list with onKeyboardSelect.
  void update(const QList<MarkdownOutlineItem>& items, std::optional<int> current,
              const std::optional<MarkdownOutlineStyle>& style, const std::optional<QString>& documentID,
              std::function<void(int)> onKeyboardSelect, std::function<void(int)> onSelect);
  void rebuildVisibleRows();
  void syncSelection(bool reload, bool scroll);
  // Collapses or expands the branch of an item.
  void toggleBranch(int itemID);

  // The list's handlers; rows outside the visible rows are ignored.
  void keyboardSelectionChanged(int row);
  void keyboardActivated(int row);
  void clicked();

  int numberOfRows() const override { return int(visibleRows.size()); }
  void configureRow(OutlineRowView& rowView, OutlineCell& cell, int row) override;

 private:
  std::optional<int> itemID(int row) const;
  QPointer<OutlineTableView> tableView_;
};

}  // namespace nv
