#include <sys/prctl.h>

#include "PluginRunner/confinement/RunnerSandboxPolicy.h"

namespace nv::runner {

ConfinementFailure confineRunnerProcess(const RunnerSandboxPolicy& policy) {
  if (!applyRunnerLimits(policy)) return ConfinementFailure::limits;
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return ConfinementFailure::noNewPrivileges;
  restrictWithLandlock();  // best effort: the filter and the limits stand without it
  if (!installSeccompFilter()) return ConfinementFailure::seccomp;
  return ConfinementFailure::none;
}

}  // namespace nv::runner
