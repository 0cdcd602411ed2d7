// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application's menu commands: groups kept in order, evaluated into
// every frame's menu bar (File, Edit, View, Format, Plugins, Window, Help; within a
// menu the places in order, within a place the groups' items in group
// order). An evaluation builds every group afresh and asks each item's
// enabled and checked tests; it runs again on the next main turn,
// coalesced, when the key window's focused values change, when a frame
// appears, or when an observed property that a group or a test read
// changes. While the items keep their shape the frames' QActions are
// updated in place (title, key sequence, enabled, checked), so their key
// sequences stay registered; a new shape rebuilds the menu bars. Each
// frame has its own actions with window-wide shortcuts, so a key sequence
// acts in the frame that has focus, on the key window's values. Main
// thread only.
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "Platform/window/CommandGroup.h"

class QAction;
class QMenu;
class QMenuBar;

namespace nv::platform {

class WindowFrame;

class CommandTable : public QObject {
  Q_OBJECT

 public:
  // Gives every frame, present and future, a menu bar of its own.
  CommandTable();
  // Takes the menu bars it made away again.
  ~CommandTable() override;

  // Appends a group and asks for an evaluation.
  void add(std::unique_ptr<CommandGroup> group);
  // Evaluates on a coming main turn, after the repaints the current one
  // asked for; several requests make one evaluation.
  void setNeedsEvaluation();
  bool needsEvaluation() const { return pending_; }
  // Evaluates now.
  void evaluate();
  int evaluationCount() const { return evaluations_; }

  // The menu bar this table made for `frame`; null for none.
  QMenuBar* menuBar(const WindowFrame* frame) const;

 protected:
  bool event(QEvent* event) override;

 private:
  struct Resolved {
    CommandItem item;
    bool enabled = true;
    bool checked = false;
    QList<Resolved> children;
  };
  struct FrameMenus {
    QPointer<WindowFrame> frame;
    QPointer<QMenuBar> bar;
    // Depth first, in menu order: every item's action (a submenu's menu action).
    std::vector<QPointer<QAction>> actions;
  };

  static int evaluationEventType();
  static QList<Resolved> resolve(const QList<CommandItem>& items);
  static bool sameShape(const QList<Resolved>& a, const QList<Resolved>& b);
  void install(WindowFrame* frame);
  void fill(QMenu* menu, const QList<Resolved>& items, FrameMenus& menus);
  void update(FrameMenus& menus);
  void choose(qsizetype index);

  std::vector<std::unique_ptr<CommandGroup>> groups_;
  // One list per CommandMenu, the last evaluation's.
  std::vector<QList<Resolved>> menus_;
  // What each action does, depth first, in the order of FrameMenus::actions.
  std::vector<std::function<void()>> performs_;
  std::vector<FrameMenus> frames_;
  bool pending_ = false;
  int evaluations_ = 0;
};

}  // namespace nv::platform
