// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A runner service in the test process: a listener over fake hosts with a
// log that counts its records, and socket pairs offered to it; the service
// runs on its own thread once `serve` is called.

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PluginRunner/Listener.h"
#include "PluginRunner/RunnerLog.h"
#include "PluginRunner/RunnerService.h"
#include "tests/PluginRunner/support/WorkerTestSupport.h"
#include "tests/support/RunnerTestClient.h"

namespace nv::testing {

class CountingRunnerLog : public nv::runner::RunnerLog {
 public:
  void error(std::string_view message) override {
    std::lock_guard guard(mutex_);
    records_.emplace_back(message);
  }
  std::vector<std::string> records() {
    std::lock_guard guard(mutex_);
    return records_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> records_;
};

inline nv::runner::RunnerIdentity testRunnerIdentity() { return {"app.norvel.macos.pluginrunner", "NORVEL"}; }

struct InProcessRunner {
  std::shared_ptr<FakeRunnerHosts> hosts = FakeRunnerHosts::make();
  std::shared_ptr<CountingRunnerLog> log = std::make_shared<CountingRunnerLog>();
  nv::runner::Listener listener{log, testRunnerIdentity(), hosts->functions()};
  nv::runner::RunnerService service{listener};
  std::thread thread;
  std::atomic<bool> served = false;

  ~InProcessRunner() {
    if (thread.joinable()) thread.join();
  }
  // A client end whose other end the service took (true) or refused.
  std::unique_ptr<RunnerTestClient> connect(bool* accepted = nullptr) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return nullptr;
    const bool taken = service.offer(pair[1]);
    if (accepted) *accepted = taken;
    return RunnerTestClient::over(pair[0]);
  }
  void serve() {
    thread = std::thread([this] {
      service.serve();
      served = true;
    });
  }
  // Waits up to ten seconds for `serve` to return.
  bool waitUntilServed() {
    for (int i = 0; i < 10000 && !served; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return served;
  }
};

inline nv::runner::RunnerRequest runnerRequest(nv::runner::RunnerRequest::Method method, std::string id = {},
                                               std::string script = {}, std::string input = "{}") {
  nv::runner::RunnerRequest request;
  request.method = method;
  request.id = std::move(id);
  request.nonce = request.id;
  request.script = std::move(script);
  request.input = std::move(input);
  return request;
}

}  // namespace nv::testing
