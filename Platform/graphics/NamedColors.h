// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Colours a host application defines by name. The host installs one lookup
// for the process; without it no name is known.
#include <QString>
#include <functional>
#include <optional>

#include "Platform/graphics/Color.h"

namespace nv::platform::namedcolors {

using Lookup = std::function<std::optional<Color>(const QString& name)>;

// Replaces the installed lookup; an empty function removes it. Thread-safe.
void install(Lookup lookup);
// The installed lookup's colour for `name`, or nothing. Thread-safe; the
// lookup runs outside the lock, so it may itself call install.
std::optional<Color> find(const QString& name);

}  // namespace nv::platform::namedcolors
