// Automation runs and fenced-block renders.
#include "App/plugincontrol/PluginController.h"

namespace nv {

async::Task<std::optional<QString>> PluginController::runAutomation(InstalledPlugin plugin, WorkspaceSession* workspace,
                                                                    PluginHostEvent::Kind kind,
                                                                    std::optional<QString> action,
                                                                    std::function<bool()> stillCurrent) {
  (void)plugin;
  (void)workspace;
  (void)kind;
  (void)action;
  (void)stillCurrent;
  co_return std::nullopt;
}

async::Task<std::optional<QString>> PluginController::renderFence(QString pluginID, QUuid generation, QString language,
                                                                  QString source) {
  (void)pluginID;
  (void)generation;
  (void)language;
  (void)source;
  co_return std::nullopt;
}

}  // namespace nv
