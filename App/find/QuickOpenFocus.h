// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The focused value under which a window publishes its quick open model for
// the menus. Held guarded: a destroyed model reads as absent. Main thread only.
#include "Platform/window/FocusedValues.h"

namespace nv {

class QuickOpenModel;

const platform::FocusedValueKey<QuickOpenModel*>& quickOpenKey();

}  // namespace nv
