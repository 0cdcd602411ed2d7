// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The appearance suite: the settings suite of the theme and the typography,
// which the preview also reads by name.
namespace nv {

namespace platform {
class UserDefaults;
}

// The suite named by the application identifier followed by ".look", opened
// on first use on the main thread and kept for the life of the process. A
// suite that cannot be opened stops the process: the installation is broken.
platform::UserDefaults& appearanceSuite();

}  // namespace nv
