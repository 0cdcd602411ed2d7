// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The key commands that move the caret through a table drawn as a picture.
#include "Platform/textview/TextViewTypes.h"

namespace nv {

enum class TableCaretCommand { tab, backtab, left, right, up, down, other };

// Never `backtab`: Shift-Tab passes it in itself.
TableCaretCommand tableCaretCommand(platform::Command command);

}  // namespace nv
