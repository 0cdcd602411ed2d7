#pragma once
// A window that can stand in a tab group with other windows. The desktop
// offers applications no window tabs, so groups are a model of our own
// (WindowTabGroup) that the application's tab-hosting window shows. A window
// is known by its identity; a lone window has no group.
#include <QObject>
#include <memory>

namespace nv::platform {

class WindowTabGroup;

class TabbedWindow : public QObject {
  Q_OBJECT

 public:
  explicit TabbedWindow(QObject* parent = nullptr);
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

}  // namespace nv::platform
