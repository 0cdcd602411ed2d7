// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Undo and redo stacks of steps, each step the actions of one top-level group.
//
// - Actions are registered with a target; an action whose target has been
//   destroyed is skipped, and removeAllActions(target) drops a target's.
// - With groupsByEvent (the default) a registration outside any group opens
//   a group that closes when the event loop next runs idle, so everything
//   registered while handling one event is one step. Without it, such a
//   registration is a step of its own.
// - Nested groups belong to their top-level group: one step.
// - Undoing a step runs its actions last to first; what they register while
//   undoing becomes the redo step (with the undone step's action name), and
//   what they register while redoing becomes the undo step again. A new
//   registration outside undo and redo clears the redo stack.
// - Registration can be disabled; disabling nests.
// - didUndoChange/didRedoChange are signalled (and posted on the default
//   notification centre with the manager as object) after the step ran.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringView>
#include <functional>
#include <vector>

namespace nv::platform {

class UndoManager : public QObject {
  Q_OBJECT

 public:
  static constexpr QStringView DidUndoChangeNotification = u"UndoManagerDidUndoChange";
  static constexpr QStringView DidRedoChangeNotification = u"UndoManagerDidRedoChange";
  static constexpr QStringView CheckpointNotification = u"UndoManagerCheckpoint";

  explicit UndoManager(QObject* parent = nullptr);
  ~UndoManager() override;

  // Records `action` as the undo of what was just done. A null target never expires.
  void registerUndo(QObject* target, std::function<void()> action);
  // Names the open step, else the step on top of the undo stack.
  void setActionName(const QString& name);
  QString undoActionName() const;
  QString redoActionName() const;
  // Menu titles: "Undo <name>" / "Redo <name>", the bare word without a name.
  QString undoMenuItemTitle() const;
  QString redoMenuItemTitle() const;

  bool canUndo() const;
  bool canRedo() const;
  // Both close a group left open at the top level first; inside a nested
  // group they do nothing.
  void undo();
  void redo();
  bool isUndoing() const { return mode_ == Mode::undoing; }
  bool isRedoing() const { return mode_ == Mode::redoing; }

  int groupingLevel() const { return level_; }
  void beginUndoGrouping();
  void endUndoGrouping();
  bool groupsByEvent() const { return groupsByEvent_; }
  // Closes the group the registrations of the current event opened, as if
  // the event loop had run idle: events handled in one batch stay steps of
  // their own.
  void closeEventGroupNow() { closeEventGroup(); }
  void setGroupsByEvent(bool on) { groupsByEvent_ = on; }

  void disableUndoRegistration();
  void enableUndoRegistration();
  bool isUndoRegistrationEnabled() const { return disabled_ == 0; }

  // Empties both stacks and the open groups (the groups stay open).
  void removeAllActions();
  void removeAllActions(QObject* target);
  // The target's actions stay when it goes and run as untargeted ones: the
  // steps of a text that other views still show outlive the view that made them.
  void keepActions(QObject* target);

  // The most steps kept on the undo stack; 0 keeps all.
  int levelsOfUndo() const { return levelsOfUndo_; }
  void setLevelsOfUndo(int levels);

 signals:
  void didUndoChange();
  void didRedoChange();
  void checkpoint();

 private:
  struct Action {
    QPointer<QObject> target;
    bool hasTarget = false;
    std::function<void()> run;
  };
  struct Step {
    std::vector<Action> actions;
    QString actionName;
  };
  enum class Mode { normal, undoing, redoing };

  static bool isLive(const Step& step);
  static const Step* topLive(const std::vector<Step>& stack);
  bool openGroupHasActions() const;
  void scheduleEventGroupClose();
  void closeEventGroup();
  void post(QStringView name);
  void trim();
  void performStep(std::vector<Step>& from, std::vector<Step>& to, Mode mode);

  std::vector<Step> undoStack_;
  std::vector<Step> redoStack_;
  Step openGroup_;  // gathers the actions of every open group
  int level_ = 0;
  Mode mode_ = Mode::normal;
  bool groupsByEvent_ = true;
  bool eventGroupOpen_ = false;
  bool eventCloseScheduled_ = false;
  int disabled_ = 0;
  int levelsOfUndo_ = 0;
};

}  // namespace nv::platform
