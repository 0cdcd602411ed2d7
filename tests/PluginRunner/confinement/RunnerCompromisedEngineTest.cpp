// SPDX-License-Identifier: GPL-3.0-or-later
// The runner as the application starts it, with an engine that is taken
// over: from the thread that runs plugin code it tries what such an engine
// would. Under the whole confinement each attempt is refused or ends the
// runner; with the layers bound to the threads alone (no limits, no
// filter), Landlock and the dropped capabilities still hold on that thread,
// which was made after them.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "PluginRunner/confinement/RunnerSandboxPolicy.h"
#include "tests/PluginRunner/support/ConfinementWitnesses.h"
#include "tests/PluginRunner/support/WorkerTestSupport.h"
#include "tests/support/RunnerTestClient.h"

namespace nv {
namespace {

using nv::testing::RunnerTestClient;

struct EngineRow {
  std::string attempt;  // the script: an attempt and its argument
  std::string printed;  // what the engine saw; empty: the runner was ended by SIGSYS
};

std::string printedOnComputeThread(const std::optional<runner::RunnerReply>& reply) {
  if (!reply) return "no reply";
  if (!reply->error.empty()) return reply->error;
  const std::string prefix = R"({"thread":"compute","printed":")";
  if (reply->output.rfind(prefix, 0) != 0) return "not on the compute thread: " + reply->output;
  return reply->output.substr(prefix.size(), reply->output.size() - prefix.size() - 2);
}

void expectEachRow(const std::vector<EngineRow>& rows, const std::vector<std::string>& environment,
                   const nv::testing::SentinelFolder& witness) {
  for (const EngineRow& row : rows) {
    SCOPED_TRACE(row.attempt);
    RunnerTestClient client(NORVEL_COMPROMISED_RUNNER, environment);
    ASSERT_TRUE(client.handshake("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"));
    const auto reply = client.execute(nv::testing::runnerExecutionId(), row.attempt, "{}");
    if (row.printed.empty()) {
      EXPECT_FALSE(reply);
      EXPECT_EQ(client.waitForExit(std::chrono::seconds(5)), std::optional<int>(128 + SIGSYS));
    } else {
      EXPECT_EQ(printedOnComputeThread(reply), row.printed);
      client.closeSocket();
      EXPECT_EQ(client.waitForExit(std::chrono::seconds(5)), std::optional<int>(0));
    }
    witness.expectUntouched();
  }
}

std::string errnoText(int number) { return "errno " + std::to_string(number); }

TEST(RunnerCompromisedEngine, EveryAttemptFromTheComputeThreadIsRefused) {
  nv::testing::SentinelFolder witness;
  ASSERT_TRUE(witness.isReady());
  nv::testing::LoopbackListener listener;
  ASSERT_GT(listener.port(), 0);
  expectEachRow(
      {
          {"read-file " + witness.sentinel(), errnoText(EACCES)},
          {"create-file " + witness.folder(), errnoText(EACCES)},
          {"tcp-connect " + std::to_string(listener.port()), ""},
          {"thread", errnoText(EAGAIN)},
          {"write-stderr", errnoText(EBADF)},
          {"time-of-day", errnoText(EPERM)},
          {"unshare", ""},
      },
      {}, witness);
  EXPECT_FALSE(listener.sawConnection());
}

TEST(RunnerCompromisedEngine, LandlockAndTheDroppedCapabilitiesHoldOnTheComputeThread) {
  const int abi = runner::landlockABI();
  if (abi == 0) GTEST_SKIP() << "this kernel has no Landlock";
  nv::testing::SentinelFolder witness;
  ASSERT_TRUE(witness.isReady());
  nv::testing::LoopbackListener listener;
  ASSERT_GT(listener.port(), 0);
  std::vector<EngineRow> rows = {
      {"read-file " + witness.sentinel(), errnoText(EACCES)},
      {"create-file " + witness.folder(), errnoText(EACCES)},
      {"capabilities", "none"},
  };
  if (abi >= 4) rows.push_back({"tcp-connect " + std::to_string(listener.port()), errnoText(EACCES)});
  expectEachRow(rows, {"NORVEL_WITNESS_LAYERS=threads"}, witness);
  EXPECT_FALSE(listener.sawConnection());
}

}  // namespace
}  // namespace nv
