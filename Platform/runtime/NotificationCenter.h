#pragma once
// Named notifications with an optional sender filter and user info.
//
// Observers registered for a name hear every post of that name, or only the
// posts whose object is the one they named. Delivery is synchronous on the
// main thread, in registration order; a post from another thread is queued
// to the main thread. An observer removed during a delivery is not called
// afterwards; one added during a delivery hears only later posts.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace nv::platform {

struct Notification {
  QString name;
  const QObject* object = nullptr;
  QVariantMap userInfo;
};

class NotificationCenter {
 public:
  using Observer = std::function<void(const Notification&)>;
  using Token = quint64;  // 0 is never a token

  // The process-wide centre.
  static NotificationCenter& defaultCenter();

  NotificationCenter();
  ~NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  // `object` null: every sender. A named sender that is destroyed is heard no more.
  Token addObserver(const QString& name, const QObject* object, Observer observer);
  void removeObserver(Token token);

  void post(const QString& name, const QObject* object = nullptr, const QVariantMap& userInfo = {});

 private:
  struct Entry {
    Token token = 0;
    QString name;
    bool filtered = false;
    const QObject* object = nullptr;
    QPointer<QObject> alive;
    std::shared_ptr<Observer> observer;
  };
  void deliver(const Notification& notification);
  bool isRegistered(Token token);

  std::unique_ptr<QObject> mainThreadContext_;  // queued deliveries die with the centre
  std::mutex mutex_;
  std::vector<Entry> entries_;
  Token nextToken_ = 1;
};

}  // namespace nv::platform
