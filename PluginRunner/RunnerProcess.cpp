// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginRunner/RunnerProcess.h"

#include <malloc.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "PluginRunner/Listener.h"
#include "PluginRunner/RunnerLog.h"
#include "PluginRunner/RunnerService.h"
#include "PluginRunner/confinement/RunnerSandboxPolicy.h"

namespace nv::runner {

namespace {

constexpr int runnerConnectionDescriptor = 3;
constexpr int confinementFailed = 3;

bool isConnectedUnixStream(int descriptor) {
  struct stat status {};
  if (fstat(descriptor, &status) != 0 || !S_ISSOCK(status.st_mode)) return false;
  int value = 0;
  socklen_t length = sizeof value;
  if (getsockopt(descriptor, SOL_SOCKET, SO_DOMAIN, &value, &length) != 0 || value != AF_UNIX) return false;
  length = sizeof value;
  if (getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &value, &length) != 0 || value != SOCK_STREAM) return false;
  sockaddr_storage peer{};
  socklen_t peerLength = sizeof peer;
  return getpeername(descriptor, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0;
}

}  // namespace

void runPluginRunner(HostFunctions hosts, RunnerLayers layers) {
  // Landlock, the capabilities and no new privileges bind this thread and
  // those it makes: applied before the compute thread exists.
  if (confineRunnerThreads() != ConfinementFailure::none) _exit(confinementFailed);
  // One malloc arena keeps glibc's reservations inside the address-space limit.
  mallopt(M_ARENA_MAX, 1);
  Listener listener(std::make_shared<SyslogRunnerLog>(), RunnerIdentity::built(), std::move(hosts));
  if (!isConnectedUnixStream(runnerConnectionDescriptor)) _exit(2);
  close_range(runnerConnectionDescriptor + 1, ~0U, 0);
  signal(SIGPIPE, SIG_IGN);
  const pid_t parent = getppid();
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(0);

  const RunnerSandboxPolicy& policy = RunnerSandboxPolicy::defaults();
  // A run stuck where its engine cannot interrupt it is answered from
  // outside; serve then returns and the process ends with it.
  if (policy.guardsRunDeadline)
    listener.worker->setRunDeadlineGuard(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(policy.runDeadlineGuardSeconds)));
  RunnerService service(listener);
  if (!service.offer(runnerConnectionDescriptor)) _exit(0);
  // Confined once the connection is accepted and the compute thread exists,
  // before the first frame is read; never served unconfined.
  if (getenv("NORVEL_RUNNER_FAIL_SECCOMP_FOR_TESTING")) failSeccompForTesting();
  if (layers.processLayers && confineRunnerProcess(policy) != ConfinementFailure::none) _exit(confinementFailed);
  service.serve();
  // Nobody is left to answer; a run still on the compute thread ends with the process.
  _exit(0);
}

}  // namespace nv::runner
