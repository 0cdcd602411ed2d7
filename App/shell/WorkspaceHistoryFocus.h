// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The focused value under which a focused workspace window publishes the
// step through its navigation history, one step in a direction. Main
// thread only.
#include <functional>

#include "Platform/window/FocusedValues.h"

namespace nv {

enum class WorkspaceHistoryDirection { back, forward };

using WorkspaceHistoryStep = std::function<void(WorkspaceHistoryDirection direction)>;

const platform::FocusedValueKey<WorkspaceHistoryStep>& workspaceHistoryKey();

}  // namespace nv
