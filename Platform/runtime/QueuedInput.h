// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether input from the window system is waiting to be delivered: events
// the application has read but not yet handed to its windows. A view that
// handles one key while more are queued can leave its follow-up work to the
// next turn and do it once for all of them.

namespace nv::platform {

bool isInputQueued();

}  // namespace nv::platform
