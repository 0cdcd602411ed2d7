// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/editorwindow/OwnSideColumn.h"

#include "App/editorwindow/SideColumnInspector.h"

namespace nv {

// Makes the inspector only when there is a side; otherwise update does nothing.
OwnSideColumn::OwnSideColumn(EditorSide* side, QSplitter& splitter, Binding<bool> isPresented, CurrentTheme* theme) {
  if (side) inspector_ = std::make_unique<SideColumnInspector>(*side, splitter, std::move(isPresented), theme);
}

// Defined here, where SideColumnInspector is complete, as deleting it through unique_ptr requires.
OwnSideColumn::~OwnSideColumn() = default;

void OwnSideColumn::update(bool reduceMotion) {
  if (inspector_) inspector_->update(true, reduceMotion);
}

}  // namespace nv
