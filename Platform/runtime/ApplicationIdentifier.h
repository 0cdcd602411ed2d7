// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The identifier that names the application's settings suites and the
// user's folders it keeps.
#include <QString>

namespace nv::platform {

// The desktop file name the application set, else the build's identifier
// ("app.norvel.Norvel" by default), which its other programs go by.
QString applicationIdentifier();

}  // namespace nv::platform
