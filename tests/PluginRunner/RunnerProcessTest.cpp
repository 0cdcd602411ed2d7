// SPDX-License-Identifier: GPL-3.0-or-later
// The built runner, started as the application will: the protocol end to
// end, and how the process ends with its connection or its parent.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/PluginRunner/support/WorkerTestSupport.h"
#include "tests/support/RunnerTestClient.h"

namespace nv {
namespace {

using nv::runner::RunnerReply;
using nv::runner::RunnerRequest;
using nv::testing::runnerExecutionId;
using nv::testing::RunnerTestClient;

// Reads the module in binary mode from the directory the build names. A file that cannot be opened
// gives an empty string.
std::string runnerEchoModule() {
  std::ifstream file(std::string(NORVEL_WASMHOST_MODULES) + "/echo.wasm", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Whether the process has ended (gone, or a zombie nobody reaped yet).
bool runnerProcessEnded(pid_t pid) {
  // The line has the form "42 (x) Z 1". The name in parentheses may itself hold spaces and
  // parentheses, so the search runs from the end: here the last ')' is at index 5 and the state
  // letter two further on, at 7.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  // No such entry, or nothing to read from it, means the process is gone.
  if (!std::getline(stat, line)) return true;
  const auto close = line.rfind(')');
  return close != std::string::npos && line.size() > close + 2 && line[close + 2] == 'Z';
}

// Polls, because the process watched need not be a child of this one and then cannot be waited
// for.
bool waitUntilRunnerEnded(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (runnerProcessEnded(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // One more look after the limit, so a process that ended during the last sleep still counts as
  // ended.
  return runnerProcessEnded(pid);
}

// One process takes the whole sequence, so the steps also show that a refused or cancelled request
// leaves the runner able to answer the next one.
TEST(RunnerProcess, AnswersTheProtocolAndEndsWhenTheClientCloses) {
  RunnerTestClient client(NORVEL_PLUGIN_RUNNER);
  const auto handshake = client.handshake("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
  ASSERT_TRUE(handshake);
  EXPECT_EQ(handshake->nonce, "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
  EXPECT_EQ(handshake->pid, client.pid());

  const auto upper = client.execute(runnerExecutionId(0), R"(function run(s){ return {text:s.text.toUpperCase()}; })",
                                    R"({"text":"abc"})");
  ASSERT_TRUE(upper);
  EXPECT_EQ(upper->output, R"({"text":"ABC"})");

  const auto check = client.executeMarkdownCheckWasm(runnerExecutionId(1), runnerEchoModule(), R"({"text":"abcd"})");
  ASSERT_TRUE(check);
  EXPECT_EQ(check->output, R"({"kind":"text","text":"{\"n\":4}"})");

  // 262145 is 256 KiB plus one byte and 1048577 on the next line is 1 MiB plus one byte. Both use
  // the same execution id, so a refused request must not leave its id taken.
  EXPECT_EQ(client.execute(runnerExecutionId(2), std::string(262145, ' '), "{}")->error, "source-limit");
  EXPECT_EQ(client.execute(runnerExecutionId(2), "x", std::string(1048577, ' '))->error, "input-limit");

  // Built by hand and passed to send, because execute hands back the reply and this script gives
  // none until it is cancelled. The cancel has to go out while the first call is still open.
  RunnerRequest loop;
  loop.method = RunnerRequest::Method::execute;
  loop.id = runnerExecutionId(3);
  loop.script = "function run(){ while (true) {} }";
  loop.input = "{}";
  const auto execute = client.send(loop);
  RunnerRequest cancel;
  cancel.method = RunnerRequest::Method::cancel;
  cancel.id = loop.id;
  const auto cancelCall = client.send(cancel);
  // The order is part of the contract: the run's own "cancelled" comes before the cancel's
  // confirmation.
  const auto first = client.receive();
  const auto second = client.receive();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->call, execute);
  EXPECT_EQ(first->error, "cancelled");
  EXPECT_EQ(second->call, cancelCall);
  EXPECT_EQ(second->kind, RunnerReply::Kind::done);

  // Nothing started beneath it.
  std::ifstream children("/proc/" + std::to_string(client.pid()) + "/task/" + std::to_string(client.pid()) +
                         "/children");
  // The kernel lists child pids on one line separated by spaces, so a process without children
  // leaves the string empty.
  std::string listed;
  std::getline(children, listed);
  EXPECT_EQ(listed, "");

  // The five seconds below merely bound the wait; the expectation is an exit with status 0 within
  // one second of the close.
  const auto closed = std::chrono::steady_clock::now();
  client.closeSocket();
  EXPECT_EQ(client.waitForExit(std::chrono::seconds(5)), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - closed, std::chrono::seconds(1));
}

TEST(RunnerProcess, AClientThatClosesRightAfterExecuteMakesItExitWithoutWriting) {
  RunnerTestClient client(NORVEL_PLUGIN_RUNNER);
  RunnerRequest loop;
  loop.method = RunnerRequest::Method::execute;
  loop.id = runnerExecutionId();
  loop.script = "function run(){ while (true) {} }";
  loop.input = "{}";
  client.send(loop);
  // Closes just the sending direction. The runner sees end of file right after the request, while
  // this end can still receive and would notice a reply.
  shutdown(client.socket(), SHUT_WR);
  EXPECT_TRUE(client.closedWithoutReply(std::chrono::seconds(5)));
  EXPECT_EQ(client.waitForExit(std::chrono::seconds(5)), 0);
}

// The frame is encoded here and sent raw, with its call number set by hand, and no handshake call
// comes first. The script would return at once, so a missing reply is not due to a long run.
TEST(RunnerProcess, AnExecuteBeforeAHandshakeEndsTheConnectionUnrun) {
  RunnerTestClient client(NORVEL_PLUGIN_RUNNER);
  RunnerRequest request;
  request.method = RunnerRequest::Method::execute;
  request.call = 1;
  request.id = runnerExecutionId();
  request.script = "function run(){ return {}; }";
  request.input = "{}";
  client.sendRaw(nv::runner::runnerFrame(nv::runner::encodeRunnerRequest(request)));
  EXPECT_TRUE(client.closedWithoutReply(std::chrono::seconds(5)));
  // A protocol violation ends the process with the same status 0 as an ordinary close.
  EXPECT_EQ(client.waitForExit(std::chrono::seconds(5)), 0);
}

// Three generations: this test, a forked starter, and the runner the starter launches. The starter
// reports the runner's pid through the pipe and is then killed.
TEST(RunnerProcess, DiesWithTheProcessThatStartedIt) {
  int report[2];
  // Close-on-exec keeps the pipe out of the runner. The forked starter still has it, as fork does
  // not close it.
  ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
  const pid_t parent = fork();
  ASSERT_GE(parent, 0);
  if (parent == 0) {
    RunnerTestClient client(NORVEL_PLUGIN_RUNNER);
    client.handshake("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
    const pid_t runner = client.pid();
    (void)!write(report[1], &runner, sizeof runner);
    // Keeps the starter, and with it the client's socket, alive until the kill; returning would
    // run the client's destructor.
    pause();
    _exit(0);
  }
  // If the starter dies before it reports, the read below then returns 0 and the assertion fails,
  // instead of the test hanging.
  close(report[1]);
  pid_t runner = 0;
  ASSERT_EQ(read(report[0], &runner, sizeof runner), static_cast<ssize_t>(sizeof runner));
  close(report[0]);
  // Without this check a runner that had ended on its own would pass the final expectation too.
  EXPECT_FALSE(runnerProcessEnded(runner));
  // SIGKILL cannot be handled, so the starter gets no chance to stop the runner itself.
  kill(parent, SIGKILL);
  waitpid(parent, nullptr, 0);
  // The runner is a grandchild, so its end is read from /proc. A zombie counts, since whichever
  // process adopts it may not have reaped it yet.
  EXPECT_TRUE(waitUntilRunnerEnded(runner, std::chrono::seconds(2)));
}

TEST(RunnerProcess, ExitsWithTwoWhenDescriptorThreeIsNoSocket) {
  for (const char* what : {"none", "a file"}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (std::string(what) == "a file") posix_spawn_file_actions_addopen(&actions, 3, "/dev/null", O_RDWR, 0);
    // File actions run in the order they were added. For "a file" descriptor 3 is opened first and
    // closing starts at 4; for "none" closing starts at 3, so the runner finds nothing there.
    posix_spawn_file_actions_addclosefrom_np(&actions, std::string(what) == "a file" ? 4 : 3);
    char* const argv[] = {const_cast<char*>(NORVEL_PLUGIN_RUNNER), nullptr};
    char* const envp[] = {nullptr};
    pid_t pid = 0;
    // posix_spawn returns the error number itself, so 0 is success.
    ASSERT_EQ(posix_spawn(&pid, NORVEL_PLUGIN_RUNNER, &actions, nullptr, argv, envp), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << what;
    EXPECT_EQ(WEXITSTATUS(status), 2) << what;
  }
}

}  // namespace
}  // namespace nv

namespace nv {
namespace {

// A line of a /proc status file, such as "Seccomp:\t2".
std::string runnerStatusLine(const std::string& statusPath, const std::string& name) {
  // The colon belongs to the match: "Seccomp" must not pick up a line starting "Seccomp_filters:".
  // A missing field gives an empty string, which fails the comparisons below.
  std::ifstream status(statusPath);
  for (std::string line; std::getline(status, line);)
    if (line.rfind(name + ":", 0) == 0) return line;
  return {};
}

TEST(RunnerProcess, ServesConfinedFromTheHandshakeOn) {
  RunnerTestClient client(NORVEL_PLUGIN_RUNNER);
  // The process state is read after this reply, since confinement is promised from the handshake
  // on, not from the first instant of the process.
  ASSERT_TRUE(client.handshake("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"));
  // Every thread, the compute thread included, runs without privileges and under the filter.
  int threads = 0;
  // The kernel keeps one directory per thread here, and privileges and filters belong to threads,
  // so the main thread's status would say nothing about the others.
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(client.pid()) + "/task")) {
    SCOPED_TRACE(task.path().string());
    const auto line = [&](const std::string& name) { return runnerStatusLine(task.path().string() + "/status", name); };
    EXPECT_EQ(line("NoNewPrivs"), "NoNewPrivs:\t1");
    // Mode 2 is filter mode.
    EXPECT_EQ(line("Seccomp"), "Seccomp:\t2");
    EXPECT_EQ(line("CapEff"), "CapEff:\t0000000000000000");
    EXPECT_EQ(line("CapPrm"), "CapPrm:\t0000000000000000");
    EXPECT_EQ(line("CapAmb"), "CapAmb:\t0000000000000000");
    // Dropping capabilities from the bounding set itself takes a privilege, so an empty set is
    // expected just when the tests run as root.
    if (getuid() == 0) {
      EXPECT_EQ(line("CapBnd"), "CapBnd:\t0000000000000000");
    }
    ++threads;
  }
  // An exact count: an additional thread in the runner fails this test, as does a compute thread
  // that has not been started by the handshake.
  EXPECT_EQ(threads, 2);
  std::ifstream limits("/proc/" + std::to_string(client.pid()) + "/limits");
  const std::string text((std::istreambuf_iterator<char>(limits)), std::istreambuf_iterator<char>());
  // The two columns are the soft and the hard limit, here 512 MiB each. Equal values leave the
  // process no room to raise its own limit. The spaces are the kernel's column padding and must
  // match exactly.
  EXPECT_NE(text.find("Max address space         536870912            536870912"), std::string::npos) << text;
  EXPECT_NE(text.find("Max file size             0                    0"), std::string::npos) << text;
  EXPECT_NE(text.find("Max core file size        0                    0"), std::string::npos) << text;
  EXPECT_NE(text.find("Max cpu time              60                   60"), std::string::npos) << text;
  EXPECT_NE(text.find("Max processes             0                    0"), std::string::npos) << text;

  // Both hosts still work under the filter.
  const auto upper = client.execute(runnerExecutionId(1), R"(function run(s){ return {text:s.text.toUpperCase()}; })",
                                    R"({"text":"abc"})");
  ASSERT_TRUE(upper);
  EXPECT_EQ(upper->output, R"({"text":"ABC"})");
  const auto echoed = client.executeMarkdownCheckWasm(runnerExecutionId(2), runnerEchoModule(), R"({"text":"abcd"})");
  ASSERT_TRUE(echoed);
  EXPECT_EQ(echoed->output, R"({"kind":"text","text":"{\"n\":4}"})");
  client.closeSocket();
  EXPECT_EQ(client.waitForExit(std::chrono::seconds(5)), std::optional<int>(0));
}

TEST(RunnerProcess, RefusesToServeWhenItCannotBeConfined) {
  RunnerTestClient client(NORVEL_PLUGIN_RUNNER, {"NORVEL_RUNNER_FAIL_SECCOMP_FOR_TESTING=1"});
  EXPECT_FALSE(client.handshake("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"));
  // Status 3 sets this failure apart from the 2 for an unusable descriptor and the 0 of a normal
  // end.
  EXPECT_EQ(client.waitForExit(std::chrono::seconds(5)), std::optional<int>(3));
}

}  // namespace
}  // namespace nv
