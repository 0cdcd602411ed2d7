// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The side column an editor pane brings itself: with a side of its own (a
// document window's) the side's column at the trailing edge of the pane's
// splitter, always available and presented by "outlineVisible"; without one
// (a workspace window's pane, whose window shows the column) nothing.
// Main thread only.
#include <memory>

#include "Platform/runtime/Binding.h"

class QSplitter;

namespace nv {

class CurrentTheme;
class EditorSide;
class SideColumnInspector;

class OwnSideColumn {
 public:
  // `side` null leaves `splitter` unchanged.
  OwnSideColumn(EditorSide* side, QSplitter& splitter, Binding<bool> isPresented, CurrentTheme* theme = nullptr);
  ~OwnSideColumn();
  OwnSideColumn(const OwnSideColumn&) = delete;
  OwnSideColumn& operator=(const OwnSideColumn&) = delete;

  void update(bool reduceMotion);
  // Null without a side.
  SideColumnInspector* inspector() const { return inspector_.get(); }

 private:
  std::unique_ptr<SideColumnInspector> inspector_;
};

}  // namespace nv
