// SPDX-License-Identifier: GPL-3.0-or-later
// Resource limits of the runner: soft and hard alike, so that they cannot
// be raised again. No process or thread more for its user (root is exempt
// from that one; the system-call filter caps threads for everyone).
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <vector>

#include "PluginRunner/confinement/RunnerSandboxPolicy.h"

namespace nv::runner {

namespace {

// The highest descriptor open now, -1 when it cannot be told. Asked of
// poll, which marks a closed descriptor, a block at a time: Landlock has
// already closed /proc to the runner.
int highestOpenDescriptor() {
  rlimit current{};
  if (::getrlimit(RLIMIT_NOFILE, &current) != 0) return -1;
  const rlim_t end = std::min<rlim_t>(current.rlim_cur, rlim_t(1) << 20);
  constexpr rlim_t block = 1024;
  std::vector<pollfd> asked;
  int highest = -1;
  for (rlim_t first = 0; first < end; first += block) {
    const rlim_t count = std::min(block, end - first);
    asked.assign(count, pollfd{-1, 0, 0});
    for (rlim_t i = 0; i < count; ++i) asked[i].fd = int(first + i);
    if (::poll(asked.data(), nfds_t(count), 0) < 0) return -1;
    for (rlim_t i = 0; i < count; ++i)
      if (!(asked[i].revents & POLLNVAL)) highest = int(first + i);
  }
  return highest;
}

bool limit(int resource, rlim_t value) {
  const rlimit both{value, value};
  return ::setrlimit(resource, &both) == 0;
}

}  // namespace

const RunnerSandboxPolicy& RunnerSandboxPolicy::defaults() {
  static const RunnerSandboxPolicy policy;
  return policy;
}

bool applyRunnerLimits(const RunnerSandboxPolicy& policy) {
  // A write to an inherited regular file fails with EFBIG instead of killing.
  ::signal(SIGXFSZ, SIG_IGN);
  const int highest = highestOpenDescriptor();
  if (highest < 0) return false;
  return limit(RLIMIT_AS, policy.addressSpaceBytes) && limit(RLIMIT_CORE, 0) && limit(RLIMIT_FSIZE, 0) &&
         limit(RLIMIT_NOFILE, rlim_t(highest) + 1) && limit(RLIMIT_MEMLOCK, 0) &&
         limit(RLIMIT_CPU, policy.cpuSeconds) && limit(RLIMIT_NPROC, 0);
}

}  // namespace nv::runner
