#pragma once
// The side column of a workspace window: the outline and backlinks of the
// window's shared side, at the trailing edge of the detail column while it
// is available (the working document is shown) and presented (the
// "outlineVisible" setting). Made on first presentation, kept after. Main
// thread only.
#include <QWidget>

namespace nv {

class EditorSide;
class OwnSideColumn;

class SideColumnInspector : public QWidget {
 public:
  // `side` outlives the inspector.
  explicit SideColumnInspector(EditorSide& side, QWidget* parent = nullptr);

  void update(bool available, bool presented);
  bool isAvailable() const { return available_; }
  bool isPresented() const { return presented_; }
  // Null until first shown.
  OwnSideColumn* column() const { return column_; }

 private:
  EditorSide& side_;
  OwnSideColumn* column_ = nullptr;
  bool available_ = false;
  bool presented_ = false;
};

}  // namespace nv
