// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/plugincontrol/MarkdownCheckHost.h"

#include "App/plugincontrol/PluginCommandGate.h"
#include "App/plugincontrol/PluginController.h"
#include "App/plugincontrol/PluginRuntime.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowSheets.h"

namespace nv {

// Each member is a callable, so the shared objects are looked up when the check asks for them and
// building a host creates none of them.
MarkdownCheckHost MarkdownCheckHost::application() {
  MarkdownCheckHost host;
  // The return type is spelled out because a lambda without it would return by value and try to
  // copy the shared gate. The runtime below needs it for the same reason.
  host.gate = []() -> PluginCommandGate& { return PluginCommandGate::shared(); };
  host.runtime = []() -> PluginRuntime& { return PluginRuntime::shared(); };
  host.approvedOfficialPackage = [](const InstalledPlugin& plugin) {
    return PluginController::shared().approvedOfficialPackage(plugin);
  };
  host.hasEditableDocument = &PluginController::frontDocumentIsEditable;
  host.session = &PluginController::windowSession;
  host.keyWindow = [] { return platform::WindowEnvironment::shared().currentKeyWindowChange(); };
  host.attachedSheet = &platform::WindowSheets::attachedSheet;
  return host;
}

}  // namespace nv
