// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/runtime/UndoManager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>
#include <algorithm>

#include "Platform/runtime/NotificationCenter.h"

namespace nv::platform {

// Registered actions gather in one open group, which becomes a step on the undo stack when the
// nesting level falls back to zero. Undo and redo share one routine that takes a step off one
// stack, runs it, and puts what its actions registered on the other. The level and the mode decide
// where a registration or a group end goes, so both are restored before listeners hear of the
// change. Steps whose targets have all died stay on the stacks until an undo or redo reaches them,
// and the queries look past them.
UndoManager::UndoManager(QObject* parent) : QObject(parent) {}

UndoManager::~UndoManager() = default;

// One runnable action is enough; a step without actions is not live.
bool UndoManager::isLive(const Step& step) {
  return std::any_of(step.actions.begin(), step.actions.end(),
                     [](const Action& a) { return !a.hasTarget || !a.target.isNull(); });
}

// Dead steps are skipped but not removed, so the const queries agree with performStep, which
// discards them. The pointer holds only until the stack changes.
const UndoManager::Step* UndoManager::topLive(const std::vector<Step>& stack) {
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    if (isLive(*it)) return &*it;
  }
  return nullptr;
}

// While undoing or redoing, the open group holds the opposite step in the making, which must not
// pass for something to undo.
bool UndoManager::openGroupHasActions() const { return mode_ == Mode::normal && level_ > 0 && isLive(openGroup_); }

void UndoManager::post(QStringView name) { NotificationCenter::defaultCenter().post(name.toString(), this); }

void UndoManager::registerUndo(QObject* target, std::function<void()> action) {
  // A registration dropped here also leaves the redo stack alone.
  if (!action || disabled_ > 0) return;
  if (level_ == 0) {
    if (!groupsByEvent_) {
      // With the level now 1, the inner call goes straight to storing the action.
      beginUndoGrouping();
      registerUndo(target, std::move(action));
      endUndoGrouping();
      return;
    }
    // The group stays open after this call, so later registrations of the same event find level 1
    // and join it.
    beginUndoGrouping();
    eventGroupOpen_ = true;
    scheduleEventGroupClose();
  }
  // hasTarget tells "never had a target" from "target destroyed"; the QPointer is null in both
  // cases.
  openGroup_.actions.push_back({QPointer<QObject>(target), target != nullptr, std::move(action)});
  // Actions registered during a redo must not wipe the redo steps still to come.
  if (mode_ == Mode::normal) redoStack_.clear();
}

void UndoManager::setActionName(const QString& name) {
  if (level_ > 0) {
    openGroup_.actionName = name;
  } else if (!undoStack_.empty()) {
    undoStack_.back().actionName = name;
  }
}

QString UndoManager::undoActionName() const {
  if (openGroupHasActions()) return openGroup_.actionName;
  const Step* step = topLive(undoStack_);
  return step ? step->actionName : QString();
}

QString UndoManager::redoActionName() const {
  const Step* step = topLive(redoStack_);
  return step ? step->actionName : QString();
}

QString UndoManager::undoMenuItemTitle() const {
  const QString name = undoActionName();
  const QString word = QCoreApplication::translate("UndoManager", "Undo");
  return name.isEmpty() ? word : word + u' ' + name;
}

QString UndoManager::redoMenuItemTitle() const {
  const QString name = redoActionName();
  const QString word = QCoreApplication::translate("UndoManager", "Redo");
  return name.isEmpty() ? word : word + u' ' + name;
}

bool UndoManager::canUndo() const { return openGroupHasActions() || topLive(undoStack_) != nullptr; }

bool UndoManager::canRedo() const { return topLive(redoStack_) != nullptr; }

void UndoManager::beginUndoGrouping() {
  // Only the outermost group starts afresh; a nested one adds to what is already gathered.
  if (level_ == 0) openGroup_ = Step();
  ++level_;
  emit checkpoint();
  post(CheckpointNotification);
}

void UndoManager::endUndoGrouping() {
  if (level_ == 0) {
    qWarning("UndoManager::endUndoGrouping without an open group; ignored");
    return;
  }
  // Level 1 belongs to performStep here; closing it would push the half-gathered opposite step
  // onto the undo stack.
  if (mode_ != Mode::normal && level_ == 1) {
    qWarning("UndoManager::endUndoGrouping closes more groups than were opened while undoing; ignored");
    return;
  }
  // Sent before the level falls, so a listener can still register into the closing group.
  emit checkpoint();
  post(CheckpointNotification);
  if (--level_ > 0) {
    // The timer may have fired at level 2 and done nothing, so the return to level 1 needs a new
    // one.
    if (level_ == 1 && eventGroupOpen_) scheduleEventGroupClose();
    return;
  }
  eventGroupOpen_ = false;
  Step step = std::move(openGroup_);
  openGroup_ = Step();
  if (step.actions.empty()) return;
  undoStack_.push_back(std::move(step));
  trim();
}

