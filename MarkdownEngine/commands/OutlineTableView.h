// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The outline's list: rows 26 high under a thin vertical scroller that hides
// itself, row views reused by their position in the viewport. It keeps one
// selected row but never draws it; Up, Down, Home, End and the page keys
// move the selection, Return or the keypad Enter without modifiers
// activates it, a click selects and flashes a row and runs the action, and
// the row under the mouse shows a hover background. Reloading drops the
// hover and the flash. Accessible as "Outline".
#include <QAbstractScrollArea>
#include <QPointer>
#include <functional>
#include <vector>

namespace nv {

class OutlineCell;
class OutlineRowView;

// What the list shows: the number of rows and each row's content.
class OutlineTableSource {
 public:
  virtual ~OutlineTableSource() = default;
  virtual int numberOfRows() const = 0;
  // Sets up a row view (style) and its cell (title, indent, chevron) for `row`.
  virtual void configureRow(OutlineRowView& rowView, OutlineCell& cell, int row) = 0;
};

class OutlineTableView : public QAbstractScrollArea {
 public:
  static constexpr int rowHeight = 26;

  explicit OutlineTableView(QWidget* parent = nullptr);

  void setSource(OutlineTableSource* source) { source_ = source; }
  int numberOfRows() const { return rowCount_; }
  // Asks the source for every row again; drops the hover and the flash.
  void reloadData();

  int selectedRow() const { return selectedRow_; }
  // Selection by the program: no callback runs.
  void selectRow(int row);
  void deselectAll();
  void scrollRowToVisible(int row);
  // The row at a point of the viewport, -1 for none.
  int rowAt(QPoint viewportPoint) const;
  // The row view shown for `row`, none when it is out of view.
  OutlineRowView* rowView(int row) const;

  int hoveredRow() const { return hoveredRow_; }
  void setHoveredRow(int row);
  OutlineRowView* flashedRow() const;
  // Flashes the row's view when it is in view, ending the last flash.
  void flashRow(int row);

  bool isHandlingKeyDown() const { return isHandlingKeyDown_; }
  // The row a mouse press landed on, -1 for none.
  int clickedRow() const { return clickedRow_; }

  std::function<void(int row)> onKeyboardSelectionChange;
  std::function<void(int row)> onKeyboardActivate;
  // The action of a click, after the press selected the row.
  std::function<void()> onClick;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Moves the selection the way a key does; false for other keys.
  bool moveSelection(int key);
  void updateScrollRange();
  // Places the row views for the scroll offset, configuring those whose row changed (all with `reconfigure`).
  void layoutRows(bool reconfigure);

  OutlineTableSource* source_ = nullptr;
  int rowCount_ = 0;
  int selectedRow_ = -1;
  int hoveredRow_ = -1;
  int clickedRow_ = -1;
  bool isHandlingKeyDown_ = false;
  QPointer<OutlineRowView> flashedRow_;
  struct RowSlot {
    OutlineRowView* view = nullptr;
    int row = -1;
  };
  std::vector<RowSlot> rowSlots_;
};

}  // namespace nv
