// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginRunner/Listener.h"

#include <unistd.h>

#include "PluginRunner/RunnerLog.h"

namespace nv::runner {

// Admits a connection when the runner's own bundle identifier yields a host requirement and the
// peer's uid is this process's. Each accepted connection gets a new Session, and the sessions
// share the one Worker.
Listener::Listener(std::shared_ptr<RunnerLog> logger, RunnerIdentity identity, HostFunctions hosts)
    : worker(std::make_shared<Worker>(std::move(hosts))), logger(std::move(logger)), identity_(std::move(identity)) {}

bool Listener::shouldAcceptNewConnection(RunnerConnection& connection) const {
  const std::optional<std::string>& bundle = identity_.bundleIdentifier;
  // A bundle identifier without the suffix is refused with no error record.
  if (!bundle || !std::string_view(*bundle).ends_with(runnerBundleSuffix)) return false;
  // "app.norvel.Norvel.pluginrunner" gives "app.norvel.Norvel"; the suffix alone gives an empty
  // host, which yields no requirement below.
  const std::string_view host = std::string_view(*bundle).substr(0, bundle->size() - runnerBundleSuffix.size());
  std::optional<CodeRequirement> requirement = hostCodeRequirement(host, identity_);
  if (!requirement || connection.peer.uid != getuid()) {
    logger->error(rejectionRecord);
    return false;
  }
  connection.requirement = std::move(requirement);
  auto session = std::make_shared<Session>(Session{RunnerUuid::random(), worker});
  connection.session = session;
  // Holds the session itself, so it can still cancel after the connection has dropped its own
  // reference.
  connection.invalidationHandler = [session] { session->cancelOwnedExecution(); };
  return true;
}

}  // namespace nv::runner
