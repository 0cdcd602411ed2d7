// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/window/CommandTable.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/Observation.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/window/WindowEnvironment.h"
#include "Platform/window/WindowFrame.h"

namespace nv::platform {

namespace {

// Turns the command groups into resolved items and shows them in each frame's menu bar. A request
// sets pending_ and, a turn later, posts a low-priority event whose handler evaluates: groups
// build, tests run, and the result replaces menus_ and performs_. Frames are then updated in place
// or given new bars. The depth-first position of an item ties everything together: fill, update
// and the collecting of performs_ must walk the items in the same order.
constexpr int commandMenuCount = int(CommandMenu::help) + 1;
// Both counts rest on `help` being the last enumerator of its enum; a value added after it would
// lie outside the lists sized with them.
constexpr int commandPlaceCount = int(CommandPlace::help) + 1;

}  // namespace

// menus_ starts as one empty list per menu, so that install can index it before the first
// evaluation.
CommandTable::CommandTable() : menus_(commandMenuCount) {
  Q_ASSERT(isMainThread());
  WindowEnvironment& environment = WindowEnvironment::shared();
  connect(&FocusedValues::observer(), &FocusedValuesObserver::changed, this, &CommandTable::setNeedsEvaluation);
  connect(&environment, &WindowEnvironment::frameAdded, this, [this](WindowFrame* frame) {
    install(frame);
    // A window made in the turn the table was filled shows its full menu bar
    // in its first frame, instead of growing one a turn later.
    if (pending_ && evaluations_ == 0) {
      evaluate();
    } else {
      setNeedsEvaluation();
    }
  });
  for (WindowFrame* frame : environment.frames()) install(frame);
}

// A bar already deleted along with its frame reads as null here, and deleting null does nothing.
CommandTable::~CommandTable() {
  for (FrameMenus& menus : frames_) delete menus.bar.data();
}

void CommandTable::add(std::unique_ptr<CommandGroup> group) {
  Q_ASSERT(isMainThread());
  groups_.push_back(std::move(group));
  setNeedsEvaluation();
}

void CommandTable::setNeedsEvaluation() {
  Q_ASSERT(isMainThread());
  if (pending_) return;
  pending_ = true;
  // Next turn, the windows' repaints are queued (at low priority, behind every
  // other posted event); the evaluation queues behind them, so that the
  // screen shows a key before the menus are brought up to date.
  Scheduler::instance().performNextTurn(RunMode::common, [table = QPointer<CommandTable>(this)] {
    // Checked again because the table may be gone, or evaluated directly, since the request.
    if (table && table->pending_)
      QCoreApplication::postEvent(table, new QEvent(QEvent::Type(evaluationEventType())), Qt::LowEventPriority);
  });
}

int CommandTable::evaluationEventType() {
  static const int type = QEvent::registerEventType();
  return type;
}

bool CommandTable::event(QEvent* event) {
  if (event->type() != evaluationEventType()) return QObject::event(event);
  // A direct evaluate() between posting and delivery has cleared pending_; the event is then
  // swallowed without a second evaluation.
  if (pending_) evaluate();
  return true;
}

// Runs the tests once per evaluation and keeps their answers, so that all frames show the same
// state. The children of a disabled submenu are resolved too, which keeps the positions complete.
QList<CommandTable::Resolved> CommandTable::resolve(const QList<CommandItem>& items) {
  QList<Resolved> resolved;
  resolved.reserve(items.size());
  for (const CommandItem& item : items) {
    Resolved entry;
    entry.item = item;
    if (item.kind == CommandItem::Kind::action) {
      entry.enabled = !item.isEnabled || item.isEnabled();
      entry.checked = item.isChecked && item.isChecked();
    } else if (item.kind == CommandItem::Kind::submenu) {
      entry.enabled = !item.isEnabled || item.isEnabled();
      entry.children = resolve(item.children);
    }
    resolved.append(std::move(entry));
  }
  return resolved;
}

void CommandTable::evaluate() {
  Q_ASSERT(isMainThread());
  // Cleared before the groups build, so that a change reported from here on can ask for another
  // evaluation.
  pending_ = false;
  ++evaluations_;
  std::vector<QList<Resolved>> menus(commandMenuCount);
  withObservationTracking(
      [&] {
        // Items are gathered by place first and joined into menus afterwards. If group A adds Save
        // and Quit and group B adds Export at the place of Save, File reads Save, Export, Quit.
        std::vector<QList<CommandItem>> places(commandPlaceCount);
        for (const std::unique_ptr<CommandGroup>& group : groups_) {
          CommandItems items;
          group->build(items);
          for (const auto& [place, item] : items.items()) places[size_t(place)].append(item);
        }
        for (int place = 0; place < commandPlaceCount; ++place) {
          menus[size_t(menuOf(CommandPlace(place)))].append(resolve(places[size_t(place)]));
        }
      },
      [table = QPointer<CommandTable>(this)] {
        if (table) table->setNeedsEvaluation();
      });

  // Compared before menus_ is replaced, as the frames' actions still match the old lists.
  bool sameMenus = true;
  for (int menu = 0; menu < commandMenuCount; ++menu) sameMenus = sameMenus && sameShape(menus[menu], menus_[menu]);
  menus_ = std::move(menus);

  // Renewed even when the shape is unchanged: the actions hold only a position, and so reach the
  // closures of the latest build.
  performs_.clear();
  const std::function<void(const QList<Resolved>&)> collect = [&](const QList<Resolved>& items) {
    for (const Resolved& entry : items) {
      performs_.push_back(entry.item.perform);
      collect(entry.children);
    }
  };
  for (const QList<Resolved>& items : menus_) collect(items);

  std::erase_if(frames_, [](const FrameMenus& menus) { return !menus.frame; });
  if (sameMenus) {
    for (FrameMenus& menus : frames_) update(menus);
  } else {
    // install changes frames_, so the loop runs over the list moved out of it.
    const std::vector<FrameMenus> previous = std::exchange(frames_, {});
    for (const FrameMenus& menus : previous) install(menus.frame);
  }
}

// Titles, keys and states are left out, because update can write them into existing actions.
// Whether an item is a toggle counts, because only fill makes an action checkable.
bool CommandTable::sameShape(const QList<Resolved>& a, const QList<Resolved>& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    if (a[i].item.kind != b[i].item.kind) return false;
    if (bool(a[i].item.isChecked) != bool(b[i].item.isChecked)) return false;
    if (!sameShape(a[i].children, b[i].children)) return false;
  }
  return true;
}

