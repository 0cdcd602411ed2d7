// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Deferred work on the main thread.
//
// - performNextTurn runs a block once, on a later turn of the event loop, in
//   the order of the requests. Blocks requested while a turn runs wait for
//   the next turn.
// - performAfter runs a block after a delay, keyed by (target, key): a new
//   request with the same target and key replaces the pending one and starts
//   its delay afresh, cancel removes it. A destroyed target's performs never
//   run.
// - RunMode::defaultOnly work waits while the user tracks (drags with the
//   mouse, or a menu or another popup is open) and runs on the turn after
//   tracking ends; RunMode::common work runs during tracking too.
// - mainAsync hands a block to the main thread from any thread; it always
//   runs on a later turn.
//
// Everything but mainAsync is main-thread only.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimerEvent>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace nv::platform {

enum class RunMode { defaultOnly, common };

class Scheduler : public QObject {
  Q_OBJECT

 public:
  static Scheduler& instance();

  void performNextTurn(RunMode mode, std::function<void()> block);
  // A null target is a key of its own that never expires.
  void performAfter(QObject* target, const QString& key, double seconds, RunMode mode, std::function<void()> block);
  void cancel(QObject* target, const QString& key);
  bool isPending(QObject* target, const QString& key) const;
  // The delay in seconds a pending perform was asked for; none when not pending.
  std::optional<double> pendingDelay(QObject* target, const QString& key) const;

  static void mainAsync(std::function<void()> block);

  // Tracking nests: it holds until every begin has its end.
  void beginTracking();
  void endTracking();
  // True while tracking or while a popup (menu) is open.
  bool tracking() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  struct Delayed {
    QPointer<QObject> target;
    bool hasTarget = false;
    QString key;
    RunMode mode = RunMode::common;
    std::function<void()> block;
    int timerId = 0;
    double seconds = 0;
    quint64 heldOrder = 0;  // non-zero: fired during tracking, waits for it to end
  };
  struct Queued {
    RunMode mode = RunMode::common;
    std::function<void()> block;
  };

  Scheduler();
  ~Scheduler() override;
  std::vector<std::unique_ptr<Delayed>>::iterator find(const QObject* target, const QString& key);
  void runDelayed(std::vector<std::unique_ptr<Delayed>>::iterator it);
  void scheduleTurn();
  void runTurn();
  void releaseHeldLater();
  void releaseHeld();

  std::deque<Queued> queue_;
  std::deque<Queued> heldQueue_;
  std::vector<std::unique_ptr<Delayed>> delayed_;
  bool turnScheduled_ = false;
  bool releaseScheduled_ = false;
  int tracking_ = 0;
  quint64 heldCount_ = 0;  // delayed performs waiting for tracking to end
  quint64 nextHeldOrder_ = 1;
};

}  // namespace nv::platform
