// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/runtime/QueuedInput.h"

#include <qpa/qwindowsysteminterface.h>

namespace nv::platform {

// Asks Qt's platform interface whether its queue of window system events holds anything.
bool isInputQueued() { return QWindowSystemInterface::windowSystemEventsQueued() > 0; }

}  // namespace nv::platform
