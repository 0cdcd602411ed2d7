// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/window/TabbedWindow.h"

#include "Platform/window/WindowTabGroup.h"

namespace nv::platform {

// Keeps a window's shared hold on its tab group, signals real changes of group only, and finds the
// window a widget stands in.
TabbedWindow::TabbedWindow(QWidget* parent) : QWidget(parent) {}

TabbedWindow::~TabbedWindow() {
  // The local copy keeps the group alive until removeWindow() returns, even if group_ is reset
  // meanwhile.
  if (const auto group = group_) group->removeWindow(this);
}

void TabbedWindow::setGroup(std::shared_ptr<WindowTabGroup> group) {
  if (group_ == group) return;
  group_ = std::move(group);
  emit tabGroupChanged();
}

QWidget* windowOf(QWidget* widget) {
  // Stops at a tabbed window even when that is itself a child of a frame, where window() would go
  // on to the frame.
  for (QWidget* at = widget; at; at = at->parentWidget()) {
    if (qobject_cast<TabbedWindow*>(at)) return at;
  }
  return widget ? widget->window() : nullptr;
}

}  // namespace nv::platform
