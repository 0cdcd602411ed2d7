#pragma once
// What the Markdown check asks of the application: the command gate, the
// runtime, the approval of the official package, whether the front window
// may be edited, the workspace session a window shows, the key window and
// the sheet a window has. application() answers with the real objects;
// tests hand the check a host of their own. Main thread only.
#include <functional>
#include <optional>

#include "Editor/plugins/PluginPackage.h"
#include "Platform/window/WindowEnvironment.h"

class QDialog;

namespace nv {

struct InstalledPlugin;
class PluginCommandGate;
class PluginRuntime;
class WorkspaceSession;

namespace platform {
class SceneWindow;
}

struct MarkdownCheckHost {
  // The layers above answer what only they know: the workspace window
  // registry installs both when it registers a window. Until then no window
  // shows a session and every window may be edited.
  using EditableLookup = bool (*)();
  using SessionLookup = WorkspaceSession* (*)(const platform::SceneWindow* window);
  static void installLookups(EditableLookup hasEditableDocument, SessionLookup session);

  // The shared gate and runtime, the plugin controller's approval, the
  // installed lookups, the window environment's key window and the dialog
  // shown as a sheet on a window.
  static MarkdownCheckHost application();

  std::function<PluginCommandGate&()> gate;
  std::function<PluginRuntime&()> runtime;
  std::function<std::optional<PluginPackage>(const InstalledPlugin& plugin)> approvedOfficialPackage;
  std::function<bool()> hasEditableDocument;
  std::function<WorkspaceSession*(const platform::SceneWindow* window)> session;
  std::function<platform::KeyWindowChange()> keyWindow;
  std::function<QDialog*(platform::SceneWindow* window)> attachedSheet;
};

}  // namespace nv
