// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Named notifications with an optional sender filter and user info.
//
// Observers registered for a name hear every post of that name, or only the
// posts whose object is the one they named. A sender may also be a value
// (a file's URL, say), heard by observers that named an equal value.
// Delivery is synchronous on the
// main thread, in registration order; a post from another thread is queued
// to the main thread. An observer removed during a delivery is not called
// afterwards; one added during a delivery hears only later posts.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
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
  QVariant value;  // a value sender; invalid when the sender is an object or none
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
  // How many observers hear posts of `name`.
  int observerCount(const QString& name);

  void post(const QString& name, const QObject* object = nullptr, const QVariantMap& userInfo = {});

  // Observes only the posts whose value sender equals `value` (a valid QVariant).
  Token addValueObserver(const QString& name, const QVariant& value, Observer observer);
  // Posts with a value sender, heard by observers of every sender and by
  // value observers of an equal value.
  void postValue(const QString& name, const QVariant& value, const QVariantMap& userInfo = {});

 private:
  struct Entry {
    Token token = 0;
    QString name;
    bool filtered = false;
    const QObject* object = nullptr;
    QPointer<QObject> alive;
    QVariant value;  // valid: the entry hears only this value sender
    std::shared_ptr<Observer> observer;
  };
  void deliver(const Notification& notification);
  void dispatch(const Notification& notification);
  Token insert(Entry entry);
  bool isRegistered(Token token);

  std::unique_ptr<QObject> mainThreadContext_;  // queued deliveries die with the centre
  std::mutex mutex_;
  std::vector<Entry> entries_;
  Token nextToken_ = 1;
};

}  // namespace nv::platform
