#include "App/plugincontrol/MarkdownCheckHost.h"

#include "App/plugincontrol/PluginCommandGate.h"
#include "App/plugincontrol/PluginController.h"
#include "App/plugincontrol/PluginRuntime.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowSheets.h"

namespace nv {

namespace {

struct CheckLookups {
  MarkdownCheckHost::EditableLookup hasEditableDocument = nullptr;
  MarkdownCheckHost::SessionLookup session = nullptr;
};

CheckLookups& checkLookups() {
  static CheckLookups lookups;
  return lookups;
}

}  // namespace

void MarkdownCheckHost::installLookups(EditableLookup hasEditableDocument, SessionLookup session) {
  Q_ASSERT(platform::isMainThread());
  checkLookups() = {hasEditableDocument, session};
}

MarkdownCheckHost MarkdownCheckHost::application() {
  MarkdownCheckHost host;
  host.gate = []() -> PluginCommandGate& { return PluginCommandGate::shared(); };
  host.runtime = []() -> PluginRuntime& { return PluginRuntime::shared(); };
  host.approvedOfficialPackage = [](const InstalledPlugin& plugin) {
    return PluginController::shared().approvedOfficialPackage(plugin);
  };
  host.hasEditableDocument = [] {
    const EditableLookup lookup = checkLookups().hasEditableDocument;
    return lookup ? lookup() : true;
  };
  host.session = [](const platform::SceneWindow* window) -> WorkspaceSession* {
    const SessionLookup lookup = checkLookups().session;
    return lookup ? lookup(window) : nullptr;
  };
  host.keyWindow = [] { return platform::WindowEnvironment::shared().currentKeyWindowChange(); };
  host.attachedSheet = &platform::WindowSheets::attachedSheet;
  return host;
}

}  // namespace nv
