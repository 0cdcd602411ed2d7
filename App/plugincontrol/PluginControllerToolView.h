// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a tool view of a run keeps of it: the plugin and the editor it ran
// for, and the run's own tests of whether that editor may still be changed
// and run again, so that each action of the view can check both first.
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "App/plugincontrol/PluginController.h"

namespace nv {

struct PluginController::ToolViewTarget {
  InstalledPlugin plugin;
  QPointer<platform::SceneWindow> window;
  // Used only while canRetry() answers true, which holds only while it lives.
  MarkdownEditorProxy* proxy = nullptr;
  Source source;
  std::function<bool()> canEdit;
  // The editor still in that window, on the same document, with the plugin
  // still installed as it was.
  std::function<bool()> canRetry;
};

}  // namespace nv