void UndoManager::scheduleEventGroupClose() {
  if (eventCloseScheduled_) return;
  eventCloseScheduled_ = true;
  QTimer::singleShot(0, this, [this] {
    eventCloseScheduled_ = false;
    closeEventGroup();
  });
}

void UndoManager::closeEventGroup() {
  // A nested group still open keeps the step open; closing it to level 1
  // schedules this again.
  if (eventGroupOpen_ && level_ == 1 && mode_ == Mode::normal) endUndoGrouping();
}

void UndoManager::undo() { performStep(undoStack_, redoStack_, Mode::undoing); }

void UndoManager::redo() { performStep(redoStack_, undoStack_, Mode::redoing); }

void UndoManager::performStep(std::vector<Step>& from, std::vector<Step>& to, Mode mode) {
  if (mode_ != Mode::normal) {
    qWarning("UndoManager: undo or redo while undoing or redoing; ignored");
    return;
  }
  if (level_ > 1) {
    qWarning("UndoManager: undo or redo inside a nested undo group; ignored");
    return;
  }
  // Closing first puts the pending work on the undo stack, where this undo then finds it.
  if (level_ == 1) endUndoGrouping();
  while (!from.empty() && !isLive(from.back())) from.pop_back();
  if (from.empty()) return;

  // Moved out before running, since an action may change the stacks.
  Step step = std::move(from.back());
  from.pop_back();
  emit checkpoint();
  post(CheckpointNotification);

  // What the actions register gathers in a group of its own, which becomes
  // the opposite step.
  mode_ = mode;
  openGroup_ = Step();
  level_ = 1;
  // Liveness is tested per action because an earlier one may destroy a later one's target.
  for (auto it = step.actions.rbegin(); it != step.actions.rend(); ++it) {
    if (!it->hasTarget || !it->target.isNull()) it->run();
  }
  if (level_ != 1) qWarning("UndoManager: an undo action left %d undo groups open", level_ - 1);
  Step opposite = std::move(openGroup_);
  openGroup_ = Step();
  level_ = 0;
  mode_ = Mode::normal;
  if (!opposite.actions.empty()) {
    opposite.actionName = step.actionName;
    to.push_back(std::move(opposite));
    if (&to == &undoStack_) trim();
  }

  if (mode == Mode::undoing) {
    emit didUndoChange();
    post(DidUndoChangeNotification);
  } else {
    emit didRedoChange();
    post(DidRedoChangeNotification);
  }
}

void UndoManager::disableUndoRegistration() { ++disabled_; }

void UndoManager::enableUndoRegistration() {
  if (disabled_ == 0) {
    qWarning("UndoManager::enableUndoRegistration without disableUndoRegistration; ignored");
    return;
  }
  --disabled_;
}

void UndoManager::removeAllActions() {
  undoStack_.clear();
  redoStack_.clear();
  openGroup_.actions.clear();
}

void UndoManager::removeAllActions(QObject* target) {
  auto strip = [target](Step& step) {
    // A null target drops the actions whose target has died; untargeted ones stay.
    step.actions.erase(std::remove_if(step.actions.begin(), step.actions.end(),
                                      [target](const Action& a) { return a.hasTarget && a.target == target; }),
                       step.actions.end());
  };
  for (auto* stack : {&undoStack_, &redoStack_}) {
    for (Step& step : *stack) strip(step);
    stack->erase(std::remove_if(stack->begin(), stack->end(), [](const Step& s) { return s.actions.empty(); }),
                 stack->end());
  }
  strip(openGroup_);
}

void UndoManager::keepActions(QObject* target) {
  // A null target would match actions of destroyed targets and make them runnable again.
  if (!target) return;
  auto release = [target](Step& step) {
    for (Action& action : step.actions) {
      if (action.hasTarget && action.target == target) action.hasTarget = false;
    }
  };
  for (auto* stack : {&undoStack_, &redoStack_}) {
    for (Step& step : *stack) release(step);
  }
  release(openGroup_);
}

void UndoManager::setLevelsOfUndo(int levels) {
  levelsOfUndo_ = std::max(0, levels);
  trim();
}

void UndoManager::trim() {
  // The oldest steps go first: with 5 steps and a limit of 3, the first 2 are erased.
  if (levelsOfUndo_ > 0 && undoStack_.size() > size_t(levelsOfUndo_)) {
    undoStack_.erase(undoStack_.begin(), undoStack_.end() - levelsOfUndo_);
  }
}

}  // namespace nv::platform
