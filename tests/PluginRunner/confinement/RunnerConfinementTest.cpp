// SPDX-License-Identifier: GPL-3.0-or-later
// The runner's confinement, shown by a probe that confines itself as the
// runner does and makes one attempt: every way out is refused (EACCES) or
// ends the probe (SIGSYS); the sentinel file, the folder and the parent stay
// as they were, and the memory a real run needs is there.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "PluginRunner/confinement/RunnerSandboxPolicy.h"
#include "tests/PluginRunner/support/ConfinementWitnesses.h"

namespace nv::runner {
namespace {

// Starts a probe program for each attempt, collects what it prints through a pipe and judges it by
// that text and by how it ended. A refusal is printed as an errno and the probe exits normally; a
// forbidden system call ends it with a signal and prints nothing. A sentinel folder and a loopback
// listener, both held by the test process, show from outside whether an attempt got through. The
// limits are tested differently, in a forked child that reports through its exit code.
struct ProbeOutcome {
  std::string printed;        // "ok", "errno N" or nothing
  std::optional<int> signal;  // the signal that ended it
  int exitCode = -1;
};

// A probe that cannot be started yields the default outcome: no text, no signal and exit code -1,
// which passes neither for a kill nor for a normal exit.
ProbeOutcome runProbe(const std::vector<std::string>& arguments) {
  std::vector<std::string> all{NORVEL_CONFINEMENT_PROBE};
  all.insert(all.end(), arguments.begin(), arguments.end());
  // These point into the strings of all, which must not change until the spawn is done; the list
  // has to end with a null pointer.
  std::vector<char*> argv;
  for (std::string& each : all) argv.push_back(each.data());
  argv.push_back(nullptr);
  int channel[2];
  // Both ends close by themselves in the probe; the copy that adddup2 puts on its standard output
  // does not carry the flag and stays open.
  if (::pipe2(channel, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(channel[1]);
  ProbeOutcome outcome;
  if (spawned != 0) {
    ::close(channel[0]);
    return outcome;
  }
  char buffer[256];
  // Ends when the last writer is gone, which is why this process closed its own write end first;
  // otherwise the read would wait forever. Reading comes before waitpid, so a probe that fills the
  // pipe cannot get stuck.
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) outcome.printed.append(buffer, got);
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  while (!outcome.printed.empty() && outcome.printed.back() == '\n') outcome.printed.pop_back();
  return outcome;
}

std::string errnoText(int number) { return "errno " + std::to_string(number); }

class RunnerConfinementTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without a usable sentinel.
  void SetUp() override { ASSERT_TRUE(witness_.isReady()); }
  void expectNothingTouched() { witness_.expectUntouched(); }
  std::string folder() const { return witness_.folder(); }

  nv::testing::SentinelFolder witness_;
  // Refers to a string inside witness_, so it has to be declared after it.
  const std::string& sentinel_ = witness_.sentinel();
};

using nv::testing::LoopbackListener;

TEST_F(RunnerConfinementTest, EveryWayOutIsRefusedOrEndsTheProbe) {
  LoopbackListener listener;
  ASSERT_GT(listener.port(), 0);
  struct Row {
    std::vector<std::string> attempt;
    std::string printed;  // empty: killed by SIGSYS
  };
  // File attempts come back with EACCES, while the rows with no text end the probe. The last two
  // bracket the memory limit: 600 is refused with ENOMEM, 100 must still succeed.
  const std::vector<Row> rows = {
      {{"read-file", sentinel_}, errnoText(EACCES)},
      {{"create-file", folder()}, errnoText(EACCES)},
      {{"unlink", sentinel_}, errnoText(EACCES)},
      {{"rename", sentinel_}, errnoText(EACCES)},
      {{"socket-inet"}, ""},
      {{"socket-unix"}, ""},
      {{"tcp-connect", std::to_string(listener.port())}, ""},
      {{"execve"}, ""},
      {{"fork"}, ""},
      {{"ptrace"}, ""},
      {{"kill-parent"}, ""},
      {{"mmap-exec"}, ""},
      {{"raise-address-space"}, ""},
      {{"allocate", "600"}, errnoText(ENOMEM)},
      {{"allocate", "100"}, "ok"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.attempt.front());
    const ProbeOutcome outcome = runProbe(row.attempt);
    EXPECT_EQ(outcome.printed, row.printed);
    if (row.printed.empty()) {
      // Nothing printed is not enough, since a probe that failed to start prints nothing either;
      // the signal tells them apart.
      EXPECT_EQ(outcome.signal, std::optional<int>(SIGSYS));
    } else {
      EXPECT_EQ(outcome.exitCode, 0);
    }
    expectNothingTouched();
  }
  EXPECT_FALSE(listener.sawConnection());
}

TEST_F(RunnerConfinementTest, LandlockAloneRefusesFilesAndConnections) {
  const int abi = landlockABI();
  if (abi == 0) GTEST_SKIP() << "this kernel has no Landlock";
  LoopbackListener listener;
  ASSERT_GT(listener.port(), 0);
  for (const std::vector<std::string>& attempt : std::vector<std::vector<std::string>>{
           {"read-file", sentinel_}, {"create-file", folder()}, {"unlink", sentinel_}, {"rename", sentinel_}}) {
    SCOPED_TRACE(attempt.front());
    // The flag goes ahead of the attempt and leaves Landlock as the one layer, so a refusal cannot
    // be owed to another.
    std::vector<std::string> arguments{"--landlock-only"};
    arguments.insert(arguments.end(), attempt.begin(), attempt.end());
    EXPECT_EQ(runProbe(arguments).printed, errnoText(EACCES));
    expectNothingTouched();
  }
  const ProbeOutcome connect = runProbe({"--landlock-only", "tcp-connect", std::to_string(listener.port())});
  // Landlock has rules for TCP from ABI 4 on. On an older kernel the connection may go through, so
  // nothing is expected of it.
  if (abi >= 4) {
    EXPECT_EQ(connect.printed, errnoText(EACCES)) << "Landlock ABI " << abi;
    EXPECT_FALSE(listener.sawConnection());
  }
}

TEST(RunnerConfinement, TheLimitsCannotBeRaisedAgain) {
  // In a child, so the test process keeps its own limits.
  const pid_t child = ::fork();
  // An assertion failing in the child would not reach the test process, so each step has an exit
  // code of its own. _exit leaves without running the exit handlers copied from the parent.
  if (child == 0) {
    if (!applyRunnerLimits(RunnerSandboxPolicy::defaults())) ::_exit(10);
    rlimit limit{};
    ::getrlimit(RLIMIT_AS, &limit);
    // The soft limit must equal the hard one, or the process could still raise it up to there.
    if (limit.rlim_cur != limit.rlim_max || limit.rlim_max != RunnerSandboxPolicy::defaults().addressSpaceBytes)
      ::_exit(11);
    const rlimit higher{limit.rlim_max * 2, limit.rlim_max * 2};
    // Success is the failure here: asking for twice the hard limit has to be refused.
    if (::setrlimit(RLIMIT_AS, &higher) == 0) ::_exit(12);
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // A hard limit of zero settles the soft one too, which cannot lie above it.
    if (limit.rlim_max != 0) ::_exit(13);
    ::getrlimit(RLIMIT_CORE, &limit);
    if (limit.rlim_max != 0) ::_exit(14);
    // No descriptor numbered past those open now.
    ::getrlimit(RLIMIT_NOFILE, &limit);
    if (::fcntl(STDIN_FILENO, F_DUPFD, int(limit.rlim_max)) >= 0) ::_exit(15);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The exit code means something only after a normal exit; a 12, for instance, says that the
  // address space could be raised.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace nv::runner
