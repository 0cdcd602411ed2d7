// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One plugin run as the application sees it: a fresh runner process started
// over a socket pair, a handshake that proves which process answers, one
// execute request, the checks on the reply, cancellation, the watchdog's
// limits, and a single, final outcome.
//
// Each invocation has one thread of its own (its queue), running a poll
// loop over our end of the socket, the runner's pidfd, an eventfd through
// which cancel() arrives and the watchdog's 10 ms ticks; nothing else
// touches its state. Every whole frame already received is handled before
// end of file, the runner's exit or a tick is acted on, so a reply followed
// by an exit stays a reply. Once finished, the thread closes our end,
// reports the outcome, waits up to reapGrace for the runner to leave, kills
// it through its pidfd if it has not, and reaps it.
//
// The steps named after the run's events (open, handshakeDidReply,
// executeDidReply, ...) belong to that thread; tests drive them directly on
// their own thread instead, with no loop running.
#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <QUuid>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "App/plugincontrol/PluginInvocationFactory.h"
#include "App/plugincontrol/PluginProcessIdentity.h"
#include "App/plugincontrol/PluginRunnerEnvironment.h"
#include "Platform/posix/UniqueFd.h"
#include "PluginRunner/wire/RunnerFrameReader.h"

namespace nv {

namespace runner {
struct RunnerRequest;
struct RunnerReply;
}  // namespace runner

// The runner at the other end of a run: our end of the socket pair, the
// pid we started and its pidfd.
struct RunnerLink {
  platform::posix::UniqueFd socket;
  pid_t pid = 0;
  PluginProcessIdentity::Pidfd pidfd;
};

class PluginInvocation final : public PluginRun, public std::enable_shared_from_this<PluginInvocation> {
 public:
  enum class Phase { idle, starting, running, stopping, finished };

  static constexpr std::chrono::milliseconds tickPeriod{10};
  // Seconds of uptime since the start (no handshake yet) or the handshake.
  static constexpr double startupLimit = 2.0;
  static constexpr double runLimit = 3.0;
  // Seconds a cancelled run's runner has to answer the cancel itself; then it
  // is killed and the run ends "cancelled" (a regular expression or a native
  // loop never polls the cancel token).
  static constexpr double cancelGrace = 0.05;
  // Resident bytes; more is over the limit.
  static constexpr quint64 memoryLimit = 134217728;
  static constexpr qsizetype outputLimit = 1048576;
  static constexpr std::chrono::milliseconds reapGrace{1000};
  // UTF-16 units of a thrown text kept; the runner sends at most about 1 KiB.
  static constexpr qsizetype thrownLimit = 2048;

  // The 13 codes a runner may end a run with; any other becomes "worker-crashed".
  static const std::array<QLatin1StringView, 13>& allowedWorkerCodes();
  static bool isAllowedWorkerCode(const QString& code);
  // The name of every invocation thread: the queue's label cut to 15 bytes.
  static const char* threadName();

  PluginInvocation(const QUuid& id, PluginPackage::Payload payload, QByteArray input,
                   PluginRunnerEnvironment environment);
  ~PluginInvocation() override;
  PluginInvocation(const PluginInvocation&) = delete;
  PluginInvocation& operator=(const PluginInvocation&) = delete;

  // Starts the thread, which connects and serves until the run is over.
  void start(std::function<void(PluginRunOutcome)> completion) override;
  // From any thread: the run ends with "cancelled" unless it already ended.
  void cancel() override;

  // The steps of a run, on the invocation's thread.
  void setCompletion(std::function<void(PluginRunOutcome)> completion);
  // Checks the identifier and builds the requirement; false after finishing.
  bool prepare();
  // Takes the started runner, starts the watchdog and sends the handshake.
  void open(RunnerLink link);
  void handshakeDidReply(const QString& nonce, pid_t pid);
  // `thrown`: what the script threw, kept with a "js-exception" code only.
  void executeDidReply(const std::optional<QByteArray>& data, const std::optional<QString>& error,
                       const QString& thrown = {});
  QString thrown() const override { return thrown_; }
  void cancelRequested();
  void stop(const QString& code);
  void cancelDidReply();
  void connectionLost();
  // Whether the runner ended, or ends within a moment, with the status it
  // exits with when it cannot be confined (3); it is left for `reap`.
  bool runnerRefusedUnconfined() const;
  void finish(const PluginRunOutcome& outcome);
  void watchdogTick();
  // Reads what the socket holds and handles every whole frame in it; end of
  // file, a socket error or a violation closes our end and loses the connection.
  void readFromRunner();

  Phase phase() const { return phase_; }
  const std::optional<QString>& terminalError() const { return terminalError_; }
  bool signalled() const { return signalled_; }
  const QString& nonce() const { return nonce_; }
  QString idString() const;

 private:
  void connect();
  void serve();
  void reap();
  bool connectionOpen() const;
  pid_t peerPid() const;
  void send(runner::RunnerRequest request, int method);
  void flush();
  void closeOurEnd();
  bool dispatch(const std::string& frame);
  void sendExecute();
  double now() const;

  const QUuid id_;
  const PluginPackage::Payload payload_;
  const QByteArray input_;
  const PluginRunnerEnvironment environment_;

  Phase phase_ = Phase::idle;
  std::optional<PluginProcessIdentity> identity_;
  bool cancellationRequested_ = false;
  std::optional<double> cancelSentAt_;  // uptime of the cancel sent to a running runner
  std::optional<QString> terminalError_;
  QString thrown_;  // written before the outcome is reported, read after it
  std::function<void(PluginRunOutcome)> continuation_;
  // The connection: present from open to finish, its socket closed once lost.
  std::optional<RunnerLink> connection_;
  bool timerRunning_ = false;
  double startedAt_ = 0;
  QString nonce_;
  QString workerPath_;
  QString workerRequirement_;
  bool signalled_ = false;

  // The runner kept for reaping after finish.
  PluginProcessIdentity::Pidfd runnerPidfd_;
  pid_t runnerPid_ = 0;
  platform::posix::UniqueFd wake_;
  runner::RunnerFrameReader reader_;
  std::string outbox_;
  std::int64_t nextCall_ = 0;
  // Method of each call awaiting its reply, by call number.
  std::map<std::int64_t, int> pending_;
};

// Makes a PluginInvocation for each run, in `environment`.
std::shared_ptr<PluginInvocationFactory> runnerInvocations(PluginRunnerEnvironment environment);

}  // namespace nv
