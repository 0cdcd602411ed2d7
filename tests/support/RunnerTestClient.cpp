// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/RunnerTestClient.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace nv::testing {

using nv::runner::RunnerReply;
using nv::runner::RunnerRequest;

// Runs a plugin runner as a child process and talks to it over a socket pair in framed requests
// and replies. A request gets its call number in send; replyTo then reads through receive until
// the reply with that number comes, and keeps the others in `held_`, which receive empties before
// it reads the socket. waitForExit waits for the process and reaps it, and `reaped_` then keeps
// its pid from being used again.
RunnerTestClient::RunnerTestClient(const std::string& runnerPath, std::vector<std::string> environment) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) throw std::runtime_error("no socket pair");
  socket_ = pair[0];
  // The child's end must not be 3 already: dup2 onto itself would keep close-on-exec.
  int childEnd = pair[1];
  if (childEnd == 3) {
    childEnd = fcntl(pair[1], F_DUPFD_CLOEXEC, 4);
    close(pair[1]);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // File actions run in the order they were added, so the socket must be on 3 before everything
  // from 4 up is closed. The dup2 also leaves 3 without close-on-exec, so it survives the exec.
  posix_spawn_file_actions_adddup2(&actions, childEnd, 3);
  posix_spawn_file_actions_addclosefrom_np(&actions, 4);
  char* const argv[] = {const_cast<char*>(runnerPath.c_str()), nullptr};
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const int failed = posix_spawn(&pid_, runnerPath.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held this copy open, the runner's exit would not show as end of file on
  // `socket_`.
  close(childEnd);
  if (failed) {
    close(socket_);
    throw std::runtime_error("cannot start " + runnerPath);
  }
  pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
}

// The client owns `socket` from here on and closes it. With `reaped_` set and no pid, waitForExit
// and processorSeconds answer nothing. A first execute still sends a handshake, so the other end
// has to answer that too.
std::unique_ptr<RunnerTestClient> RunnerTestClient::over(int socket) {
  std::unique_ptr<RunnerTestClient> client(new RunnerTestClient());
  client->socket_ = socket;
  client->reaped_ = true;
  return client;
}

RunnerTestClient::~RunnerTestClient() {
  closeSocket();
  if (pid_ < 0) return;
  // The runner gets 2 seconds to end by itself once the socket is closed. The kill goes only to an
  // unreaped process, whose pid cannot have passed to another.
  if (!reaped_ && !waitForExit(std::chrono::seconds(2))) {
    kill(pid_, SIGKILL);
    waitForExit(std::chrono::seconds(10));
  }
  if (pidfd_ >= 0) close(pidfd_);
}

std::int64_t RunnerTestClient::send(RunnerRequest request) {
  const bool executes = request.method == RunnerRequest::Method::execute ||
                        request.method == RunnerRequest::Method::executeMarkdownCheckWasm;
  // The runner serves nothing before a handshake; one is made and its reply taken.
  if (executes && !handshaken_) handshake("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
  // Set on sending, not on the reply, so a test that sends its own handshake gets no second one.
  if (request.method == RunnerRequest::Method::handshake) handshaken_ = true;
  // Numbered after any automatic handshake, so calls go out in rising order: handshake 1, first
  // execute 2.
  request.call = nextCall_++;
  sendRaw(nv::runner::runnerFrame(nv::runner::encodeRunnerRequest(request)));
  return request.call;
}

void RunnerTestClient::sendRaw(const std::string& bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    // One call may take only part of the bytes. MSG_NOSIGNAL makes a write to a closed peer an
    // error instead of a SIGPIPE, which would end the test program.
    const ssize_t sent = ::send(socket_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return;  // the runner went away; the reply reads show it
    }
    at += static_cast<std::size_t>(sent);
  }
}

std::optional<RunnerReply> RunnerTestClient::receive(std::chrono::milliseconds timeout) {
  if (!held_.empty()) {
    RunnerReply reply = std::move(held_.front());
    held_.pop_front();
    return reply;
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string frame;
  while (true) {
    // The reader is asked before the socket, since one recv can bring two frames and polling for
    // the second could wait out the timeout.
    switch (reader_.next(frame)) {
      case nv::runner::RunnerFrameReader::Status::frame:
        return nv::runner::decodeRunnerReply(frame);
      case nv::runner::RunnerFrameReader::Status::violation:
        return std::nullopt;
      case nv::runner::RunnerFrameReader::Status::needMore:
        break;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd polled{socket_, POLLIN, 0};
    if (poll(&polled, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[65536];
    const ssize_t got = recv(socket_, buffer, sizeof buffer, 0);
    if (got <= 0) return std::nullopt;
    reader_.append(std::string_view(buffer, static_cast<std::size_t>(got)));
  }
}

std::optional<RunnerReply> RunnerTestClient::replyTo(std::int64_t call, std::chrono::milliseconds timeout) {
  for (auto it = held_.begin(); it != held_.end(); ++it) {
    if (it->call == call) {
      RunnerReply reply = std::move(*it);
      held_.erase(it);
      return reply;
    }
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Kept out of `held_` until the loop ends, as receive would hand the same replies back again and
  // again. Order is kept: with 2 and 3 held and 4 arriving before 5, waiting for 5 leaves 2, 3, 4.
  std::deque<RunnerReply> others;
  std::optional<RunnerReply> found;
  while (!found) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    std::optional<RunnerReply> reply = receive(left);
    if (!reply) break;
    if (reply->call == call)
      found = std::move(reply);
    else
      others.push_back(std::move(*reply));
  }
  for (auto& other : others) held_.push_back(std::move(other));
  return found;
}

// Looks at the socket alone, not at replies already held or buffered. A byte that arrives is
// consumed, so this should be the last read on the connection.
bool RunnerTestClient::closedWithoutReply(std::chrono::milliseconds timeout) {
  pollfd polled{socket_, POLLIN, 0};
  if (poll(&polled, 1, static_cast<int>(timeout.count())) <= 0) return false;
  char byte;
  // A peer that closes with bytes unread resets the connection instead.
  const ssize_t got = recv(socket_, &byte, 1, 0);
  return got == 0 || (got < 0 && errno == ECONNRESET);
}

std::optional<RunnerReply> RunnerTestClient::handshake(const std::string& nonce) {
  RunnerRequest request;
  request.method = RunnerRequest::Method::handshake;
  request.nonce = nonce;
  return replyTo(send(request));
}

std::optional<RunnerReply> RunnerTestClient::execute(const std::string& id, const std::string& script,
                                                     const std::string& input) {
  RunnerRequest request;
  request.method = RunnerRequest::Method::execute;
  request.id = id;
  request.script = script;
  request.input = input;
  return replyTo(send(request));
}

std::optional<RunnerReply> RunnerTestClient::executeMarkdownCheckWasm(const std::string& id, const std::string& module,
                                                                      const std::string& input) {
  RunnerRequest request;
  request.method = RunnerRequest::Method::executeMarkdownCheckWasm;
  request.id = id;
  request.module = module;
  request.input = input;
  return replyTo(send(request));
}

void RunnerTestClient::closeSocket() {
  if (socket_ >= 0) close(socket_);
  // Makes a second call harmless, such as the destructor's after a test closed the socket: the old
  // number may belong to another descriptor by then.
  socket_ = -1;
}

std::optional<double> RunnerTestClient::processorSeconds() const {
  if (pid_ <= 0 || reaped_) return std::nullopt;
  std::ifstream file("/proc/" + std::to_string(pid_) + "/stat");
  const std::string stat{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // The command name, in parentheses, may hold spaces: the fields after it
  // start at the last ')'. utime and stime are the 14th and 15th fields.
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  // Two past the ')' is field 3, and the loop skips fields 3 to 13. At 100 ticks a second, 150
  // user and 50 system ticks give 2.0.
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  for (int n = 3; n < 14; ++n) fields >> field;
  long long user = 0, system = 0;
  if (!(fields >> user >> system)) return std::nullopt;
  return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

std::optional<int> RunnerTestClient::waitForExit(std::chrono::milliseconds timeout) {
  // The status can be had once; after the process is reaped, later calls answer nothing.
  if (reaped_) return std::nullopt;
  pollfd polled{pidfd_, POLLIN, 0};
  // A pidfd turns readable when the process ends, so the waitpid below does not block. Without a
  // pidfd, WNOHANG asks once and `timeout` plays no part.
  if (pidfd_ >= 0 && poll(&polled, 1, static_cast<int>(timeout.count())) <= 0) return std::nullopt;
  int status = 0;
  if (waitpid(pid_, &status, pidfd_ >= 0 ? 0 : WNOHANG) != pid_) return std::nullopt;
  reaped_ = true;
  // An end by SIGKILL, signal 9, gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace nv::testing
