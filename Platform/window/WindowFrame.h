// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The top-level window on screen for a lone scene window or for one tab
// group: a tab bar (shown from two pages on; closable, movable tabs) with an
// add-tab button, above the selected page. Frames follow the tab groups:
// a group's windows move into the frame of its first window, a window that
// leaves its group gets a frame of its own at the old frame's geometry, and
// emptied frames close. A tab the user drags reorders the group. Closing a
// frame closes its pages one by one, in tab order, until one refuses.
// Main thread only.
#include <QList>
#include <QMainWindow>
#include <functional>

class QStackedWidget;
class QTabBar;
class QToolButton;

namespace nv::platform {

class SceneWindow;

class WindowFrame : public QMainWindow {
  Q_OBJECT

 public:
  // What the add-tab button does, given the selected page. Without one the
  // button is hidden.
  using NewTabHandler = std::function<void(SceneWindow* selected)>;
  static void setNewTabHandler(NewTabHandler handler);

  ~WindowFrame() override;

  // In tab order.
  const QList<SceneWindow*>& pages() const { return pages_; }
  SceneWindow* selectedPage() const;
  QTabBar* tabBar() const { return tabBar_; }
  QToolButton* addTabButton() const { return addTab_; }

  // The Window menu. Next and previous wrap around.
  void selectNextTab();
  void selectPreviousTab();
  static void moveTabToNewWindow(SceneWindow& window);
  // Every window with the key window's tabbing identifier (and not
  // disallowing tabs) joins the key window's group, in window order.
  static void mergeAllWindows();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  friend class SceneWindow;
  friend class WindowEnvironment;

  explicit WindowFrame(QSize size);
  static NewTabHandler& newTabHandler();
  // Brings every frame in line with the tab groups.
  static void followTabGroups();
  static void followTabGroupsOnce();

  void insertPage(SceneWindow* page, qsizetype index);
  void takePage(SceneWindow* page);
  // Puts the pages in `order` (the frame's pages) and selects `selected`.
  void arrange(const QList<SceneWindow*>& order, SceneWindow* selected);
  void select(SceneWindow* page);
  // The tab `step` (one) to the right or left of the selected one, wrapping around.
  void selectTab(qsizetype step);
  WindowFrame* detach(SceneWindow* page);
  void closeIfEmpty();
  void updateChrome();
  void tabSelected(int index);
  void tabMoved(int from, int to);

  QWidget* tabRow_ = nullptr;
  QTabBar* tabBar_ = nullptr;
  QToolButton* addTab_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QList<SceneWindow*> pages_;
  bool closingPages_ = false;
};

}  // namespace nv::platform
