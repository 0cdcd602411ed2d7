#include "App/plugincontrol/PluginController.h"

namespace nv {

PluginController& PluginController::shared() {
  // Lives until the process ends.
  static PluginController* const controller = new PluginController;
  return *controller;
}

void PluginController::run(const InstalledPlugin& plugin, MarkdownEditorProxy* proxy, Source source,
                           std::optional<PluginHostEvent> event, std::optional<PluginParameters> parameters) {
  if (!runHook_) return;
  runHook_(RunRequest{plugin, proxy, std::move(source), std::move(event), std::move(parameters)});
}

std::optional<PluginController::StagedWritesRun> PluginController::cancelStagedWorkspaceWrites() {
  if (!stagedWritesHook_) return std::nullopt;
  return stagedWritesHook_();
}

}  // namespace nv
