// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The standard key bindings: which command a key press means. Control (the
// desktop's command key) takes the clipboard, undo and select-all keys and,
// as on other Linux editors, word moves and word deletion.
#include <optional>

#include "Platform/textview/TextViewTypes.h"

class QKeyEvent;

namespace nv::platform::keybindings {

std::optional<Command> commandFor(const QKeyEvent& event);

// Whether `command` only moves or extends the selection.
bool isMove(Command command);
// Whether a move command extends the selection.
bool extendsSelection(Command command);

}  // namespace nv::platform::keybindings
