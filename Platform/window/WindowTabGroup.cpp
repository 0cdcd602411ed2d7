// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/window/WindowTabGroup.h"

#include <algorithm>
#include <memory>

#include "Platform/runtime/MainThread.h"
#include "Platform/window/TabbedWindow.h"

namespace nv::platform {

// Keeps windows in tab order with one of them selected. Members share ownership of the group
// through group_, so it lives as long as one of them, or a caller, holds it. Membership is stored
// on both sides: a change edits windows_, calls setGroup() on the window and then emits
// windowsChanged(). A removal that leaves one window dissolves the group.
WindowTabGroup::~WindowTabGroup() = default;

QList<TabbedWindow*> WindowTabGroup::windows() const {
  QList<TabbedWindow*> list;
  for (const auto& window : windows_) {
    if (window) list.append(window.data());
  }
  return list;
}

qsizetype WindowTabGroup::indexOf(const TabbedWindow* window) const {
  for (qsizetype i = 0; i < windows_.size(); ++i) {
    if (windows_[i] == window) return i;
  }
  return -1;
}

void WindowTabGroup::addTabbedWindow(TabbedWindow& anchor, TabbedWindow& window, Ordering ordering) {
  Q_ASSERT(isMainThread());
  if (&anchor == &window) return;
  std::shared_ptr<WindowTabGroup> group = anchor.group_;
  if (!group) {
    group.reset(new WindowTabGroup);
    group->windows_.append(&anchor);
    group->selected_ = &anchor;
    anchor.setGroup(group);
  }
  if (window.group_ == group) {
    const qsizetype offset = group->indexOf(&window) - group->indexOf(&anchor);
    // In [A, B, C], B has offset 1 from A, so putting B above A changes nothing and emits nothing.
    if (offset == (ordering == Ordering::above ? 1 : -1)) return;  // already there
    group->windows_.removeAt(group->indexOf(&window));             // a move keeps the selection
  }
  // In a move this is the same group, and removeWindow() returns at once because the window is
  // already out of the list.
  if (const auto other = window.group_) other->removeWindow(&window);
  // Looked up after the removal, which may have shifted it: moving A above C in [A, B, C] finds C
  // at 1 in [B, C] and puts A at 2.
  const qsizetype at = group->indexOf(&anchor);
  group->place(&window, ordering == Ordering::above ? at + 1 : at);
  window.setGroup(group);
  emit group->windowsChanged();
}

void WindowTabGroup::take(TabbedWindow* window) {
  const qsizetype index = indexOf(window);
  if (index < 0) return;
  windows_.removeAt(index);
  if (selected_ == window) {
    // The next window takes over, or the new last one: in [A, B, C] removing B selects C, and
    // removing C gives min(2, 1) = 1, which is B.
    selected_ = windows_.isEmpty() ? nullptr : windows_.at(std::min(index, windows_.size() - 1)).data();
    emit selectedWindowChanged();
  }
}

void WindowTabGroup::place(TabbedWindow* window, qsizetype index) {
  windows_.insert(std::clamp<qsizetype>(index, 0, windows_.size()), window);
}

void WindowTabGroup::removeWindow(TabbedWindow* window) {
  Q_ASSERT(isMainThread());
  if (!window || indexOf(window) < 0) return;
  // Keeps the group alive while its last windows let go of it.
  const std::shared_ptr<WindowTabGroup> keep = shared_from_this();
  take(window);
  window->setGroup(nullptr);
  emit windowsChanged();
  dissolveIfAlone();
}

void WindowTabGroup::insertWindow(TabbedWindow* window, qsizetype index) {
  Q_ASSERT(isMainThread());
  if (!window) return;
  if (windows_.isEmpty()) return;  // a dissolved group takes no windows
  const std::shared_ptr<WindowTabGroup> self = shared_from_this();
  if (window->group_ == self) {
    // The index therefore counts positions without the window itself.
    windows_.removeAt(indexOf(window));  // a move keeps the selection
  } else if (const auto other = window->group_) {
    other->removeWindow(window);
  }
  place(window, index);
  window->setGroup(self);
  emit windowsChanged();
}

void WindowTabGroup::setSelectedWindow(TabbedWindow* window) {
  Q_ASSERT(isMainThread());
  // Selecting the selected window again emits nothing, so listeners may call back without looping.
  if (!window || indexOf(window) < 0 || selected_ == window) return;
  selected_ = window;
  emit selectedWindowChanged();
}

void WindowTabGroup::dissolveIfAlone() {
  const QList<TabbedWindow*> left = windows();
  // removeWindow() calls this again for the last window; the list is then empty and the recursion
  // stops.
  if (left.size() != 1) return;
  removeWindow(left.first());
}

}  // namespace nv::platform
