// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sends named actions along the focus chain: the application's focus widget,
// then its ancestors up to its window. The first widget that is an
// ActionTarget responding to the action takes it. Main thread only.
#include <QString>

class QObject;
class QWidget;

namespace nv::platform {

class ActionTarget;

namespace actionrouter {

// The target that would take `action` now, or none.
ActionTarget* targetFor(const QString& action);
// Whether someone took the action; false without a focus widget.
bool send(const QString& action, QObject* sender = nullptr);
// Whether a menu item for `action` is enabled: the taking target's answer,
// false when nobody takes it.
bool validate(const QString& action);

}  // namespace actionrouter
}  // namespace nv::platform
