// The runner's system-call filter: an allow-list. What a confined runner
// does is read a frame, compute, allocate memory, wait and write a frame;
// every other call ends the process, except the file calls, which fail with
// EACCES so that a library looking for a file degrades instead of dying.
#include <errno.h>
#include <linux/sched.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>

#include "PluginRunner/confinement/RunnerSandboxPolicy.h"

namespace nv::runner {

namespace {

std::atomic<bool> seccompFailsForTesting{false};

// Calls allowed whatever their arguments.
constexpr int allowedCalls[] = {
    SCMP_SYS(read),             // frames from the socket
    SCMP_SYS(write),            // frames to the socket
    SCMP_SYS(recvfrom),         // the same, as the socket calls
    SCMP_SYS(sendto),           //
    SCMP_SYS(ppoll),            // waiting for a frame or a deadline
    SCMP_SYS(poll),             //
    SCMP_SYS(futex),            // the compute thread's lock and condition
    SCMP_SYS(close),            // the connection at the end
    SCMP_SYS(munmap),           // memory of the engines and the allocator
    SCMP_SYS(mremap),           //
    SCMP_SYS(madvise),          //
    SCMP_SYS(brk),              //
    SCMP_SYS(clock_gettime),    // deadlines
    SCMP_SYS(gettimeofday),     //
    SCMP_SYS(clock_nanosleep),  //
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

bool addRules(scmp_filter_ctx filter) {
  for (const int call : allowedCalls)
    if (seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0) != 0) return false;
  for (const int call : fileCalls)
    if (seccomp_rule_add(filter, SCMP_ACT_ERRNO(EACCES), call, 0) != 0) return false;
  // Memory, never executable: no code is made at run time.
  for (const int call : {SCMP_SYS(mmap), SCMP_SYS(mprotect)})
    if (seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 1, SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0)) != 0) return false;
  // Signals to its own threads only (abort).
  if (seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(tgkill), 1, SCMP_A0(SCMP_CMP_EQ, scmp_datum_t(::getpid()))) !=
      0)
    return false;
  // New threads of this process only; never a new process.
  return seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(clone), 1,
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
