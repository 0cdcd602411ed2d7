// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/plugincontrol/PluginRuntime.h"

#include <QCoreApplication>
#include <future>

#include "App/plugincontrol/PluginInvocation.h"
#include "App/plugincontrol/PluginRuntimeError.h"
#include "Editor/plugins/PluginErrorCodes.h"
#include "Platform/async/Cancellation.h"
#include "Platform/async/SpawnedTask.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/Scheduler.h"

namespace nv {

namespace {

// Lets one plugin run at a time through a slot that admit takes and finishActiveRun gives back.
// execute is the coroutine that waits, is admitted, runs and releases; executeBlocking posts it to
// the main thread and blocks a worker on a promise for its reply. One mutex guards the slot, the
// waiting requests and the factory, and it is released before a waiter is woken. A substitute
// runner answers runner-unavailable where no real one is wanted.
class UnavailableRunner final : public PluginRun {
 public:
  void start(std::function<void(PluginRunOutcome)> completion) override {
    // Completes inside start, before execute awaits the outcome, so execute must create the
    // outcome before it calls start.
    completion(QString(plugincode::runnerUnavailable));
  }
  // Nothing is left to cancel once start has returned.
  void cancel() override {}
};

class UnavailableRunnerFactory final : public PluginInvocationFactory {
 public:
  std::shared_ptr<PluginRun> makeRun(const QUuid&, const PluginPackage::Payload&, const QByteArray&) override {
    return std::make_shared<UnavailableRunner>();
  }
};

}  // namespace

std::shared_ptr<PluginInvocationFactory> PluginInvocationFactory::unavailableRunner() {
  return std::make_shared<UnavailableRunnerFactory>();
}

PluginRuntime& PluginRuntime::shared() {
  static PluginRuntime runtime;
  return runtime;
}

PluginRuntime::PluginRuntime() : factory_(runnerInvocations(PluginRunnerEnvironment::defaults())) {}

void PluginRuntime::setInvocationFactory(std::shared_ptr<PluginInvocationFactory> factory) {
  // The default factory is built before the lock is taken. A run already made is kept by execute,
  // so a new factory serves from the next makeRun on.
  if (!factory) factory = runnerInvocations(PluginRunnerEnvironment::defaults());
  const std::lock_guard lock(mutex_);
  factory_ = std::move(factory);
}

void PluginRuntime::setRunnerEnvironment(PluginRunnerEnvironment environment) {
  setInvocationFactory(runnerInvocations(std::move(environment)));
}

std::shared_ptr<PluginInvocationFactory> PluginRuntime::factory() const {
  const std::lock_guard lock(mutex_);
  // The returned pointer shares ownership, so the factory survives makeRun outside the lock even
  // if it is replaced meanwhile.
  return factory_;
}

bool PluginRuntime::isActive() const {
  const std::lock_guard lock(mutex_);
  // The optional has three states: empty is idle, false a foreground run, true a background run.
  return activeIsBackground_.has_value();
}

qsizetype PluginRuntime::waitingCount() const {
  const std::lock_guard lock(mutex_);
  return qsizetype(waitingForBackground_.size());
}

std::optional<QUuid> PluginRuntime::waitForBackground(const async::OneShot<void>& wake, bool cancelled) {
  const std::lock_guard lock(mutex_);
  // An empty optional does not equal true, so both an idle runtime and a foreground run give no
  // key; the request then goes straight to admit, which takes the slot or throws busy.
  if (cancelled || activeIsBackground_ != true) return std::nullopt;
  const QUuid key = QUuid::createUuid();
  // Registered under the same lock as the check above; otherwise the background run could finish
  // in between and leave this request asleep.
  waitingForBackground_.emplace(key, wake);
  return key;
}

void PluginRuntime::admit(bool background, qsizetype inputSize, bool cancelled) {
  const std::lock_guard lock(mutex_);
  // The order decides the code when several apply: a cancelled request with too much input during
  // another run ends as cancelled.
  if (cancelled) throw PluginRuntimeError(plugincode::cancelled);
  if (activeIsBackground_) throw PluginRuntimeError(plugincode::busy);
  // The limit itself is allowed: 1048576 bytes pass, 1048577 do not.
  if (inputSize > inputLimit) throw PluginRuntimeError(plugincode::inputLimit);
  // The slot is taken from here on, so each later way out of execute has to pass finishActiveRun.
  activeIsBackground_ = background;
}

void PluginRuntime::finishActiveRun() {
  std::map<QUuid, async::OneShot<void>> waiting;
  {
    const std::lock_guard lock(mutex_);
    activeIsBackground_.reset();
    // Taking the whole map lets the waiters resume without the mutex, which a resumed request
    // locks again in admit.
    waiting.swap(waitingForBackground_);
  }
  for (const auto& [key, wake] : waiting) wake.tryResume();
}

void PluginRuntime::cancelBackgroundWait(const QUuid& key) {
  std::optional<async::OneShot<void>> wake;
  {
    const std::lock_guard lock(mutex_);
    const auto found = waitingForBackground_.find(key);
    // finishActiveRun may have taken this waiter first; it does the waking then.
    if (found == waitingForBackground_.end()) return;
    wake = found->second;
    waitingForBackground_.erase(found);
  }
  wake->tryResume();
}

async::Task<QByteArray> PluginRuntime::execute(PluginPackage package, QByteArray input, bool background) {
  if (!background) {
    // A foreground request waits once for a background run to end.
    const async::OneShot<void> wake;
    if (const std::optional<QUuid> key = waitForBackground(wake, async::isCancelled())) {
      // Cancelling resumes the wait instead of throwing from it; admit then sees the cancelled
      // state and throws.
      const async::CancellationHandler stopWaiting([this, key = *key] { cancelBackgroundWait(key); });
      co_await wake;
    }
  }
  // Being woken reserves nothing: of two woken requests, the first to get here takes the slot and
  // the second ends as busy.
  admit(background, input.size(), async::isCancelled());

  PluginRunOutcome result;
  QString thrown;
  try {
    // Inside the try because the slot is already held: a throw from makeRun must release it too.
    const std::shared_ptr<PluginRun> run = factory()->makeRun(QUuid::createUuid(), package.payload(), input);
    const async::OneShot<PluginRunOutcome> outcome;
    const async::CancellationHandler cancelRun([run] { run->cancel(); });
    run->start([outcome](PluginRunOutcome value) { outcome.tryResume(std::move(value)); });
    result = co_await outcome;
    thrown = run->thrown();
  } catch (...) {
    finishActiveRun();
    throw;
  }
  // Released before the result is examined, so an error code or a dropped reply does not keep the
  // slot.
  finishActiveRun();
  if (const QString* code = std::get_if<QString>(&result)) throw PluginRuntimeError(*code, thrown);
  // A reply that arrived after the caller was cancelled is dropped.
  if (async::isCancelled()) throw PluginRuntimeError(plugincode::cancelled);
  co_return std::get<QByteArray>(std::move(result));
}

QByteArray PluginRuntime::executeBlocking(const PluginPackage& package, const QByteArray& input, bool background,
                                          std::stop_token stop) {
  Q_ASSERT(!platform::isMainThread());
  // Blocking the main thread would stop the very task being waited for, and without an application
  // object there is no event loop to run it. The test stands beside the assertion because release
  // builds drop assertions.
  if (platform::isMainThread() || !QCoreApplication::instance())
    throw PluginRuntimeError(plugincode::runnerUnavailable);
  // The promises are shared with the posted work. If that work is destroyed unrun, the last
  // reference goes with it and the future throws future_error instead of blocking forever.
  auto reply = std::make_shared<std::promise<QByteArray>>();
  std::future<QByteArray> replied = reply->get_future();
  auto started = std::make_shared<std::promise<async::TaskHandle<void>>>();
  std::future<async::TaskHandle<void>> handle = started->get_future();
  // Everything comes in as parameters, not captures: parameters are kept in the coroutine's frame,
  // while captures would die with the lambda object at the first suspension.
  auto relay = [](PluginRuntime* runtime, PluginPackage package, QByteArray input, bool background,
                  std::shared_ptr<std::promise<QByteArray>> reply) -> async::Task<void> {
    try {
      reply->set_value(co_await runtime->execute(std::move(package), std::move(input), background));
    } catch (...) {
      // Carries the failure across threads; replied.get() rethrows it in the worker.
      reply->set_exception(std::current_exception());
    }
  };
  platform::Scheduler::mainAsync(
      [=, this] { started->set_value(async::spawnOnMain(relay(this, package, input, background, reply))); });
  try {
    // The worker's stop cancels the task on the main thread like a task's own cancellation.
    const async::TaskHandle<void> task = handle.get();
    // A stop requested before this point is not lost, since a stop_callback built on an already
    // stopped token runs at once.
    const std::stop_callback cancelTask(stop, [task] { task.cancel(); });
    return replied.get();
  } catch (const std::future_error&) {
    // The application ended before the run could start or end.
    throw PluginRuntimeError(plugincode::cancelled);
  }
}

}  // namespace nv
