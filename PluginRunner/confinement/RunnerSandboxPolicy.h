// SPDX-License-Identifier: GPL-3.0-or-later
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
  // Far above what a run may take: the engines' own deadlines (2.0 s) and
  // the module fuel end a runaway run first, so that its peer is answered.
  std::uint64_t cpuSeconds = 60;
  // A run still going this long after it started is answered "timeout"
  // from outside the engine (the engines' own deadline is 2.0 s), and the
  // process ends. Off: the application's run watchdog alone ends it.
  bool guardsRunDeadline = true;
  double runDeadlineGuardSeconds = 2.5;

  static const RunnerSandboxPolicy& defaults();
};

// Why confining failed; the runner then refuses to serve.
enum class ConfinementFailure {
  none,
  threads,       // a thread existed before the thread-bound layers were applied
  landlock,      // the kernel offers Landlock and it could not be applied
  capabilities,  // a capability could not be dropped
  limits,
  noNewPrivileges,
  seccomp,
};

// The runner is confined in two steps.
//
// confineRunnerThreads, first thing in main while the process has its one
// thread: Landlock (the ruleset made before any limit lowers the descriptor
// count), every capability dropped (effective, permitted, inheritable,
// ambient and, where allowed, bounding) and no new privileges. All three
// bind the calling thread and every thread it makes later, so it refuses
// to run once another thread exists. A kernel without Landlock leaves the
// other layers; `landlockApplied` then stays false.
ConfinementFailure confineRunnerThreads(bool* landlockApplied = nullptr);
// confineRunnerProcess, once the threads the runner needs exist and before
// reading any input: the resource limits and the system-call filter, which
// bind the whole process. No thread is made after it.
ConfinementFailure confineRunnerProcess(const RunnerSandboxPolicy& policy);

// The pieces, for the probe and the tests.
bool applyRunnerLimits(const RunnerSandboxPolicy& policy);
bool dropCapabilities();
// The Landlock ABI the kernel reports, 0 when it has none.
int landlockABI();
// Handles every file-system right of the kernel's ABI, TCP bind and connect
// from ABI 4, abstract sockets and signals from ABI 6, and allows none. The
// ABI applied, 0 when the kernel has no Landlock, -1 when it has and the
// calling thread could not be restricted.
int restrictWithLandlock();
bool installSeccompFilter();

// Test hook: makes installSeccompFilter fail, to show that the runner then
// refuses to serve.
void failSeccompForTesting();

}  // namespace nv::runner
