// SPDX-License-Identifier: GPL-3.0-or-later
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
  // The shared gate and runtime, the plugin controller's approval and
  // window lookups, the window environment's key window and the dialog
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
