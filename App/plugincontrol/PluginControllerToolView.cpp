// SPDX-License-Identifier: GPL-3.0-or-later
// Tool views a run answers with: shown for the run's window through the
// tool host, each action running the plugin again with a view-action event
// while the window still shows the same editable document and the plugin is
// installed as it was; otherwise the view has expired.
#include "App/plugincontrol/PluginControllerToolView.h"

#include <QCoreApplication>
#include <utility>

#include "App/plugincontrol/PluginControllerInvocation.h"
#include "App/plugincontrol/PluginRunTask.h"
#include "App/pluginpanels/PluginNativePanel.h"
#include "App/pluginpanels/PluginToolHost.h"
#include "Editor/plugins/PluginHostEvent.h"
#include "Editor/plugins/PluginToolView.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/window/SceneWindow.h"

namespace nv {

namespace {

using Target = PluginController::ToolViewTarget;

// The window, the editor in it, its document and the plugin are still the run's.
bool isCurrent(const Target& target) {
  return target.window && target.canEdit && target.canEdit() && target.canRetry && target.canRetry();
}

// "Run Again" from an expired view: the plugin without an event, while that
// still makes sense.
async::Task<void> runWithoutEvent(QPointer<PluginController> controller, std::shared_ptr<const Target> target) {
  if (controller && target->canRetry()) {
    if (platform::SceneWindow* window = target->window) window->makeKeyAndOrderFront();
    controller->run(target->plugin, target->proxy, target->source);
  }
  co_return;
}

}  // namespace

void PluginController::finishWithToolView(const PluginToolView& view, const std::shared_ptr<Invocation>& invocation,
                                          const RunStart& start) {
  if (!invocation->window) return;
  ensureCurrent(*invocation);
  if (invocation->panel) invocation->panel->close();
  auto target = std::make_shared<const Target>(
      Target{start.plugin, invocation->window, start.proxy, start.source, start.canEdit, start.canRetry});
  platform::Scheduler::mainAsync([controller = QPointer(this), view, target] {
    if (controller) controller->presentToolView(view, target);
  });
}

void PluginController::presentToolView(const PluginToolView& view, std::shared_ptr<const ToolViewTarget> target) {
  if (!target || !isCurrent(*target)) return;
  PluginToolHost::shared().present(view, target->plugin, target->window,
                                   [controller = QPointer(this), target](const QString& actionID) {
                                     if (controller) controller->performViewAction(actionID, target);
                                   });
}

void PluginController::performViewAction(const QString& actionID, const std::shared_ptr<const ToolViewTarget>& target) {
  if (!target) return;
  std::optional<PluginHostEvent> event;
  if (isCurrent(*target)) {
    try {
      event = PluginHostEvent::make(PluginHostEvent::Kind::viewAction, actionID);
    } catch (...) {
      event.reset();
    }
  }
  platform::SceneWindow* window = target->window;
  if (window) window->makeKeyAndOrderFront();
  if (event) {
    run(target->plugin, target->proxy, target->source, std::move(event));
    return;
  }
  RunAgain runAgain;
  if (target->canRetry && target->canRetry()) {
    runAgain = [controller = QPointer(this), target] { return runWithoutEvent(controller, target); };
  }
  showMessage(QCoreApplication::translate("PluginController", "This plugin view has expired. Run the plugin again."),
              window, std::move(runAgain));
}

}  // namespace nv
