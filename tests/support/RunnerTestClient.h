// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Starts the built plugin runner as the application will, and speaks the
// runner protocol with it: posix_spawn with argv[0] alone, an empty
// environment, descriptors 0, 1 and 2 on /dev/null, 3 the runner's end of
// a socket pair, nothing else. Qt-free; one thread at a time.

#include <sys/types.h>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PluginRunner/wire/RunnerFrameReader.h"
#include "PluginRunner/wire/RunnerMessage.h"

namespace nv::testing {

class RunnerTestClient {
 public:
  // Throws std::runtime_error when the runner cannot be started.
  // Starts the runner with `environment` ("NAME=value" entries) and nothing else.
  explicit RunnerTestClient(const std::string& runnerPath, std::vector<std::string> environment = {});
  // Speaks over a connected socket of its own, with no process behind it.
  static std::unique_ptr<RunnerTestClient> over(int socket);
  // Closes the socket, then kills and reaps a runner still there.
  ~RunnerTestClient();
  RunnerTestClient(const RunnerTestClient&) = delete;
  RunnerTestClient& operator=(const RunnerTestClient&) = delete;

  pid_t pid() const { return pid_; }
  int pidfd() const { return pidfd_; }
  int socket() const { return socket_; }
  // The processor time the runner has had so far, user and system, all its
  // threads; nullopt once it is gone.
  std::optional<double> processorSeconds() const;

  // Sends the request under a fresh call number, which it returns. An
  // execute sent before any handshake is preceded by one, whose reply is
  // taken here; `sendRaw` sends what it is given.
  std::int64_t send(nv::runner::RunnerRequest request);
  void sendRaw(const std::string& bytes);
  // The next reply, waiting up to `timeout`; nullopt on end of file,
  // a violation or the timeout.
  std::optional<nv::runner::RunnerReply> receive(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // The reply to `call`, keeping others for `receive`.
  std::optional<nv::runner::RunnerReply> replyTo(std::int64_t call,
                                                 std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Whether the runner closed the connection within `timeout` without sending anything more.
  bool closedWithoutReply(std::chrono::milliseconds timeout);

  std::optional<nv::runner::RunnerReply> handshake(const std::string& nonce);
  std::optional<nv::runner::RunnerReply> execute(const std::string& id, const std::string& script,
                                                 const std::string& input);
  std::optional<nv::runner::RunnerReply> executeMarkdownCheckWasm(const std::string& id, const std::string& module,
                                                                  const std::string& input);

  void closeSocket();
  // The runner's exit status (a signal as 128 + its number) once it ended
  // within `timeout`.
  std::optional<int> waitForExit(std::chrono::milliseconds timeout);

 private:
  RunnerTestClient() = default;

  pid_t pid_ = -1;
  int pidfd_ = -1;
  int socket_ = -1;
  bool reaped_ = false;
  bool handshaken_ = false;
  std::int64_t nextCall_ = 1;
  nv::runner::RunnerFrameReader reader_;
  std::deque<nv::runner::RunnerReply> held_;
};

}  // namespace nv::testing
