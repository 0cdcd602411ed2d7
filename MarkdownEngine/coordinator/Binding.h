// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Binding lives with the runtime so that windows can hand out bindings too.
#include "Platform/runtime/Binding.h"
