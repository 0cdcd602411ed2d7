// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The gate in front of the runner: decides for each new connection whether
// its peer may use the worker, and gives an accepted one its Session and its
// invalidation handler. Created once at start with the process's one Worker;
// holds nothing that changes, so any thread may ask it.

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "PluginRunner/HostFunctions.h"
#include "PluginRunner/RunnerIdentity.h"
#include "PluginRunner/Session.h"

namespace nv::runner {

class RunnerLog;

struct PeerCredentials {
  pid_t pid = 0;
  uid_t uid = 0;
  gid_t gid = 0;
};

// One connection as the listener sees it.
struct RunnerConnection {
  int descriptor = -1;
  PeerCredentials peer;
  // Set on acceptance.
  std::optional<CodeRequirement> requirement;
  std::shared_ptr<Session> session;
  // Called once when the connection ends (end of file, error, violation).
  std::function<void()> invalidationHandler;
};

class Listener {
 public:
  static constexpr std::string_view rejectionRecord = "Rejected plugin connection: signing identity or user mismatch";

  Listener(std::shared_ptr<RunnerLog> logger, RunnerIdentity identity = RunnerIdentity::built(),
           HostFunctions hosts = HostFunctions::real());

  // Accepts a peer of this process's user while the runner's identity yields
  // a requirement; every other rejection after the bundle identifier's own
  // checks writes one error record.
  bool shouldAcceptNewConnection(RunnerConnection& connection) const;

  const std::shared_ptr<Worker> worker;
  const std::shared_ptr<RunnerLog> logger;

 private:
  RunnerIdentity identity_;
};

}  // namespace nv::runner
