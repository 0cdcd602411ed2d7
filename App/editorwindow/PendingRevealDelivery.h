// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Delivers the reveal waiting for a pane's document once its editor shows
// that document: after one turn of the event loop it looks, and looks again
// every 50 ms, at most 20 more times (200 for a place from an earlier run).
// It stops when the edit check refuses,
// the reveals move to another generation or the reveal is no longer
// pending; a reveal never delivered stays pending. Destroying the task
// cancels it: no look runs after that. Main thread only.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

namespace nv {

class EditorReveals;
class FindModel;

class PendingRevealDelivery : public QObject {
 public:
  static constexpr int maximumRetries = 20;
  // A place from an earlier run, which the keys typed meanwhile wait for,
  // is looked for longer: a loaded machine lays the first text out late.
  static constexpr int earlierRunRetries = 200;
  static constexpr int retryIntervalMs = 50;

  // What the task works from, fixed when it starts.
  struct Context {
    std::function<bool()> canEdit;
    QPointer<EditorReveals> reveals;
    int generation = 0;
    std::optional<QString> fileURL;
    QPointer<FindModel> find;
    QString text;
    std::optional<QString> documentID;
    // Called once when the task stops looking, delivered or not (not when
    // it is destroyed first).
    std::function<void()> finished;
  };

  explicit PendingRevealDelivery(Context context, QObject* parent = nullptr);
  ~PendingRevealDelivery() override;

  // Yields one turn, then starts looking.
  void start();
  bool isRunning() const { return running_; }
  // Looks taken after the first.
  int retries() const { return retries_; }
  bool delivered() const { return delivered_; }

 private:
  bool shouldStop() const;
  bool placesEarlierRun() const;
  // Whether the editor can take the pending reveal now.
  bool canPlace() const;
  void attempt();
  void deliver();
  void takeAndPerform();
  void finish();

  Context context_;
  QTimer retry_;
  int retries_ = 0;
  bool running_ = false;
  bool delivered_ = false;
};

}  // namespace nv
