// SPDX-License-Identifier: GPL-3.0-or-later
// The worker's admission, its run on the compute thread and cancellation.
#include "PluginRunner/Worker.h"

#include <exception>

#include "PluginRunner/RunnerErrorCodes.h"
#include "PluginRunner/jshost/JSHost.h"

namespace nv::runner {

// Admits a run, executes it through the host functions and delivers its result, with `active_` as
// the single slot that marks the worker busy. `start` fills the slot and queues a Job;
// `runExecution` works it off on the compute thread and empties the slot before replying.
// Meanwhile `cancel` and `abandon` reach the same Execution through the slot, so its token,
// replies and abandoned flag change under `lock_`. Replies are moved out under the lock and called
// after it is released.
struct Worker::Job {
  Payload payload;
  std::string input;
  std::shared_ptr<Execution> execution;
};

namespace {

Worker::Outcome workerFailure(std::string_view code) { return {std::nullopt, std::string(code)}; }

}  // namespace

Worker::Worker(HostFunctions hosts) : hosts_(std::move(hosts)), computation_(std::string(computationLabel)) {}

// `computation_` is the last member and so is destroyed first, while the lock, the slot and the
// host functions its tasks use still exist.
Worker::~Worker() = default;

void Worker::start(const RunnerUuid& owner, const std::string& id, Payload payload, std::string input,
                   ExecuteReply reply) {
  // Holds `reply` by reference, so it must not be used once the reply has moved into the
  // Execution.
  const auto reject = [&](std::string_view code) { reply(std::nullopt, std::string(code), {}); };
  if (!RunnerUuid::parse(id)) return reject(code::invalidRequest);
  const std::size_t payloadLimit = payload.kind == Payload::Kind::javascript ? maxScriptBytes : maxModuleBytes;
  if (payload.bytes.size() > payloadLimit) return reject(code::sourceLimit);
  if (input.size() > maxInputBytes) return reject(code::inputLimit);

  auto job = std::make_shared<Job>();
  {
    std::unique_lock guard(lock_);
    if (active_) {
      // Unlocked before replying: a reply that called back into the worker would otherwise
      // deadlock on this non-recursive mutex.
      guard.unlock();
      return reject(code::busy);
    }
    JSHostCancelToken* token = hosts_.cancelTokenCreate();
    if (!token) {
      guard.unlock();
      return reject(code::memoryLimit);
    }
    active_ = std::make_shared<Execution>(Execution{id, owner, token, {}, std::move(reply), {}, false});
    if (runDeadlineGuard_ > Clock::duration::zero()) active_->hardDeadline = Clock::now() + runDeadlineGuard_;
    job->execution = active_;
  }
  job->payload = std::move(payload);
  job->input = std::move(input);
  // The shared Job keeps payload and input alive after `start` has returned.
  computation_.async([this, job] { runExecution(*job); });
}

void Worker::runExecution(Job& job) {
  Outcome outcome;
  try {
    outcome = job.payload.kind == Payload::Kind::javascript
                  ? runJavaScript(job.payload.bytes, job.input, job.execution->cancellation)
                  : runMarkdownCheckWasm(job.payload.bytes, job.input, job.execution->cancellation);
  } catch (const std::exception&) {
    // A standard exception, such as a failed allocation while copying output, still has to reach
    // the cleanup below, or the slot would stay taken and the caller unanswered.
    outcome = workerFailure(code::workerCrashed);
  }
  std::vector<CancelReply> waiting;
  ExecuteReply reply;
  {
    std::lock_guard guard(lock_);
    // Freed and cleared under the lock, so that `cancel` and `abandon` cannot signal a token that
    // is gone. This happens for an abandoned run too.
    hosts_.cancelTokenFree(job.execution->cancellation);
    job.execution->cancellation = nullptr;
    // An abandoned run was answered already and keeps the worker busy.
    if (job.execution->abandoned) return;
    waiting = std::move(job.execution->cancellationReplies);
    reply = std::move(job.execution->reply);
    // Emptied before the reply goes out, so a client that sends its next execute on seeing the
    // result does not find the worker busy with the old one.
    active_.reset();
  }
  reply(std::move(outcome.output), std::move(outcome.error), std::move(outcome.thrown));
  for (CancelReply& each : waiting) each();
}

void Worker::setRunDeadlineGuard(Clock::duration afterStart) {
  std::lock_guard guard(lock_);
  runDeadlineGuard_ = afterStart;
}

std::optional<Worker::Clock::time_point> Worker::runDeadline() {
  std::lock_guard guard(lock_);
  if (!active_ || active_->abandoned) return std::nullopt;
  return active_->hardDeadline;
}

bool Worker::abandonActiveRun(std::string_view code) { return abandon(code, std::nullopt); }

bool Worker::abandonOverdueRun(Clock::time_point now) { return abandon(code::timeout, now); }

bool Worker::abandon(std::string_view code, std::optional<Clock::time_point> overdueAt) {
  std::vector<CancelReply> waiting;
  ExecuteReply reply;
  {
    std::lock_guard guard(lock_);
    if (!active_ || active_->abandoned) return false;
    // A deadline equal to `overdueAt` counts as overdue; a run without a deadline does not match
    // here.
    if (overdueAt && !(active_->hardDeadline && *active_->hardDeadline <= *overdueAt)) return false;
    // The lock settles the race with a run that is just finishing: either `runExecution` emptied
    // the slot first and this call returned false, or it finds this flag and drops its result.
    active_->abandoned = true;
    // A host that polls again stops at its next poll.
    if (active_->cancellation) hosts_.cancelTokenSet(active_->cancellation);
    waiting = std::move(active_->cancellationReplies);
    reply = std::move(active_->reply);
  }
  reply(std::nullopt, std::string(code), {});
  for (CancelReply& each : waiting) each();
  return true;
}

Worker::Outcome Worker::runJavaScript(const std::string& script, const std::string& input,
                                      const JSHostCancelToken* token) {
  // std::string keeps its bytes NUL-terminated and its data valid when empty.
  JSHostResult result{};
  hosts_.jsHostRun(&result, script.c_str(), script.size(), input.data(), input.size(), token);
  Outcome outcome;
  // Residual bytes outrank the status, so even a run reporting 0 fails here.
  if (result.residualBytes != 0) {
    outcome = workerFailure(code::workerCrashed);
  } else if (const auto failure = jsHostErrorCode(static_cast<std::uint32_t>(result.status))) {
    outcome = workerFailure(*failure);
    if (result.thrown) outcome.thrown.assign(result.thrown, result.thrownLength);
  } else if (!result.output && result.length != 0) {
    outcome = workerFailure(code::workerCrashed);
  } else {
    // A null output of length 0 is a valid empty result; the "" avoids building a string from a
    // null pointer.
    outcome.output = std::string(result.output ? result.output : "", result.length);
  }
  // Freed only now, since `thrown` and `output` are copied out of the result above.
  hosts_.jsHostResultFree(&result);
  return outcome;
}

void Worker::cancel(const RunnerUuid& owner, const std::optional<std::string>& id, std::optional<CancelReply> reply) {
  {
    std::lock_guard guard(lock_);
    // The abandoned test also keeps a null token out: once an abandoned run returns, its token is
    // freed but the slot stays filled.
    if (active_ && !active_->abandoned && active_->owner == owner && (!id || *id == active_->id)) {
      hosts_.cancelTokenSet(active_->cancellation);
      // Setting the token only asks the run to stop; this reply waits until `runExecution` or
      // `abandon` has answered the execute.
      if (reply) active_->cancellationReplies.push_back(std::move(*reply));
      return;
    }
  }
  if (reply) (*reply)();
}

bool Worker::isIdle() {
  std::lock_guard guard(lock_);
  return !active_;
}

std::optional<std::string_view> Worker::jsHostErrorCode(std::uint32_t status) {
  switch (status) {
    case 0:
      return std::nullopt;
    case 1:
      return code::inputLimit;
    case 2:
      return code::sourceLimit;
    case 3:
      return code::invalidInput;
    case 4:
      return code::jsException;
    case 5:
      return code::invalidResult;
    case 6:
      return code::outputLimit;
    case 7:
      return code::memoryLimit;
    case 8:
      return code::timeout;
    case 9:
      return code::cancelled;
    // An unlisted status counts as a crash, never as success.
    default:
      return code::workerCrashed;
  }
}

}  // namespace nv::runner
