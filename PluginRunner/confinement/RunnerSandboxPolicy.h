#pragma once
// The confinement of the plugin runner process: the limits it runs under,
// the file-system and network access it gives up, and the system calls it
// keeps. One place for the numbers.
#include <cstdint>

namespace nv::runner {

struct RunnerSandboxPolicy {
  // Address space: the JavaScript heap (32 MiB), a 32 MiB module memory with
  // its value stack, the frame buffer and the compute thread's stack fit
  // with room; nothing grows past it.
  std::uint64_t addressSpaceBytes = 512ull * 1024 * 1024;
  std::uint64_t cpuSeconds = 60;
  // A JavaScript run still going this long after it started is answered
  // "timeout" from outside the engine (the engine's own deadline is 2.0 s),
  // and the process ends. Off: the application's run watchdog alone ends it.
  bool guardsRunDeadline = true;
  double runDeadlineGuardSeconds = 2.5;

  static const RunnerSandboxPolicy& defaults();
};

// Why confining failed; the runner then refuses to serve.
enum class ConfinementFailure { none, limits, noNewPrivileges, seccomp };

// Applies `policy` to the calling process and all its threads, in this
// order: resource limits, no new privileges, Landlock (best effort: a kernel
// without it leaves the rest), the system-call filter. Call it once the
// threads the runner needs exist and before reading any input.
ConfinementFailure confineRunnerProcess(const RunnerSandboxPolicy& policy);

// The pieces, for the probe and the tests.
bool applyRunnerLimits(const RunnerSandboxPolicy& policy);
// The Landlock ABI the kernel reports, 0 when it has none.
int landlockABI();
// Handles every file-system right of the kernel's ABI, TCP bind and connect
// from ABI 4, abstract sockets and signals from ABI 6, and allows none. The
// ABI applied, or 0 when Landlock is not there or could not be applied.
int restrictWithLandlock();
bool installSeccompFilter();

// Test hook: makes installSeccompFilter fail, to show that the runner then
// refuses to serve.
void failSeccompForTesting();

}  // namespace nv::runner
