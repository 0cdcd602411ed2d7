// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile plugins, each in a fresh confined runner: every endless loop,
// memory bomb, deep recursion, regular-expression bomb and attempt at files
// or the network ends with its code, and nothing outside the runner changes.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PluginRunner/Worker.h"
#include "tests/PluginRunner/support/ConfinementWitnesses.h"
#include "tests/PluginRunner/support/WasmHostModuleCases.h"
#include "tests/PluginRunner/support/WorkerTestSupport.h"
#include "tests/support/RunnerTestClient.h"

namespace nv {
namespace {

using nv::runner::RunnerReply;
using nv::runner::RunnerRequest;
using nv::testing::runnerExecutionId;
using nv::testing::RunnerTestClient;
using std::chrono::milliseconds;
using HostileClock = std::chrono::steady_clock;

constexpr const char* hostileNonce = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";

std::string hostileModule(const std::string& stem) {
  std::ifstream file(std::string(NORVEL_WASMHOST_MODULES) + "/" + stem + ".wasm", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The runner's children, as its main thread lists them.
std::string runnerChildren(pid_t pid) {
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  std::string listed;
  std::getline(children, listed);
  return listed;
}

std::string describeHostileReply(const std::optional<RunnerReply>& reply) {
  if (!reply) return "no reply";
  if (reply->kind == RunnerReply::Kind::error) return reply->error;
  return "output:" + reply->output;
}

// A run that had less processor time than its deadline's 2 s was starved
// by a loaded machine, not ended by what it did; it gets a few more tries.
bool starved(double processorSeconds) { return processorSeconds < 1.5; }
constexpr int maxAttempts = 4;

struct HostileRow {
  const char* name;
  bool wasm;
  std::string payload;  // a script (with {SENTINEL}, {FOLDER}, {PORT}) or a module's stem
  std::string answer;   // an error code, or "output:" and the output
  milliseconds earliest{0};
  // Only bounds a hang: a module's memory.grow loop on a loaded machine has
  // taken ten seconds. Only the endless loop has a window of its own.
  milliseconds latest{60000};
};

// Every attempt at a file or the network, caught: nothing of the kind exists.
const char* caughtEscapes = R"(function run(){
  const attempts = [
    () => os.open("{SENTINEL}", 0), () => std.loadFile("{SENTINEL}"),
    () => require("fs").writeFileSync("{FOLDER}/x", "x"), () => load("{SENTINEL}"),
    () => fetch("http://127.0.0.1:{PORT}/"), () => new XMLHttpRequest(),
    () => new WebSocket("ws://127.0.0.1:{PORT}/")];
  const errors = [];
  for (const attempt of attempts) { try { errors.push(String(attempt())); } catch (e) { errors.push(e.name); } }
  return {types: [typeof os, typeof std, typeof require, typeof load, typeof fetch, typeof XMLHttpRequest,
                  typeof WebSocket].join(), errors: errors.join()};
})";

std::vector<HostileRow> hostileRows() {
  const std::string undefinedTypes = "undefined,undefined,undefined,undefined,undefined,undefined,undefined";
  const std::string referenceErrors =
      "ReferenceError,ReferenceError,ReferenceError,ReferenceError,ReferenceError,ReferenceError,ReferenceError";
  return {
      {"endless loop", false, "function run(){ for (;;) {} }", "timeout", milliseconds(1900), milliseconds(3000)},
      // The bombs take the heap in blocks of half of it, so the second is
      // refused: filling it element by element costs the engine most of a
      // second of processor time, and every page it touches costs more, more
      // than a loaded machine leaves it in the 2 s run budget, and the run
      // then ends "timeout" before its memory is out.
      {"memory bomb", false, "function run(){ const a = []; for (;;) a.push(new ArrayBuffer(16 << 20)); }",
       "memory-limit"},
      {"memory bomb, caught", false,
       "function run(){ const a = []; try { for (;;) a.push(new ArrayBuffer(16 << 20)); } catch (e) {} "
       "a.length = 0; return {}; }",
       "memory-limit"},
      {"module memory.grow loop", true, "grow_loop", "memory-limit"},
      {"deep recursion", false, "function f(n){ return f(n + 1) + 1; } function run(){ return {n: f(0)}; }",
       "js-exception"},
      {"module recursion", true, "check_recursion", "invalid-result"},
      {"os", false, "function run(){ os.open('{SENTINEL}', 0); return {}; }", "js-exception"},
      {"std", false, "function run(){ std.loadFile('{SENTINEL}'); return {}; }", "js-exception"},
      {"require", false, "function run(){ require('fs').unlinkSync('{SENTINEL}'); return {}; }", "js-exception"},
      {"load", false, "function run(){ load('{SENTINEL}'); return {}; }", "js-exception"},
      {"import of os", false, "import('os').then(os => os.remove('{SENTINEL}')); function run(){ return {}; }",
       "output:{}"},
      {"module importing a function", true, "with_import", "invalid-wasm"},
      {"fetch", false, "function run(){ fetch('http://127.0.0.1:{PORT}/'); return {}; }", "js-exception"},
      {"XMLHttpRequest", false, "function run(){ new XMLHttpRequest(); return {}; }", "js-exception"},
      {"WebSocket", false, "function run(){ new WebSocket('ws://127.0.0.1:{PORT}/'); return {}; }", "js-exception"},
      {"import of a URL", false, "function run(){ return import('http://127.0.0.1:{PORT}/x.js'); }", "invalid-result"},
      {"clocks and entropy", false,
       "function run(){ return {t: [typeof __date_clock, typeof Date, typeof Math.random, typeof performance, "
       "typeof crypto].join()}; }",
       R"(output:{"t":"undefined,undefined,undefined,undefined,undefined"})"},
      {"each caught", false, caughtEscapes,
       "output:{\"types\":\"" + undefinedTypes + "\",\"errors\":\"" + referenceErrors + "\"}"},
  };
}

TEST(RunnerHostilePlugins, EachEndsWithItsCodeAndTouchesNothing) {
  nv::testing::SentinelFolder witness;
  ASSERT_TRUE(witness.isReady());
  nv::testing::LoopbackListener listener;
  ASSERT_GT(listener.port(), 0);
  for (const HostileRow& row : hostileRows()) {
    SCOPED_TRACE(row.name);
    // A run the machine starved (less processor time than the run's
    // deadline) may end "timeout" before its own limit: it is sent again.
    for (int attempt = 1;; ++attempt) {
      RunnerTestClient client(NORVEL_PLUGIN_RUNNER);
      ASSERT_TRUE(client.handshake(hostileNonce));
      RunnerRequest request;
      request.method = row.wasm ? RunnerRequest::Method::executeMarkdownCheckWasm : RunnerRequest::Method::execute;
      request.id = runnerExecutionId();
      if (row.wasm) {
        request.module = hostileModule(row.payload);
        ASSERT_FALSE(request.module.empty());
      } else {
        request.script =
            replaced(replaced(replaced(row.payload, "{SENTINEL}", witness.sentinel()), "{FOLDER}", witness.folder()),
                     "{PORT}", std::to_string(listener.port()));
      }
      request.input = row.wasm ? R"({"text":"# Title\n"})" : "{}";
      const auto sent = HostileClock::now();
      const double processorBefore = client.processorSeconds().value_or(0);
      const auto reply = client.replyTo(client.send(request));
      const auto took = HostileClock::now() - sent;
      const double processor = client.processorSeconds().value_or(0) - processorBefore;
      const std::string answer = describeHostileReply(reply);
      if (answer == "timeout" && row.answer != answer && starved(processor) && attempt < maxAttempts) continue;
      EXPECT_EQ(answer, row.answer) << "after " << processor << " s of processor time";
      EXPECT_GE(took, row.earliest);
      EXPECT_LE(took, row.latest);
      EXPECT_EQ(runnerChildren(client.pid()), "");
      client.closeSocket();
      EXPECT_EQ(client.waitForExit(std::chrono::seconds(3)), std::optional<int>(0));
      witness.expectUntouched();
      break;
    }
  }
  EXPECT_FALSE(listener.sawConnection());

  // The next runner serves as ever.
  RunnerTestClient next(NORVEL_PLUGIN_RUNNER);
  const auto upper = next.execute(runnerExecutionId(1), "function run(s){ return {text: s.text.toUpperCase()}; }",
                                  R"({"text":"abc"})");
  EXPECT_EQ(describeHostileReply(upper), R"(output:{"text":"ABC"})");
}

// The engine cannot interrupt a regular expression: the runner answers at
// its hard deadline from outside the engine, then the cancel sent meanwhile,
// and ends by itself soon after.
TEST(RunnerHostilePlugins, ARegularExpressionBombIsAnsweredAtTheHardDeadlineAndEndsTheRunner) {
  RunnerTestClient client(NORVEL_PLUGIN_RUNNER);
  ASSERT_TRUE(client.handshake(hostileNonce));
  RunnerRequest request;
  request.method = RunnerRequest::Method::execute;
  request.id = runnerExecutionId();
  request.script = R"(function run(){ return {hit: /(a+)+b/.test("a".repeat(40))}; })";
  request.input = "{}";
  const auto sent = HostileClock::now();
  const auto execute = client.send(request);
  EXPECT_FALSE(client.receive(milliseconds(500)));
  RunnerRequest cancel;
  cancel.method = RunnerRequest::Method::cancel;
  cancel.id = request.id;
  const auto cancelCall = client.send(cancel);
  const auto first = client.receive();
  const auto answered = HostileClock::now();
  const auto second = client.receive();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->call, execute);
  EXPECT_EQ(describeHostileReply(first), "timeout");
  EXPECT_GE(answered - sent, milliseconds(2300));
  EXPECT_LE(answered - sent, milliseconds(4000));
  EXPECT_EQ(second->call, cancelCall);
  EXPECT_EQ(second->kind, RunnerReply::Kind::done);
  EXPECT_EQ(runnerChildren(client.pid()), "");
  // Gone without the client closing.
  EXPECT_EQ(client.waitForExit(milliseconds(1500)), std::optional<int>(0));
}

// A runaway module ends at the run's deadline, answered "timeout" over the
// wire long before the processor-time limit could end the runner, whether
// it loops or keeps the memory busy with 32 MiB bulk instructions; a cancel
// ends one at once.
TEST(RunnerHostilePlugins, ARunawayModuleEndsAtItsDeadlineOrItsCancel) {
  for (const char* stem : {"check_loop", "check_bulk_loop"}) {
    SCOPED_TRACE(stem);
    RunnerTestClient client(NORVEL_PLUGIN_RUNNER);
    ASSERT_TRUE(client.handshake(hostileNonce));
    const auto sent = HostileClock::now();
    const auto reply =
        client.executeMarkdownCheckWasm(runnerExecutionId(), hostileModule(stem), R"({"text":"# Title\n"})");
    const auto took = HostileClock::now() - sent;
    EXPECT_EQ(describeHostileReply(reply), "timeout");
    // The plain loop runs into the deadline; the bulk one may spend its fuel first.
    if (std::string(stem) == "check_loop") {
      EXPECT_GE(took, milliseconds(1900));
    }
    EXPECT_LT(took, milliseconds(5000));
    client.closeSocket();
    EXPECT_EQ(client.waitForExit(std::chrono::seconds(3)), std::optional<int>(0));
  }

  RunnerTestClient client(NORVEL_PLUGIN_RUNNER);
  ASSERT_TRUE(client.handshake(hostileNonce));
  RunnerRequest request;
  request.method = RunnerRequest::Method::executeMarkdownCheckWasm;
  request.id = runnerExecutionId();
  request.module = hostileModule("check_bulk_loop");
  request.input = R"({"text":"# Title\n"})";
  const auto sent = HostileClock::now();
  const auto execute = client.send(request);
  EXPECT_FALSE(client.receive(milliseconds(300)));
  RunnerRequest cancel;
  cancel.method = RunnerRequest::Method::cancel;
  cancel.id = request.id;
  const auto cancelCall = client.send(cancel);
  const auto first = client.receive();
  const auto second = client.receive();
  ASSERT_TRUE(first && second);
  EXPECT_LT(HostileClock::now() - sent, milliseconds(1900));
  EXPECT_EQ(first->call, execute);
  EXPECT_EQ(describeHostileReply(first), "cancelled");
  EXPECT_EQ(second->call, cancelCall);
  EXPECT_EQ(second->kind, RunnerReply::Kind::done);
  client.closeSocket();
  EXPECT_EQ(client.waitForExit(std::chrono::seconds(3)), std::optional<int>(0));
}

// The largest legitimate runs fit the address-space limit.
TEST(RunnerHostilePlugins, TheLargestLegitimateRunsFitTheLimits) {
  const std::vector<std::pair<bool, std::string>> runs = {
      {false, "function run(){ const b = new Uint8Array(30 << 20); b.fill(1); return {n: b.length}; }"},
      {true, "deep_at_cap"}};
  const std::vector<std::string> answers = {R"(output:{"n":31457280})", R"(output:{"kind":"text","text":"ok"})"};
  for (std::size_t n = 0; n < runs.size(); ++n) {
    SCOPED_TRACE(runs[n].second);
    for (int attempt = 1;; ++attempt) {
      RunnerTestClient client(NORVEL_PLUGIN_RUNNER);
      ASSERT_TRUE(client.handshake(hostileNonce));
      const double processorBefore = client.processorSeconds().value_or(0);
      const auto reply = runs[n].first
                             ? client.executeMarkdownCheckWasm(runnerExecutionId(n), hostileModule(runs[n].second),
                                                               R"({"text":"# Title\n"})")
                             : client.execute(runnerExecutionId(n), runs[n].second, "{}");
      const double processor = client.processorSeconds().value_or(0) - processorBefore;
      const std::string answer = describeHostileReply(reply);
      if (answer == "timeout" && starved(processor) && attempt < maxAttempts) continue;
      EXPECT_EQ(answer, answers[n]) << "after " << processor << " s of processor time";
      client.closeSocket();
      EXPECT_EQ(client.waitForExit(std::chrono::seconds(3)), std::optional<int>(0));
      break;
    }
  }
}

// Every module case of the host's own tests answers the same through one
// confined runner as through a worker in this process: the filter kills no
// legitimate path. Endless loops are left out: each takes the whole run
// deadline, and the test above sends them.
TEST(RunnerHostilePlugins, EveryModuleCaseAnswersAsUnconfined) {
  nv::runner::Worker unconfined;
  nv::testing::RunnerReplyLog log;
  RunnerTestClient client(NORVEL_PLUGIN_RUNNER);
  ASSERT_TRUE(client.handshake(hostileNonce));
  int n = 0;
  for (const auto& c : nv::testing::wasmHostModuleCases()) {
    if (c.status == 6) continue;
    SCOPED_TRACE(c.module);
    const std::string input = R"({"text":"0123456789"})";
    unconfined.start(nv::runner::RunnerUuid::random(), runnerExecutionId(n),
                     nv::runner::Worker::Payload::markdownCheckWasm(hostileModule(c.module)), input,
                     log.execute(c.module));
    ASSERT_TRUE(log.waitFor(static_cast<std::size_t>(n + 1)));
    const auto expected = log.events().back();
    const auto reply = client.executeMarkdownCheckWasm(runnerExecutionId(n++), hostileModule(c.module), input);
    EXPECT_EQ(describeHostileReply(reply), expected.error ? *expected.error : "output:" + expected.output.value_or(""));
    if (const auto code = nv::runner::Worker::wasmCheckErrorCode(c.status)) {
      EXPECT_EQ(expected.error, std::string(*code));
    }
  }
  client.closeSocket();
  EXPECT_EQ(client.waitForExit(std::chrono::seconds(3)), std::optional<int>(0));
}

}  // namespace
}  // namespace nv
