// SPDX-License-Identifier: GPL-3.0-or-later
// The plugins the manager lists as usable and the Plugins menu offers: a
// look-alike of an official plugin (its id, without the approved content)
// is left out, so it gets no menu item and claims no shortcut.
#include "App/plugincontrol/OfficialPlugin.h"
#include "App/plugincontrol/PluginController.h"

namespace nv {

QList<InstalledPlugin> PluginController::visiblePlugins() const {
  QList<InstalledPlugin> visible = installed();
  visible.removeIf([](const InstalledPlugin& plugin) {
    return OfficialPlugin::forID(plugin.manifest.id()) &&
           !OfficialPlugin::approved(plugin.manifest, plugin.contentHash);
  });
  return visible;
}

}  // namespace nv
