// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/plugincontrol/PluginInvocation.h"

#include <sys/eventfd.h>

#include "App/plugincontrol/RunnerCodeRequirement.h"
#include "Editor/plugins/PluginErrorCodes.h"
#include "Platform/async/Clock.h"
#include "PluginRunner/wire/RunnerMessage.h"

namespace nv {

using runner::RunnerRequest;

// The table has static storage, so the returned reference stays valid. executeDidReply() passes a
// runner's error code through isAllowedWorkerCode(); runnerUnavailable and runnerConfinement are
// not listed, so a runner that sends either ends its run as workerCrashed.
const std::array<QLatin1StringView, 13>& PluginInvocation::allowedWorkerCodes() {
  static constexpr std::array<QLatin1StringView, 13> allowed = {
      plugincode::busy,         plugincode::invalidRequest, plugincode::sourceLimit, plugincode::inputLimit,
      plugincode::invalidInput, plugincode::jsException,    plugincode::invalidWasm, plugincode::invalidResult,
      plugincode::outputLimit,  plugincode::memoryLimit,    plugincode::timeout,     plugincode::cancelled,
      plugincode::workerCrashed};
  return allowed;
}

bool PluginInvocation::isAllowedWorkerCode(const QString& code) {
  for (const QLatin1StringView known : allowedWorkerCodes())
    if (code == known) return true;
  return false;
}

// "app.norvel.plugins.invocation" cut to the 15 bytes a thread's name holds.
const char* PluginInvocation::threadName() { return "app.norvel.plug"; }

// The eventfd exists before any thread does, so a cancel() that comes early is kept in its counter
// until serve() reads it. EFD_NONBLOCK lets that read return at once when no cancel has come.
PluginInvocation::PluginInvocation(const QUuid& id, PluginPackage::Payload payload, QByteArray input,
                                   PluginRunnerEnvironment environment)
    : id_(id),
      payload_(std::move(payload)),
      input_(std::move(input)),
      environment_(std::move(environment)),
      wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

PluginInvocation::~PluginInvocation() = default;

QString PluginInvocation::idString() const { return id_.toString(QUuid::WithoutBraces).toUpper(); }

double PluginInvocation::now() const { return environment_.clock->now(); }

void PluginInvocation::setCompletion(std::function<void(PluginRunOutcome)> completion) {
  continuation_ = std::move(completion);
}

// A false result means finish() has already reported the outcome, so connect() can simply return.
// A cancel that came in the idle phase is caught here, before a process is started.
bool PluginInvocation::prepare() {
  if (cancellationRequested_) {
    finish(QString(plugincode::cancelled));
    return false;
  }
  if (environment_.identifier.isEmpty()) {
    finish(QString(plugincode::runnerUnavailable));
    return false;
  }
  // An identifier "a.b" asks for the requirement of "a.b.pluginrunner". Without a requirement
  // there is nothing to check the process against later, so the run ends here.
  const std::optional<QString> requirement =
      runnerCodeRequirement(environment_.identifier + QStringLiteral(".pluginrunner"), environment_.team);
  if (!requirement || environment_.runnerPath.isEmpty()) {
    finish(QString(plugincode::runnerUnavailable));
    return false;
  }
  workerRequirement_ = *requirement;
  workerPath_ = environment_.runnerPath;
  return true;
}

void PluginInvocation::open(RunnerLink link) {
  // Copied out before the link is moved: finish() drops connection_, but reap() still needs the
  // pid and pidfd after that.
  runnerPidfd_ = link.pidfd;
  runnerPid_ = link.pid;
  connection_ = std::move(link);
  phase_ = Phase::starting;
  startedAt_ = now();
  timerRunning_ = true;
  nonce_ = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
  RunnerRequest handshake;
  handshake.method = RunnerRequest::Method::handshake;
  handshake.nonce = nonce_.toStdString();
  send(std::move(handshake), int(RunnerRequest::Method::handshake));
}

void PluginInvocation::handshakeDidReply(const QString& nonce, pid_t pid) {
  if (phase_ != Phase::starting || !connection_) return;
  // The pid must be the one we started: SO_PEERCRED on a socket pair names ourselves.
  if (nonce != nonce_ || pid != connection_->pid) {
    finish(QString(plugincode::runnerUnavailable));
    return;
  }
  // Nothing of the plugin has been sent so far. The script or module and the input go out only
  // once make() has returned an identity for the process that answered.
  std::optional<PluginProcessIdentity> identity =
      PluginProcessIdentity::make(pid, workerPath_, workerRequirement_, connection_->pidfd, *environment_.inspector);
  if (!identity) {
    finish(QString(plugincode::runnerUnavailable));
    return;
  }
  if (cancellationRequested_) {
    finish(QString(plugincode::cancelled));
    return;
  }
  identity_ = std::move(identity);
  phase_ = Phase::running;
  // The clock starts anew, so time spent on startup does not count against runLimit.
  startedAt_ = now();
  if (!connectionOpen()) {
    // Lost before the execute could go out.
    connectionLost();
    return;
  }
  sendExecute();
}

// The id sent here is the same text stop() puts in its cancel request. The payload's kind picks
// both the method and the field that carries the code, module or script.
void PluginInvocation::sendExecute() {
  RunnerRequest execute;
  execute.id = idString().toStdString();
  execute.input = input_.toStdString();
  if (payload_.kind() == PluginPackage::Payload::Kind::markdownCheckWasm) {
    execute.method = RunnerRequest::Method::executeMarkdownCheckWasm;
    execute.module = payload_.module().toStdString();
  } else {
    execute.method = RunnerRequest::Method::execute;
    execute.script = payload_.source().toStdString();
  }
  // Read before the move: the order in which a call's arguments are evaluated is unspecified, and
  // `execute` should not be read after being moved from.
  const int method = int(execute.method);
  send(std::move(execute), method);
}

void PluginInvocation::executeDidReply(const std::optional<QByteArray>& data, const std::optional<QString>& error,
                                       const QString& thrown) {
  // The stopping phase is accepted too, because a reply may cross the cancel on its way. The
  // reason for stopping then wins: output that arrives after a cancel is dropped and the run ends
  // with terminalError_.
  if (phase_ != Phase::running && phase_ != Phase::stopping) return;
  if (terminalError_) {
    finish(*terminalError_);
    return;
  }
  if (error) {
    // Bytes that come with a code are dropped.
    if (*error == plugincode::jsException) thrown_ = thrown.left(thrownLimit);
    finish(isAllowedWorkerCode(*error) ? *error : QString(plugincode::workerCrashed));
    return;
  }
  if (data) {
    // Exactly 1048576 bytes still pass; one more ends the run with outputLimit.
    if (data->size() > outputLimit)
      finish(QString(plugincode::outputLimit));
    else
      finish(*data);
    return;
  }
  // Reached when dispatch() hands on a bare "done" for an execute request, which carries neither
  // output nor a code.
  finish(QString(plugincode::invalidResult));
}

// What a cancel does depends on the phase. While starting, no execute has been sent, so the run
// ends at once. While running, the runner is asked to stop and the outcome comes later. While
// idle, only the flag is set, and prepare() acts on it.
void PluginInvocation::cancelRequested() {
  cancellationRequested_ = true;
  switch (phase_) {
    case Phase::starting:
      finish(QString(plugincode::cancelled));
      break;
    case Phase::running:
      stop(QString(plugincode::cancelled));
      // Set only for a cancel of a running plugin; the stop() that follows a lost connection
      // leaves it empty, so the two kinds of stopping can be told apart.
      cancelSentAt_ = now();
      break;
    case Phase::idle:
    case Phase::stopping:
    case Phase::finished:
      break;
  }
}

// The first code given is kept, whatever follows. The phase changes before the send because a
// failing send calls connectionLost(), which would call stop() again if it still found the run in
// the running phase.
void PluginInvocation::stop(const QString& code) {
  if (!terminalError_) terminalError_ = code;
  phase_ = Phase::stopping;
  if (!connectionOpen()) return;
  RunnerRequest cancel;
  cancel.method = RunnerRequest::Method::cancel;
  cancel.id = idString().toStdString();
  send(std::move(cancel), int(RunnerRequest::Method::cancel));
}

void PluginInvocation::cancelDidReply() {
  if (phase_ != Phase::stopping) return;
  finish(terminalError_ ? *terminalError_ : QString(plugincode::cancelled));
}

// The socket is closed first, so the stop() below sends no cancel: it records workerCrashed and
// moves to stopping without reporting an outcome yet. In the starting phase the runner's exit
// status is looked at, which can hold this thread for up to half a second.
void PluginInvocation::connectionLost() {
  closeOurEnd();
  switch (phase_) {
    case Phase::starting:
      finish(QString(runnerRefusedUnconfined() ? plugincode::runnerConfinement : plugincode::runnerUnavailable));
      break;
    case Phase::running:
      stop(QString(plugincode::workerCrashed));
      break;
    case Phase::idle:
    case Phase::stopping:
    case Phase::finished:
      break;
  }
}

// The phase is set first, so a later call returns at once and the first outcome stands. The
// completion is moved out of its member before it is called, so it runs at most once and what it
// captured is released afterwards. The runner itself may still be alive here; reap() deals with
// it.
void PluginInvocation::finish(const PluginRunOutcome& outcome) {
  if (phase_ == Phase::finished) return;
  phase_ = Phase::finished;
  identity_.reset();
  timerRunning_ = false;
  closeOurEnd();
  connection_.reset();
  if (std::function<void(PluginRunOutcome)> continuation = std::exchange(continuation_, nullptr)) continuation(outcome);
}

}  // namespace nv
