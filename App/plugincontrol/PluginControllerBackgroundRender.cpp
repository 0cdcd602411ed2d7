// SPDX-License-Identifier: GPL-3.0-or-later
// Fenced-block renders: the source of a block a plugin claims is given to
// the plugin's code, which answers with a short text. A render waits for the
// gate's render slot, runs in the background with no workspace and no
// network, and is stopped by a user command taking the gate; it then waits
// and runs again, so the block is drawn once the command is over. Every
// failure answers nothing. Main thread.
#include <QPointer>
#include <QUuid>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "App/plugincontrol/PluginCommandGate.h"
#include "App/plugincontrol/PluginController.h"
#include "App/plugincontrol/PluginControllerExecution.h"
#include "Editor/plugins/PluginLimits.h"
#include "Editor/plugins/PluginNetworkAccess.h"
#include "Editor/plugins/PluginPackage.h"
#include "Editor/plugins/PluginSnapshot.h"
#include "Editor/plugins/PluginWorkspaceAccess.h"
#include "Platform/async/Cancellation.h"
#include "Platform/runtime/CancellationError.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/text/UnicodeScalars.h"

namespace nv {

namespace {

// One wait for the slot and one run: its text, and whether a user command
// took the gate meanwhile (standard types: the caller's frame holds it).
using RenderAttempt = std::pair<std::optional<QString>, bool>;

// The plugin's run: its text, or nothing for any other result or error.
async::Task<void> renderText(QPointer<PluginController> controller, InstalledPlugin plugin, PluginPackage package,
                             PluginSnapshot snapshot, std::shared_ptr<std::optional<QString>> text) {
  try {
    if (!controller) co_return;
    PluginController::Check check = [controller, plugin] {
      async::checkCancellation();
      if (!controller || !controller->currentPackage(plugin)) throw CancellationError();
    };
    PluginController::ApproveNetwork refuse = [](PluginNetworkAccess::Approval) -> async::Task<bool> {
      co_return false;
    };
    const PluginController::Execution execution =
        co_await controller->execute(std::move(package), std::move(snapshot), std::nullopt, true, check, refuse);
    if (const auto* answer = execution.result.result.as<PluginResult::Text>()) *text = answer->text;
  } catch (...) {
    text->reset();
  }
}

async::Task<RenderAttempt> renderOnce(QPointer<PluginController> controller, PluginCommandGate& gate, QString pluginID,
                                      QUuid generation, PluginSnapshot snapshot) {
  const QUuid id = QUuid::createUuid();
  const auto interrupted = std::make_shared<bool>(false);
  // Named, not a temporary of the co_await: GCC 12 destroys such a closure twice.
  std::function<void()> interrupt = [controller, interrupted] {
    *interrupted = true;
    if (controller && controller->renderTask() && controller->renderTask()->isValid())
      controller->renderTask()->cancel();
  };
  const bool acquired = co_await gate.acquireRender(id, std::move(interrupt));
  if (!acquired) co_return RenderAttempt{std::nullopt, false};
  if (*interrupted || async::isCancelled() || !controller) {
    gate.end(id);
    co_return RenderAttempt{std::nullopt, *interrupted};
  }

  const QList<InstalledPlugin>& installed = controller->installed();
  const auto listed = std::find_if(installed.begin(), installed.end(), [&](const InstalledPlugin& plugin) {
    return plugin.manifest.id() == pluginID && plugin.generation == generation && plugin.enabled;
  });
  std::optional<PluginPackage> package;
  if (listed != installed.end()) package = controller->currentPackage(*listed);
  if (!package) {
    gate.end(id);
    co_return RenderAttempt{std::nullopt, false};
  }
  if (const std::optional<PluginForm>& form = package->manifest().ui()) snapshot.params = form->defaults();

  auto text = std::make_shared<std::optional<QString>>();
  const async::TaskHandle<void> task =
      async::spawnOnMain(renderText(controller, *listed, std::move(*package), std::move(snapshot), text));
  controller->setRenderTask(task);
  {
    const async::CancellationHandler stopRender([task] { task.cancel(); });
    co_await task.value();
  }
  if (controller) controller->setRenderTask(std::nullopt);
  gate.end(id);
  co_return RenderAttempt{*text, *interrupted};
}

}  // namespace

async::Task<std::optional<QString>> PluginController::renderFence(QString pluginID, QUuid generation, QString language,
                                                                  QString source) {
  Q_ASSERT(platform::isMainThread());
  if (platform::textutil::utf8Length(source) > PluginLimits::renderBlockBytes) co_return std::nullopt;
  std::optional<PluginHostEvent> event;
  try {
    event = PluginHostEvent::make(PluginHostEvent::Kind::renderBlock, std::move(language));
  } catch (...) {
    event.reset();
  }
  if (!event) co_return std::nullopt;

  PluginSnapshot snapshot;
  snapshot.api = 4;
  snapshot.scope = PluginScope::document;
  snapshot.text = std::move(source);
  snapshot.selection = {0, 0};
  snapshot.responses = std::vector<PluginHostResponse>{};
  snapshot.event = std::move(event);
  const QPointer<PluginController> controller(this);
  PluginCommandGate& gate = backgroundGate();
  for (;;) {
    if (async::isCancelled()) co_return std::nullopt;
    const RenderAttempt attempt = co_await renderOnce(controller, gate, pluginID, generation, snapshot);
    if (!attempt.second) co_return attempt.first;
  }
}

}  // namespace nv
