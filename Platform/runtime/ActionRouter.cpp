// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/runtime/ActionRouter.h"

#include <QApplication>
#include <QWidget>

#include "Platform/runtime/ActionTarget.h"
#include "Platform/runtime/MainThread.h"

namespace nv::platform::actionrouter {

// Finds the taker of an action by walking up from the focus widget, afresh for each send or
// validate, so the answer follows the focus.
ActionTarget* targetFor(const QString& action) {
  Q_ASSERT(isMainThread());
  for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
    auto* target = dynamic_cast<ActionTarget*>(widget);
    if (target && target->respondsToAction(action)) return target;
    // The window itself has been asked by now; stopping here keeps a dialog's actions from
    // reaching its parent window.
    if (widget->isWindow()) break;
  }
  return nullptr;
}

bool send(const QString& action, QObject* sender) {
  ActionTarget* target = targetFor(action);
  if (!target) return false;
  target->performAction(action, sender);
  return true;
}

bool validate(const QString& action) {
  const ActionTarget* target = targetFor(action);
  return target && target->validateAction(action);
}

}  // namespace nv::platform::actionrouter
