// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application's appearance suite as the preview reads it: never written,
// re-read when its file changes. Main thread only.
namespace nv {

namespace platform {
class UserDefaults;
}

// The suite named by the application identifier this program was built
// with, followed by ".look", opened read-only on first use and kept for the
// life of the process. An empty identifier, or a suite that cannot be
// opened, stops the process: the installation is broken.
const platform::UserDefaults& lookSuite();

}  // namespace nv
