#pragma once
// The identifier that names the application's settings suites.
#include <QString>

namespace nv::platform {

// The desktop file name the application set, else "app.norvel.macos".
QString applicationIdentifier();

}  // namespace nv::platform
