// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/prctl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "PluginRunner/confinement/RunnerSandboxPolicy.h"

namespace nv::runner {

namespace {

// The process's thread count as /proc reads it, 0 when it cannot be read.
int threadCount() {
  std::FILE* status = std::fopen("/proc/self/status", "re");
  if (!status) return 0;
  int count = 0;
  char line[256];
  while (std::fgets(line, sizeof line, status))
    if (std::strncmp(line, "Threads:", 8) == 0) count = std::atoi(line + 8);
  std::fclose(status);
  return count;
}

}  // namespace

ConfinementFailure confineRunnerThreads(bool* landlockApplied) {
  if (landlockApplied) *landlockApplied = false;
  // Landlock and capability changes bind the calling thread and those it creates later, so a
  // second thread already running would keep its rights. The count must be read before Landlock
  // blocks opening /proc; an unreadable one is 0 and fails too.
  if (threadCount() != 1) return ConfinementFailure::threads;
  const int landlock = restrictWithLandlock();
  // Only a negative value fails: 0 means the kernel offers no Landlock, which `landlockApplied`
  // reports as false.
  if (landlock < 0) return ConfinementFailure::landlock;
  if (landlockApplied) *landlockApplied = landlock > 0;
  if (!dropCapabilities()) return ConfinementFailure::capabilities;
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return ConfinementFailure::noNewPrivileges;
  return ConfinementFailure::none;
}

ConfinementFailure confineRunnerProcess(const RunnerSandboxPolicy& policy) {
  if (!applyRunnerLimits(policy)) return ConfinementFailure::limits;
  // Installed last, so the calls that set the limits run before the filter applies.
  if (!installSeccompFilter()) return ConfinementFailure::seccomp;
  return ConfinementFailure::none;
}

}  // namespace nv::runner