void CommandTable::install(WindowFrame* frame) {
  if (!frame) return;
  std::erase_if(frames_, [frame](const FrameMenus& menus) { return !menus.frame || menus.frame == frame; });
  FrameMenus menus{frame, new QMenuBar, {}};
  for (int menu = 0; menu < commandMenuCount; ++menu) {
    auto* shown = new QMenu(menuTitle(CommandMenu(menu)), menus.bar);
    fill(shown, menus_[size_t(menu)], menus);
    menus.bar->addMenu(shown);
    // A menu without items stays off the bar.
    shown->menuAction()->setVisible(!menus_[size_t(menu)].isEmpty());
  }
  // The frame deletes the bar it replaces.
  frame->setMenuBar(menus.bar);
  frames_.push_back(std::move(menus));
  // fill leaves keys, enabled and checked states unset; this sets them.
  update(frames_.back());
}

// Records one action per item, separators included, and a submenu before its children. For New, a
// separator, Export with PDF and HTML, then Quit, the positions are 0, 1, 2, 3, 4 and 5; the next
// menu goes on from 6.
void CommandTable::fill(QMenu* menu, const QList<Resolved>& items, FrameMenus& menus) {
  for (const Resolved& entry : items) {
    switch (entry.item.kind) {
      case CommandItem::Kind::separator:
        menus.actions.emplace_back(menu->addSeparator());
        break;
      case CommandItem::Kind::submenu: {
        auto* sub = new QMenu(entry.item.title, menu);
        menu->addMenu(sub);
        menus.actions.emplace_back(sub->menuAction());
        fill(sub, entry.children, menus);
        break;
      }
      case CommandItem::Kind::action: {
        auto* action = new QAction(entry.item.title, menu);
        action->setShortcutContext(Qt::WindowShortcut);
        action->setCheckable(bool(entry.item.isChecked));
        // Taken before the action is appended, so it is the action's own position.
        const auto index = qsizetype(menus.actions.size());
        connect(action, &QAction::triggered, this, [this, index] { choose(index); });
        menu->addAction(action);
        menus.actions.emplace_back(action);
        break;
      }
    }
  }
}

void CommandTable::update(FrameMenus& menus) {
  size_t index = 0;
  const std::function<void(const QList<Resolved>&)> walk = [&](const QList<Resolved>& items) {
    for (const Resolved& entry : items) {
      QAction* action = index < menus.actions.size() ? menus.actions[index].data() : nullptr;
      // Advances for a deleted action as well, or every later item would be written to the wrong
      // action.
      ++index;
      if (action && entry.item.kind != CommandItem::Kind::separator) {
        action->setText(entry.item.title);
        if (entry.item.kind == CommandItem::Kind::submenu) action->setEnabled(entry.enabled);
        if (entry.item.kind == CommandItem::Kind::action) {
          QList<QKeySequence> keys;
          if (!entry.item.shortcut.isEmpty()) keys.append(entry.item.shortcut);
          keys.append(entry.item.alternateShortcuts);
          if (action->shortcuts() != keys) action->setShortcuts(keys);
          action->setEnabled(entry.enabled);
          // Emits toggled at most, not triggered, so bringing the mark up to date does not run the
          // command.
          action->setChecked(entry.checked);
        }
      }
      walk(entry.children);
    }
  };
  for (const QList<Resolved>& items : menus_) walk(items);
}

// A position beyond performs_, or an item without a function to perform, does nothing.
void CommandTable::choose(qsizetype index) {
  Q_ASSERT(isMainThread());
  // A copy: the action may evaluate the table again.
  const std::function<void()> perform = index < qsizetype(performs_.size()) ? performs_[size_t(index)] : nullptr;
  if (perform) perform();
}

QMenuBar* CommandTable::menuBar(const WindowFrame* frame) const {
  const auto it =
      std::find_if(frames_.begin(), frames_.end(), [frame](const FrameMenus& menus) { return menus.frame == frame; });
  return it == frames_.end() ? nullptr : it->bar.data();
}

}  // namespace nv::platform
