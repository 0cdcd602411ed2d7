// SPDX-License-Identifier: GPL-3.0-or-later
// The invocation's thread: starting the runner over a socket pair, the poll
// loop that carries frames both ways, cancels and ticks, and the reaping of
// the runner once the run is over.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <ctime>
#include <system_error>
#include <thread>

#include "App/plugincontrol/PluginInvocation.h"
#include "Editor/plugins/PluginErrorCodes.h"
#include "PluginRunner/wire/RunnerMessage.h"

#ifndef P_PIDFD
// The id type with which waitid() waits on a pidfd instead of a pid. As a macro it is a plain int,
// which C++ does not convert to an enum by itself, hence the casts to idtype_t below.
#define P_PIDFD 3
#endif

namespace nv {

using platform::posix::UniqueFd;
using runner::RunnerReply;
using runner::RunnerRequest;
using SteadyTime = std::chrono::steady_clock::time_point;

namespace {

// Starts `path` with argv[0] alone, an empty environment, 0, 1 and 2 on
// /dev/null (nothing of a plugin reaches a terminal) and 3 the runner's end
// of a new socket pair.
std::optional<RunnerLink> spawnPluginRunner(const QString& path) {
  int pair[2];
  // Both ends are close-on-exec, so a program that another thread starts meanwhile does not
  // inherit them across its exec. A stray copy of the runner's end would keep the socket from
  // reaching end of file when the runner exits.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return std::nullopt;
  UniqueFd ours(pair[0]);
  // dup2 onto itself would keep close-on-exec: the child's end must not be 3 yet.
  UniqueFd theirs(pair[1]);
  // fcntl() runs before reset() closes the old descriptor, so 3 is still open when it is
  // duplicated. The copy gets the lowest free number from 4 up; if that fails, the -1 is caught by
  // the next test.
  if (theirs.get() == 3) theirs.reset(fcntl(3, F_DUPFD_CLOEXEC, 4));
  if (!theirs) return std::nullopt;
  const QByteArray program = QFile::encodeName(path);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The actions run in the order they were added. dup2 gives the child a descriptor 3 without
  // close-on-exec, and only then may everything from 4 up be closed, since the source of the copy
  // is among them.
  posix_spawn_file_actions_adddup2(&actions, theirs.get(), 3);
  posix_spawn_file_actions_addclosefrom_np(&actions, 4);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  sigset_t all;
  sigfillset(&all);
  // A blocked signal mask and ignored signals survive exec. Both are reset, so the runner does not
  // start with whatever this thread or the application had set.
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  char* const argv[] = {const_cast<char*>(program.constData()), nullptr};
  char* const envp[] = {nullptr};
  pid_t pid = 0;
  // posix_spawn() returns the error number itself instead of setting errno, so any nonzero value
  // is a failure.
  const int failed = posix_spawn(&pid, program.constData(), &actions, &attributes, argv, envp);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (failed || program.isEmpty()) return std::nullopt;

  RunnerLink link;
  link.socket = std::move(ours);
  link.pid = pid;
  // The child has not been waited for, so its pid cannot have passed to another process yet. If no
  // pidfd can be had, the link keeps a null one and reap() falls back on the pid.
  const int pidfd = int(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd >= 0) link.pidfd = std::make_shared<const UniqueFd>(pidfd);
  return link;
}

// The deadline is fixed once, so a signal that interrupts poll() does not lengthen the wait. The
// remaining time is held at zero or above because poll() takes a negative timeout as "wait
// forever". A pidfd turns readable when its process ends, which is how the callers use this.
bool waitReadable(int fd, std::chrono::milliseconds limit) {
  const SteadyTime deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd entry{fd, POLLIN, 0};
    const int ready = poll(&entry, 1, int(std::max<std::int64_t>(0, left.count())));
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

// Each run gets its own copy of the environment, so the factory may go away while runs are still
// in progress.
class RunnerInvocationFactory final : public PluginInvocationFactory {
 public:
  explicit RunnerInvocationFactory(PluginRunnerEnvironment environment) : environment_(std::move(environment)) {}
  std::shared_ptr<PluginRun> makeRun(const QUuid& runId, const PluginPackage::Payload& payload,
                                     const QByteArray& input) override {
    return std::make_shared<PluginInvocation>(runId, payload, input, environment_);
  }

 private:
  const PluginRunnerEnvironment environment_;
};

}  // namespace

std::shared_ptr<PluginInvocationFactory> runnerInvocations(PluginRunnerEnvironment environment) {
  return std::make_shared<RunnerInvocationFactory>(std::move(environment));
}

// The completion is stored before the thread exists, so serve() can end the run at any point and
// find it. It normally runs on that thread; if no thread can be created, it runs on the caller's,
// before start() returns.
void PluginInvocation::start(std::function<void(PluginRunOutcome)> completion) {
  setCompletion(std::move(completion));
  try {
    // The thread keeps the invocation until the runner is reaped.
    std::thread([self = shared_from_this()] { self->serve(); }).detach();
  } catch (const std::system_error&) {
    finish(QString(plugincode::runnerUnavailable));
  }
}

// Only the eventfd is touched, no other state of the run, which is why any thread may call this.
// The counter adds up, so several cancels before the next read arrive as one.
void PluginInvocation::cancel() {
  const std::uint64_t one = 1;
  // Never fails while the counter is far from its maximum.
  [[maybe_unused]] const ssize_t written = write(wake_.get(), &one, sizeof one);
}

// Each failure here ends in finish(), so serve() then skips its loop and goes straight to reap().
void PluginInvocation::connect() {
  if (!prepare()) return;
  std::optional<RunnerLink> link = spawnPluginRunner(environment_.spawnPath);
  if (!link) {
    finish(QString(plugincode::runnerUnavailable));
    return;
  }
  open(std::move(*link));
}

bool PluginInvocation::connectionOpen() const { return connection_ && connection_->socket.valid(); }

pid_t PluginInvocation::peerPid() const { return connectionOpen() ? connection_->pid : 0; }

// Only the socket goes; connection_ and the pid in it stay until finish(). Unsent bytes are
// dropped because no later connection could take them.
void PluginInvocation::closeOurEnd() {
  if (connection_) connection_->socket.reset();
  outbox_.clear();
}

// Call numbers count up from 0, so an ordinary run sends handshake 0, execute 1 and, if stopped,
// cancel 2. The method is noted in pending_ before anything is sent, so dispatch() can match the
// reply. Frames are appended to outbox_, so a cancel waits behind an execute that is only partly
// sent and never cuts into it.
void PluginInvocation::send(RunnerRequest request, int method) {
  request.call = nextCall_++;
  const std::string message = runner::encodeRunnerRequest(request);
  if (message.size() > runner::maxRunnerFrameBytes) {
    // Only a script or module far over the runner's own limits gets here.
    finish(QString(plugincode::sourceLimit));
    return;
  }
  pending_.emplace(request.call, method);
  outbox_ += runner::runnerFrame(message);
  flush();
}

// Sends as much as the socket takes without blocking. If 60 of 100 bytes go out before EAGAIN,
// those 60 are erased and the other 40 wait until serve() finds the socket writable. MSG_NOSIGNAL
// turns a closed peer into an error here instead of a SIGPIPE that could end the application.
void PluginInvocation::flush() {
  std::size_t sentTotal = 0;
  while (sentTotal < outbox_.size() && connectionOpen()) {
    const ssize_t sent = ::send(connection_->socket.get(), outbox_.data() + sentTotal, outbox_.size() - sentTotal,
                                MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      sentTotal += std::size_t(sent);
    } else if (sent < 0 && errno == EINTR) {
      continue;
    } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      break;
    } else {
      // A message that cannot go out loses the connection.
      connectionLost();
      return;
    }
  }
  outbox_.erase(0, sentTotal);
}

// False means the frame breaks the protocol: it does not decode, names a call that is not waiting,
// or has the wrong kind for its method. readFromRunner() then gives up the connection.
bool PluginInvocation::dispatch(const std::string& frame) {
  const std::optional<RunnerReply> reply = runner::decodeRunnerReply(frame);
  if (!reply) return false;
  const auto call = pending_.find(reply->call);
  if (call == pending_.end()) return false;
  const auto method = RunnerRequest::Method(call->second);
  // A handshake call takes only a handshake reply and a cancel only "done". An execute takes
  // output, an error or "done", but no handshake, so the identity check cannot run a second time.
  const bool fits = method == RunnerRequest::Method::handshake ? reply->kind == RunnerReply::Kind::handshake
                    : method == RunnerRequest::Method::cancel  ? reply->kind == RunnerReply::Kind::done
                                                               : reply->kind != RunnerReply::Kind::handshake;
  if (!fits) return false;
  // Erased before the handlers run, so each call is answered once: a second reply with the same
  // number finds no entry and counts as a violation.
  pending_.erase(call);
  switch (reply->kind) {
    case RunnerReply::Kind::handshake:
      handshakeDidReply(QString::fromStdString(reply->nonce), reply->pid);
      break;
    case RunnerReply::Kind::output:
      executeDidReply(QByteArray::fromStdString(reply->output), std::nullopt);
      break;
    case RunnerReply::Kind::error:
      executeDidReply(std::nullopt, QString::fromStdString(reply->error), QString::fromStdString(reply->thrown));
      break;
    case RunnerReply::Kind::done:
      if (method == RunnerRequest::Method::cancel)
        cancelDidReply();
      else
        executeDidReply(std::nullopt, std::nullopt);
      break;
  }
  return true;
}

// Reads until the socket has no more. A frame may be spread over several reads; reader_ keeps the
// incomplete part between calls. Whole frames are handled before the next recv(), so a reply sent
// just before the runner closed its end is seen ahead of the end of file. Both loops test the
// phase and the socket again because handling a frame can end the run or close our end.
void PluginInvocation::readFromRunner() {
  char buffer[65536];
  while (connectionOpen() && phase_ != Phase::finished) {
    const ssize_t got = recv(connection_->socket.get(), buffer, sizeof buffer, MSG_DONTWAIT);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (got <= 0) {
      connectionLost();
      return;
    }
    reader_.append(std::string_view(buffer, std::size_t(got)));
    std::string frame;
    while (phase_ != Phase::finished && connectionOpen()) {
      const runner::RunnerFrameReader::Status status = reader_.next(frame);
      if (status == runner::RunnerFrameReader::Status::needMore) break;
      if (status == runner::RunnerFrameReader::Status::violation || !dispatch(frame)) {
        connectionLost();
        return;
      }
    }
  }
}

void PluginInvocation::serve() {
  pthread_setname_np(pthread_self(), threadName());
  std::uint64_t count = 0;
  // A cancel that came before the thread ran is taken here, in the idle phase, so prepare() ends
  // the run without starting a process. With no cancel the read fails at once and nothing happens.
  if (read(wake_.get(), &count, sizeof count) == sizeof count) cancelRequested();
  connect();
  // Ticks fall due every period from the start, never in a burst.
  const SteadyTime firstTick = std::chrono::steady_clock::now();
  SteadyTime nextTick = firstTick;
  // A pidfd stays readable once its process has ended. After the exit has been seen it is left out
  // of the poll set; otherwise each ppoll() would return immediately and the loop would spin.
  bool runnerExited = false;
  while (phase_ != Phase::finished) {
    pollfd entries[3];
    nfds_t used = 0;
    const int wakeAt = int(used);
    entries[used++] = pollfd{wake_.get(), POLLIN, 0};
    int socketAt = -1;
    if (connectionOpen()) {
      socketAt = int(used);
      // Writability is asked for only while bytes are waiting. An idle socket is nearly always
      // writable and would wake the loop without pause.
      entries[used++] = pollfd{connection_->socket.get(), short(POLLIN | (outbox_.empty() ? 0 : POLLOUT)), 0};
    }
    int pidfdAt = -1;
    if (!runnerExited && runnerPidfd_ && runnerPidfd_->valid()) {
      pidfdAt = int(used);
      entries[used++] = pollfd{runnerPidfd_->get(), POLLIN, 0};
    }
    // A tick already overdue gives a negative difference, which ppoll() would reject as a timeout,
    // so it becomes zero: look and return at once.
    const auto wait =
        std::max(std::chrono::steady_clock::duration::zero(), nextTick - std::chrono::steady_clock::now());
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
    // ppoll() takes nanoseconds, so a wait of 7.5 ms becomes 0 s and 7500000 ns instead of being
    // rounded to whole milliseconds.
    const timespec timeout{time_t(nanoseconds / 1000000000), long(nanoseconds % 1000000000)};
    // An interrupted ppoll() goes on through the pass: the revents are still the zeros set above,
    // and the socket calls do not block.
    if (ppoll(entries, used, &timeout, nullptr) < 0 && errno != EINTR) {
      finish(terminalError_ ? *terminalError_ : QString(plugincode::workerCrashed));
      break;
    }

    // Whatever the runner sent comes first.
    if (socketAt >= 0 && connectionOpen()) {
      if (!outbox_.empty()) flush();
      readFromRunner();
    }
    if (phase_ == Phase::finished) break;
    // Handled after the socket, so a reply that had already arrived ends the run with its own
    // outcome and the cancel comes too late.
    if (entries[wakeAt].revents & POLLIN) {
      if (read(wake_.get(), &count, sizeof count) == sizeof count) cancelRequested();
      if (phase_ == Phase::finished) break;
    }
    const bool exitedNow = pidfdAt >= 0 && (entries[pidfdAt].revents & POLLIN);
    runnerExited = runnerExited || exitedNow;
    const SteadyTime now = std::chrono::steady_clock::now();
    if (now >= nextTick) {
      watchdogTick();
      // Finds the next multiple of the period after now. With 10 ms ticks and 37 ms gone, 37 / 10
      // is 3, plus 1 is 4, so the next tick is due at 40 ms; those missed in between are not made
      // up.
      nextTick = firstTick + tickPeriod * ((now - firstTick) / tickPeriod + 1);
    } else if (exitedNow) {
      // A runner that left is found gone at once.
      watchdogTick();
    }
  }
  // The outcome has been reported by now, so waiting for the runner delays only this thread and
  // not the caller.
  reap();
}

bool PluginInvocation::runnerRefusedUnconfined() const {
  // The connection closes as the runner exits, a moment before it can be waited for.
  constexpr std::chrono::milliseconds exitGrace{500};
  // Without a pidfd the exit status cannot be looked at here, and the answer is false.
  if (!runnerPidfd_ || !runnerPidfd_->valid() || !waitReadable(runnerPidfd_->get(), exitGrace)) return false;
  siginfo_t info{};
  // WNOWAIT reads the status but leaves the child waitable, so reap() can still collect it. `info`
  // starts as zeros, so a child that has not ended does not match the test below.
  while (waitid(idtype_t(P_PIDFD), id_t(runnerPidfd_->get()), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    if (errno != EINTR) return false;
  }
  // si_status holds a signal number when a signal ended the process, so 3 counts only together
  // with CLD_EXITED.
  return info.si_code == CLD_EXITED && info.si_status == 3;
}

void PluginInvocation::reap() {
  // Taken out of the members, so another call would find neither a pidfd nor a pid and could not
  // wait for or signal a process that is already gone.
  const PluginProcessIdentity::Pidfd pidfd = std::exchange(runnerPidfd_, nullptr);
  const pid_t pid = std::exchange(runnerPid_, 0);
  if (!pidfd || !pidfd->valid()) {
    // No pidfd: our own unreaped child, so the pid cannot name another process yet.
    if (pid <= 0) return;
    const SteadyTime deadline = std::chrono::steady_clock::now() + reapGrace;
    // waitpid() with WNOHANG returns 0 while the child still runs. Its pid, once collected, or -1
    // on an error both end the loop.
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() >= deadline) {
        kill(pid, SIGKILL);
        // After SIGKILL the wait may block, since the child can neither catch nor ignore that
        // signal. It is repeated only when a signal interrupts it.
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return;
      }
      std::this_thread::sleep_for(tickPeriod);
    }
    return;
  }
  // The pidfd refers to this one process, so the kill cannot reach another that was given the same
  // pid.
  if (!waitReadable(pidfd->get(), reapGrace)) syscall(SYS_pidfd_send_signal, pidfd->get(), SIGKILL, nullptr, 0);
  siginfo_t info{};
  // Without WNOWAIT this collects the child, so no zombie is left behind, and without WNOHANG it
  // waits for a runner that was killed just above.
  while (waitid(idtype_t(P_PIDFD), id_t(pidfd->get()), &info, WEXITED) != 0 && errno == EINTR) {
  }
}

}  // namespace nv
