#include "Platform/window/TabbedWindow.h"

#include "Platform/window/WindowTabGroup.h"

namespace nv::platform {

TabbedWindow::TabbedWindow(QObject* parent) : QObject(parent) {}

TabbedWindow::~TabbedWindow() {
  if (const auto group = group_) group->removeWindow(this);
}

void TabbedWindow::setGroup(std::shared_ptr<WindowTabGroup> group) {
  if (group_ == group) return;
  group_ = std::move(group);
  emit tabGroupChanged();
}

}  // namespace nv::platform
