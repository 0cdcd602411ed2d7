// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The X11 window property `_GTK_THEME_VARIANT` ("dark" or "light") of a
// top-level window, which window managers that read it (GNOME's among
// others) follow when they draw its title bar. Only on Qt's xcb platform;
// elsewhere (Wayland, off screen) there is nothing to set. Main thread only.
#include "Platform/graphics/Color.h"

class QWidget;

namespace nv::platform {

struct X11ThemeVariant {
  // Sets the property on `window`'s native window (made here when it has
  // none yet) unless it already carries that value from an earlier call.
  // True when it was set.
  static bool apply(QWidget& window, Appearance scheme);
};

}  // namespace nv::platform
