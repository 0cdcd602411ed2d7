// SPDX-License-Identifier: GPL-3.0-or-later
// The runner's system-call filter: an allow-list. What a confined runner
// does is read a frame, compute, allocate memory, wait and write a frame;
// every other call ends the process, except the file calls, which fail with
// EACCES so that a library looking for a file degrades instead of dying.
// The standard descriptors are neither read nor written, no thread is made
// once it is in place (the runner has made its two), and only the
// monotonic clocks are read: a plugin gets no time of day.
#include <errno.h>
#include <linux/sched.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

#include "PluginRunner/confinement/RunnerSandboxPolicy.h"

namespace nv::runner {

namespace {

std::atomic<bool> seccompFailsForTesting{false};

// Calls allowed whatever their arguments.
constexpr int allowedCalls[] = {
    SCMP_SYS(recvfrom),         // frames from the socket
    SCMP_SYS(sendto),           // frames to the socket
    SCMP_SYS(ppoll),            // waiting for a frame or a deadline
    SCMP_SYS(poll),             //
    SCMP_SYS(futex),            // the compute thread's lock and condition
    SCMP_SYS(close),            // the connection at the end
    SCMP_SYS(munmap),           // memory of the engines and the allocator
    SCMP_SYS(mremap),           //
    SCMP_SYS(madvise),          //
    SCMP_SYS(brk),              //
    SCMP_SYS(clock_nanosleep),  // waits
    SCMP_SYS(nanosleep),        //
    SCMP_SYS(rt_sigreturn),     // the end of a signal handler
    SCMP_SYS(rt_sigprocmask),   // threads and abort block signals
    SCMP_SYS(sigaltstack),      //
    SCMP_SYS(getpid),           // abort names its own process
    SCMP_SYS(gettid),           //
    SCMP_SYS(getrandom),        // the engines' hash seeds
    SCMP_SYS(sched_yield),      // spinning locks
    SCMP_SYS(rseq),             // glibc's per-thread registration
    SCMP_SYS(restart_syscall),  // a sleep interrupted by a stop
    SCMP_SYS(exit),             // a thread ends
    SCMP_SYS(exit_group),       // the process ends
};

// Calls that name a file: refused, not fatal.
constexpr int fileCalls[] = {
    SCMP_SYS(open),      SCMP_SYS(openat),     SCMP_SYS(openat2),    SCMP_SYS(creat),      SCMP_SYS(stat),
    SCMP_SYS(lstat),     SCMP_SYS(fstat),      SCMP_SYS(newfstatat), SCMP_SYS(statx),      SCMP_SYS(access),
    SCMP_SYS(faccessat), SCMP_SYS(faccessat2), SCMP_SYS(readlink),   SCMP_SYS(readlinkat), SCMP_SYS(unlink),
    SCMP_SYS(unlinkat),  SCMP_SYS(rename),     SCMP_SYS(renameat),   SCMP_SYS(renameat2),  SCMP_SYS(mkdir),
    SCMP_SYS(mkdirat),   SCMP_SYS(rmdir),      SCMP_SYS(link),       SCMP_SYS(linkat),     SCMP_SYS(symlink),
    SCMP_SYS(symlinkat), SCMP_SYS(chmod),      SCMP_SYS(fchmodat),   SCMP_SYS(chown),      SCMP_SYS(fchownat),
    SCMP_SYS(truncate),  SCMP_SYS(utimensat),  SCMP_SYS(statfs),     SCMP_SYS(getcwd),     SCMP_SYS(chdir),
};

// The clocks deadlines are measured on, and the others, refused (a clock
// of another process or a device ends the process).
constexpr scmp_datum_t monotonicClocks[] = {CLOCK_MONOTONIC, CLOCK_MONOTONIC_RAW, CLOCK_MONOTONIC_COARSE,
                                            CLOCK_BOOTTIME};
constexpr scmp_datum_t otherClocks[] = {CLOCK_REALTIME,
                                        CLOCK_PROCESS_CPUTIME_ID,
                                        CLOCK_THREAD_CPUTIME_ID,
                                        CLOCK_REALTIME_COARSE,
                                        CLOCK_REALTIME_ALARM,
                                        CLOCK_BOOTTIME_ALARM,
                                        CLOCK_TAI};

bool addRules(scmp_filter_ctx filter) {
  for (const int call : allowedCalls)
    if (seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0) != 0) return false;
  for (const int call : fileCalls)
    if (seccomp_rule_add(filter, SCMP_ACT_ERRNO(EACCES), call, 0) != 0) return false;
  // The socket and the eventfd: descriptors 3 and up; 0, 1 and 2 are not the runner's to use.
  for (const int call : {SCMP_SYS(read), SCMP_SYS(write)}) {
    if (seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 1, SCMP_A0(SCMP_CMP_GE, 3)) != 0 ||
        seccomp_rule_add(filter, SCMP_ACT_ERRNO(EBADF), call, 1, SCMP_A0(SCMP_CMP_LT, 3)) != 0)
      return false;
  }
  for (const scmp_datum_t clock : monotonicClocks)
    if (seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(clock_gettime), 1, SCMP_A0(SCMP_CMP_EQ, clock)) != 0)
      return false;
  for (const scmp_datum_t clock : otherClocks)
    if (seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(clock_gettime), 1, SCMP_A0(SCMP_CMP_EQ, clock)) != 0)
      return false;
  for (const int call : {SCMP_SYS(gettimeofday), SCMP_SYS(time)})
    if (seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), call, 0) != 0) return false;
  // Memory, never executable: no code is made at run time.
  for (const int call : {SCMP_SYS(mmap), SCMP_SYS(mprotect)})
    if (seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 1, SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0)) != 0) return false;
  // Signals to its own threads only (abort).
  if (seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(tgkill), 1, SCMP_A0(SCMP_CMP_EQ, scmp_datum_t(::getpid()))) !=
      0)
    return false;
  // No thread more: clone3 is reported missing, so that the C library falls
  // back to clone, whose flags can be read; a thread is refused as if the
  // process limit were reached, anything else (a process, a namespace) ends
  // the process.
  return seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) == 0 &&
         seccomp_rule_add(filter, SCMP_ACT_ERRNO(EAGAIN), SCMP_SYS(clone), 1,
                          SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD)) == 0;
}

}  // namespace

void failSeccompForTesting() { seccompFailsForTesting = true; }

bool installSeccompFilter() {
  if (seccompFailsForTesting) return false;
  // Everything else, and every call of a foreign architecture, ends the process.
  const scmp_filter_ctx filter = seccomp_init(SCMP_ACT_KILL_PROCESS);
  if (!filter) return false;
  const bool installed = seccomp_attr_set(filter, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS) == 0 &&
                         seccomp_attr_set(filter, SCMP_FLTATR_CTL_TSYNC, 1) == 0 && addRules(filter) &&
                         seccomp_load(filter) == 0;
  seccomp_release(filter);
  return installed;
}

}  // namespace nv::runner
