// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/runtime/Scheduler.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <limits>

#include "Platform/runtime/MainThread.h"

namespace nv::platform {

// Runs blocks on the main thread in the next event loop turn or after a delay, and holds back
// defaultOnly blocks while tracking is on or a popup is open. Next-turn blocks pass through queue_
// and wait in heldQueue_; delayed ones own a timer each and wait in delayed_ with a heldOrder. The
// end of tracking or the hiding of a popup queues releaseHeld, which runs what waited. heldCount_
// must match the number of delayed entries with a heldOrder, so whatever removes such an entry
// lowers it.
Scheduler& Scheduler::instance() {
  static Scheduler scheduler;
  return scheduler;
}

Scheduler::Scheduler() {
  Q_ASSERT(isMainThread());
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

Scheduler::~Scheduler() = default;

void Scheduler::performNextTurn(RunMode mode, std::function<void()> block) {
  Q_ASSERT(isMainThread());
  if (!block) return;
  queue_.push_back({mode, std::move(block)});
  scheduleTurn();
}

void Scheduler::scheduleTurn() {
  // One queued call serves all blocks added before it runs.
  if (turnScheduled_) return;
  turnScheduled_ = true;
  QMetaObject::invokeMethod(this, &Scheduler::runTurn, Qt::QueuedConnection);
}

void Scheduler::runTurn() {
  // Cleared before the blocks run, so that a block asking for another turn gets one.
  turnScheduled_ = false;
  std::deque<Queued> batch;
  // Blocks added from here on wait for the next turn: if A and B are in the batch and A adds C, B
  // still runs before C. A block that keeps asking for turns therefore cannot trap this loop.
  batch.swap(queue_);
  for (Queued& item : batch) {
    if (item.mode == RunMode::defaultOnly && tracking()) {
      heldQueue_.push_back(std::move(item));
    } else {
      item.block();
    }
  }
}

std::vector<std::unique_ptr<Scheduler::Delayed>>::iterator Scheduler::find(const QObject* target, const QString& key) {
  return std::find_if(delayed_.begin(), delayed_.end(), [&](const std::unique_ptr<Delayed>& d) {
    // hasTarget tells an entry made without a target from one whose target has died, as both read
    // as null.
    return d->key == key && d->hasTarget == (target != nullptr) && d->target.data() == target;
  });
}

void Scheduler::performAfter(QObject* target, const QString& key, double seconds, RunMode mode,
                             std::function<void()> block) {
  Q_ASSERT(isMainThread());
  // A new request replaces the pending one with the same target and key; an empty block only
  // cancels.
  cancel(target, key);
  if (!block) return;
  auto entry = std::make_unique<Delayed>();
  entry->target = target;
  entry->hasTarget = target != nullptr;
  entry->key = key;
  entry->mode = mode;
  entry->block = std::move(block);
  // Rounded up to whole milliseconds, so 0.0155 s becomes 16 ms. Negative and non-finite delays
  // become 0, and huge ones stop at the largest int.
  const double ms =
      std::isfinite(seconds) ? std::clamp(seconds * 1000.0, 0.0, double(std::numeric_limits<int>::max())) : 0.0;
  entry->timerId = startTimer(int(std::ceil(ms)), Qt::PreciseTimer);
  entry->seconds = seconds;
  delayed_.push_back(std::move(entry));
}

void Scheduler::cancel(QObject* target, const QString& key) {
  Q_ASSERT(isMainThread());
  auto it = find(target, key);
  if (it == delayed_.end()) return;
  // A held entry has no timer left, since its timer was killed when it fired.
  if ((*it)->timerId) killTimer((*it)->timerId);
  if ((*it)->heldOrder) --heldCount_;
  delayed_.erase(it);
}

bool Scheduler::isPending(QObject* target, const QString& key) const {
  return const_cast<Scheduler*>(this)->find(target, key) != delayed_.end();
}

std::optional<double> Scheduler::pendingDelay(QObject* target, const QString& key) const {
  const auto it = const_cast<Scheduler*>(this)->find(target, key);
  if (it == delayed_.end()) return std::nullopt;
  // The delay as it was requested, not the time remaining.
  return (*it)->seconds;
}

void Scheduler::timerEvent(QTimerEvent* event) {
  const int id = event->timerId();
  // Qt timers repeat until killed, and this one must fire once.
  killTimer(id);
  auto it = std::find_if(delayed_.begin(), delayed_.end(),
                         [&](const std::unique_ptr<Delayed>& d) { return d->timerId == id; });
  if (it == delayed_.end()) return;
  (*it)->timerId = 0;
  if ((*it)->mode == RunMode::defaultOnly && tracking()) {
    (*it)->heldOrder = nextHeldOrder_++;
    ++heldCount_;
    return;
  }
  runDelayed(it);
}

// Removes the entry before running it, so the block may perform again under
// the same key or cancel anything.
void Scheduler::runDelayed(std::vector<std::unique_ptr<Delayed>>::iterator it) {
  std::unique_ptr<Delayed> entry = std::move(*it);
  delayed_.erase(it);
  if (entry->heldOrder) --heldCount_;
  // The target died while the block was waiting, so the block is dropped.
  if (entry->hasTarget && entry->target.isNull()) return;
  entry->block();
}

void Scheduler::mainAsync(std::function<void()> block) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || !block) return;
  // Goes straight to the application's event queue, so these blocks are not held during tracking
  // and cannot be cancelled by key.
  QMetaObject::invokeMethod(app, std::move(block), Qt::QueuedConnection);
}

