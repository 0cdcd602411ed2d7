// Resource limits of the runner: soft and hard alike, so that they cannot
// be raised again.
#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cstring>

#include "PluginRunner/confinement/RunnerSandboxPolicy.h"

namespace nv::runner {

namespace {

// The highest descriptor open now, -1 when none can be read.
int highestOpenDescriptor() {
  DIR* folder = ::opendir("/proc/self/fd");
  if (!folder) return -1;
  const int own = ::dirfd(folder);
  int highest = -1;
  while (const dirent* entry = ::readdir(folder)) {
    if (entry->d_name[0] == '.') continue;
    const int descriptor = std::atoi(entry->d_name);
    if (descriptor != own && descriptor > highest) highest = descriptor;
  }
  ::closedir(folder);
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
         limit(RLIMIT_NOFILE, rlim_t(highest) + 1) && limit(RLIMIT_MEMLOCK, 0) && limit(RLIMIT_CPU, policy.cpuSeconds);
}

}  // namespace nv::runner
