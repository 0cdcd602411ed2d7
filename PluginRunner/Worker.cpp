// The worker's admission, its run on the compute thread and cancellation.
#include "PluginRunner/Worker.h"

#include <exception>

#include "PluginRunner/RunnerErrorCodes.h"
#include "PluginRunner/jshost/JSHost.h"

namespace nv::runner {

struct Worker::Job {
  Payload payload;
  std::string input;
  std::shared_ptr<Execution> execution;
  ExecuteReply reply;
};

namespace {

Worker::Outcome workerFailure(std::string_view code) { return {std::nullopt, std::string(code)}; }

}  // namespace

Worker::Worker(HostFunctions hosts) : hosts_(std::move(hosts)), computation_(std::string(computationLabel)) {}

Worker::~Worker() = default;

void Worker::start(const RunnerUuid& owner, const std::string& id, Payload payload, std::string input,
                   ExecuteReply reply) {
  const auto reject = [&](std::string_view code) { reply(std::nullopt, std::string(code)); };
  if (!RunnerUuid::parse(id)) return reject(code::invalidRequest);
  const std::size_t payloadLimit = payload.kind == Payload::Kind::javascript ? maxScriptBytes : maxModuleBytes;
  if (payload.bytes.size() > payloadLimit) return reject(code::sourceLimit);
  if (input.size() > maxInputBytes) return reject(code::inputLimit);

  auto job = std::make_shared<Job>();
  {
    std::unique_lock guard(lock_);
    if (active_) {
      guard.unlock();
      return reject(code::busy);
    }
    JSHostCancelToken* token = hosts_.cancelTokenCreate();
    if (!token) {
      guard.unlock();
      return reject(code::memoryLimit);
    }
    active_ = std::make_shared<Execution>(Execution{id, owner, token, {}});
    job->execution = active_;
  }
  job->payload = std::move(payload);
  job->input = std::move(input);
  job->reply = std::move(reply);
  computation_.async([this, job] { runExecution(*job); });
}

void Worker::runExecution(Job& job) {
  Outcome outcome;
  try {
    outcome = job.payload.kind == Payload::Kind::javascript
                  ? runJavaScript(job.payload.bytes, job.input, job.execution->cancellation)
                  : runMarkdownCheckWasm(job.payload.bytes, job.input);
  } catch (const std::exception&) {
    outcome = workerFailure(code::workerCrashed);
  }
  std::vector<CancelReply> waiting;
  {
    std::lock_guard guard(lock_);
    waiting = std::move(job.execution->cancellationReplies);
    hosts_.cancelTokenFree(job.execution->cancellation);
    job.execution->cancellation = nullptr;
    active_.reset();
  }
  job.reply(std::move(outcome.output), std::move(outcome.error));
  for (CancelReply& reply : waiting) reply();
}

Worker::Outcome Worker::runJavaScript(const std::string& script, const std::string& input,
                                      const JSHostCancelToken* token) {
  // std::string keeps its bytes NUL-terminated and its data valid when empty.
  JSHostResult result{};
  hosts_.jsHostRun(&result, script.c_str(), script.size(), input.data(), input.size(), token);
  Outcome outcome;
  if (result.residualBytes != 0) {
    outcome = workerFailure(code::workerCrashed);
  } else if (const auto failure = jsHostErrorCode(static_cast<std::uint32_t>(result.status))) {
    outcome = workerFailure(*failure);
  } else if (!result.output && result.length != 0) {
    outcome = workerFailure(code::workerCrashed);
  } else {
    outcome.output = std::string(result.output ? result.output : "", result.length);
  }
  hosts_.jsHostResultFree(&result);
  return outcome;
}

void Worker::cancel(const RunnerUuid& owner, const std::optional<std::string>& id, std::optional<CancelReply> reply) {
  {
    std::lock_guard guard(lock_);
    if (active_ && active_->owner == owner && (!id || *id == active_->id)) {
      hosts_.cancelTokenSet(active_->cancellation);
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
    default:
      return code::workerCrashed;
  }
}

}  // namespace nv::runner