void Scheduler::beginTracking() {
  Q_ASSERT(isMainThread());
  ++tracking_;
}

void Scheduler::endTracking() {
  Q_ASSERT(isMainThread());
  // Calls nest and only the last end releases; an end without a begin is ignored.
  if (tracking_ == 0) return;
  if (--tracking_ == 0) releaseHeldLater();
}

bool Scheduler::tracking() const { return tracking_ > 0 || QApplication::activePopupWidget() != nullptr; }

bool Scheduler::eventFilter(QObject* watched, QEvent* event) {
  // A popup counts as tracking without beginTracking, so its hiding is the cue to release what was
  // held for it.
  if (event->type() == QEvent::Hide && (heldCount_ > 0 || !heldQueue_.empty()) && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->windowType() == Qt::Popup) {
    releaseHeldLater();
  }
  return false;
}

void Scheduler::releaseHeldLater() {
  if (releaseScheduled_ || (heldCount_ == 0 && heldQueue_.empty())) return;
  releaseScheduled_ = true;
  // Queued, so that held blocks do not run inside the caller's endTracking or the popup's hide
  // event.
  QMetaObject::invokeMethod(this, &Scheduler::releaseHeld, Qt::QueuedConnection);
}

// Held next-turn blocks first, in request order, then held delayed performs
// in the order they fell due.
void Scheduler::releaseHeld() {
  releaseScheduled_ = false;
  // Tracking may have begun again since this call was queued; the blocks then stay held until the
  // next release.
  if (tracking()) return;
  std::deque<Queued> batch;
  batch.swap(heldQueue_);
  while (!batch.empty()) {
    Queued item = std::move(batch.front());
    batch.pop_front();
    // A block just run may have begun tracking or opened a popup, in which case the remaining ones
    // are held again.
    if (tracking()) {
      heldQueue_.push_back(std::move(item));
      continue;
    }
    item.block();
  }
  while (heldCount_ > 0 && !tracking()) {
    const auto order = [](const std::unique_ptr<Delayed>& d) {
      // Entries that are not held sort last: with orders 0, 7 and 5, the one with 5 runs first,
      // then 7, and 0 is left to its timer.
      return d->heldOrder ? d->heldOrder : std::numeric_limits<quint64>::max();
    };
    // Searched afresh each round, because the block just run may have added or cancelled entries.
    auto next = std::min_element(delayed_.begin(), delayed_.end(),
                                 [&](const auto& a, const auto& b) { return order(a) < order(b); });
    if (next == delayed_.end() || !(*next)->heldOrder) break;
    runDelayed(next);
  }
}

}  // namespace nv::platform
