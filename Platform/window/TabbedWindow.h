// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A window that can stand in a tab group with other windows. The desktop
// offers applications no window tabs, so groups are a model of our own
// (WindowTabGroup) that a frame on screen shows (WindowFrame, for scene
// windows). A window is a widget known by its identity; a lone window has no
// group.
#include <QWidget>
#include <memory>

namespace nv::platform {

class WindowTabGroup;

class TabbedWindow : public QWidget {
  Q_OBJECT

 public:
  explicit TabbedWindow(QWidget* parent = nullptr);
  // Leaves its group first.
  ~TabbedWindow() override;

  // The group it stands in, or null.
  WindowTabGroup* tabGroup() const { return group_.get(); }

 signals:
  // Sent by the window's owner just before the window closes.
  void aboutToClose();
  // The window joined, left or changed its group.
  void tabGroupChanged();

 private:
  friend class WindowTabGroup;
  void setGroup(std::shared_ptr<WindowTabGroup> group);

  std::shared_ptr<WindowTabGroup> group_;
};

// The window `widget` belongs to: its nearest ancestor (or itself) that is a
// tabbed window, else its top-level widget; null for null.
QWidget* windowOf(QWidget* widget);

}  // namespace nv::platform
