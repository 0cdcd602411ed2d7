// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/pluginpanels/PluginScriptFenceRenderer.h"

#include <deque>
#include <exception>
#include <utility>

#include "Editor/plugins/PluginLines.h"
#include "Platform/async/Cancellation.h"
#include "Platform/async/Clock.h"
#include "Platform/async/SpawnedTask.h"
#include "Platform/runtime/CancellationError.h"
#include "Platform/runtime/MainThread.h"

namespace nv {

namespace {

async::Clock& continuousClock() {
  // Never deleted: a task may still sleep on it at exit.
  static async::ContinuousClock* const clock = new async::ContinuousClock;
  return *clock;
}

}  // namespace

// The tables and the task, held weakly by the task so that a dropped
// renderer ends it.
struct PluginScriptFenceRenderer::State {
  Render render;
  async::Clock* clock = nullptr;
  QHash<Key, Result> results;
  std::deque<Job> waiting;  // oldest first
  std::optional<async::TaskHandle<void>> task;
  quint64 epoch = 0;
};

PluginScriptFenceRenderer::PluginScriptFenceRenderer(Render render, async::Clock* clock)
    : state_(std::make_shared<State>()) {
  state_->render = std::move(render);
  state_->clock = clock ? clock : &continuousClock();
}

PluginScriptFenceRenderer::~PluginScriptFenceRenderer() {
  if (state_->task) state_->task->cancel();
}

std::optional<QString> PluginScriptFenceRenderer::result(const PluginEditorContributions::Fence& fence,
                                                         const QString& language, const QString& source,
                                                         std::function<void()> onReady) {
  Q_ASSERT(platform::isMainThread());
  // A longer source is never rendered, so it is not worth remembering.
  QByteArray bytes = source.toUtf8();
  if (bytes.size() > maximumSourceBytes) return std::nullopt;
  State& state = *state_;
  Key key{fence.generation, language, std::move(bytes)};
  const auto known = state.results.constFind(key);
  if (known != state.results.cend()) {
    // A block that failed is not tried again until a reset.
    if (known->kind == Result::Kind::text) return known->text;
    return std::nullopt;
  }
  // A full table records nothing: the block is considered again next time.
  if (state.results.size() >= maximumResults || qsizetype(state.waiting.size()) >= maximumWaiting) return std::nullopt;
  state.results.insert(key, Result{Result::Kind::pending, {}});
  state.waiting.push_back(Job{std::move(key), fence.pluginID, std::move(onReady)});
  if (!state.task) state.task = async::spawnOnMain(renderWaitingJobs(state_, state.epoch));
  return std::nullopt;
}

void PluginScriptFenceRenderer::reset() {
  Q_ASSERT(platform::isMainThread());
  State& state = *state_;
  ++state.epoch;
  if (state.task) state.task->cancel();
  state.task.reset();
  std::deque<Job>().swap(state.waiting);
  state.results = {};
}

async::Task<void> PluginScriptFenceRenderer::renderWaitingJobs(std::weak_ptr<State> weak, quint64 epoch) {
  // The renderer's state while it exists and this task's epoch is current.
  const auto current = [&weak, epoch]() -> std::shared_ptr<State> {
    std::shared_ptr<State> state = weak.lock();
    if (!state || state->epoch != epoch || async::isCancelled()) return nullptr;
    return state;
  };
  for (;;) {
    async::Clock* clock = nullptr;
    {
      const std::shared_ptr<State> state = current();
      if (!state || state->waiting.empty()) break;
      clock = state->clock;
    }
    bool cancelled = false;
    try {
      async::Task<void> sleeping = clock->sleepUntil(clock->now() + pause);
      co_await sleeping;
    } catch (const CancellationError&) {
      cancelled = true;
    }
    if (cancelled) break;

    Job job;
    Render render;
    {
      const std::shared_ptr<State> state = current();
      if (!state || state->waiting.empty()) break;
      job = std::move(state->waiting.front());
      state->waiting.pop_front();
      // Kept here: the function must outlive the render it started.
      render = state->render;
    }
    std::optional<QString> answer;
    if (render) {
      try {
        async::Task<std::optional<QString>> rendering =
            render(job.pluginID, job.key.generation, job.key.language, QString::fromUtf8(job.key.source));
        answer = co_await rendering;
      } catch (...) {
        // A failed run leaves the block without text, as no answer does.
        answer.reset();
      }
    }
    const std::shared_ptr<State> state = current();
    if (!state) break;  // dropped: nothing stored, nobody told
    if (answer && isUsablePluginText(*answer)) {
      state->results.insert(job.key, Result{Result::Kind::text, *answer});
      if (job.onReady) job.onReady();
    } else {
      state->results.insert(job.key, Result{Result::Kind::unavailable, {}});
    }
  }
  // A reset has already cleared the task of an old epoch; a newer one may
  // own it now.
  if (const std::shared_ptr<State> state = weak.lock(); state && state->epoch == epoch) state->task.reset();
}

std::optional<PluginScriptFenceRenderer::Result> PluginScriptFenceRenderer::resultFor(const Key& key) const {
  const auto found = state_->results.constFind(key);
  if (found == state_->results.cend()) return std::nullopt;
  return *found;
}

qsizetype PluginScriptFenceRenderer::resultCount() const { return state_->results.size(); }
qsizetype PluginScriptFenceRenderer::waitingCount() const { return qsizetype(state_->waiting.size()); }
bool PluginScriptFenceRenderer::isRendering() const { return state_->task.has_value(); }

}  // namespace nv
