// SPDX-License-Identifier: GPL-3.0-or-later
// The user's approval of one HTTPS request of a plugin command, asked in the
// command's panel; the change preview phase while it is shown.
#include "App/plugincontrol/PluginController.h"
#include "App/plugincontrol/PluginControllerInvocation.h"
#include "App/pluginpanels/PluginNativePanel.h"
#include "Editor/plugins/PluginNetworkAccess.h"

namespace nv {

async::Task<bool> PluginController::askNetworkApproval(PluginNetworkAccess::Approval approval,
                                                       std::shared_ptr<Invocation> invocation) {
  const std::shared_ptr<PluginNativePanel> panel = invocation ? invocation->panel : nullptr;
  if (!panel) co_return false;
  setPhase(Phase::preview);
  const PluginNativePanel::Event event = co_await panel->showNetworkRequest(approval);
  if (event.kind != PluginNativePanel::Event::Kind::apply) co_return false;
  setPhase(Phase::running);
  panel->setRunning();
  co_return true;
}

}  // namespace nv
