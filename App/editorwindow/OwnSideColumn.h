#pragma once
// A document window's side column: the outline of the shown document, whose
// rows reveal their heading in the editor, and the backlinks to it below.
// The pane shows it at its trailing edge while "outlineVisible" is on, 240
// wide and resizable between 180 and 420. Main thread only.
#include <QWidget>
#include <memory>

#include "MarkdownEngine/commands/MarkdownOutlineView.h"

class QListWidget;

namespace nv {

class EditorSide;

class OwnSideColumn : public QWidget {
 public:
  static constexpr int defaultWidth = 240;
  static constexpr int minimumWidth = 180;
  static constexpr int maximumWidth = 420;

  explicit OwnSideColumn(EditorSide& side, QWidget* parent = nullptr);
  ~OwnSideColumn() override;

  QWidget* outlineView() const { return outlineView_; }
  QListWidget* backlinksList() const { return backlinks_; }

 private:
  void refreshOutline();
  void refreshBacklinks();

  EditorSide& side_;
  std::unique_ptr<MarkdownOutlineView::Controller> controller_;
  QWidget* outlineView_ = nullptr;
  QListWidget* backlinks_ = nullptr;
};

}  // namespace nv
