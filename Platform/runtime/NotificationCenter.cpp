// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/runtime/NotificationCenter.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>

namespace nv::platform {

// Keeps a list of observer entries and hands each notification to those whose name and sender
// filter match. The add methods build an entry for insert; the post methods build a notification
// for dispatch, which delivers at once or queues to the main thread. Matches are collected under
// the mutex but called with it released, so an observer may add, remove or post from inside its
// callback.
NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter center;
  return center;
}

NotificationCenter::NotificationCenter() : mainThreadContext_(std::make_unique<QObject>()) {
  // A queued call runs on the thread of its context object, and the centre may be created on
  // another thread than the application's.
  if (QCoreApplication* app = QCoreApplication::instance()) mainThreadContext_->moveToThread(app->thread());
}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter::Token NotificationCenter::addObserver(const QString& name, const QObject* object,
                                                          Observer observer) {
  Entry entry;
  entry.name = name;
  entry.filtered = object != nullptr;
  entry.object = object;
  // Turns null when the sender is destroyed, so a new object at the same address does not match.
  entry.alive = const_cast<QObject*>(object);
  // Shared, so that a delivery can keep the function alive while it runs, even if the observer
  // removes itself.
  entry.observer = std::make_shared<Observer>(std::move(observer));
  return insert(std::move(entry));
}

NotificationCenter::Token NotificationCenter::addValueObserver(const QString& name, const QVariant& value,
                                                               Observer observer) {
  Q_ASSERT(value.isValid());
  Entry entry;
  entry.name = name;
  entry.filtered = true;
  entry.value = value;
  entry.observer = std::make_shared<Observer>(std::move(observer));
  return insert(std::move(entry));
}

NotificationCenter::Token NotificationCenter::insert(Entry entry) {
  std::lock_guard lock(mutex_);
  // Numbered and appended under one lock, so tokens are unique and the list stays in registration
  // order.
  entry.token = nextToken_++;
  entries_.push_back(std::move(entry));
  return entries_.back().token;
}

void NotificationCenter::removeObserver(Token token) {
  std::lock_guard lock(mutex_);
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.token == token; }),
                 entries_.end());
}

int NotificationCenter::observerCount(const QString& name) {
  std::lock_guard lock(mutex_);
  return int(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; }));
}

bool NotificationCenter::isRegistered(Token token) {
  std::lock_guard lock(mutex_);
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.token == token; });
}

void NotificationCenter::post(const QString& name, const QObject* object, const QVariantMap& userInfo) {
  dispatch(Notification{name, object, userInfo, {}});
}

void NotificationCenter::postValue(const QString& name, const QVariant& value, const QVariantMap& userInfo) {
  dispatch(Notification{name, nullptr, userInfo, value});
}

void NotificationCenter::dispatch(const Notification& notification) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app && QThread::currentThread() != app->thread()) {
    // The notification is captured by value, since the one the poster built is gone by the time
    // the queued call runs.
    QMetaObject::invokeMethod(
        mainThreadContext_.get(), [this, notification] { deliver(notification); }, Qt::QueuedConnection);
    return;
  }
  deliver(notification);
}

void NotificationCenter::deliver(const Notification& notification) {
  std::vector<std::pair<Token, std::shared_ptr<Observer>>> targets;
  {
    std::lock_guard lock(mutex_);
    for (const Entry& e : entries_) {
      if (e.name != notification.name) continue;
      // A value entry needs a post with an equal value. An object entry needs its own sender,
      // still alive, so a value post, whose object is null, passes it by. An unfiltered entry
      // takes both kinds.
      if (e.value.isValid()) {
        if (!notification.value.isValid() || e.value != notification.value) continue;
      } else if (e.filtered && (e.object != notification.object || e.alive.isNull())) {
        continue;
      }
      targets.emplace_back(e.token, e.observer);
    }
  }
  for (const auto& [token, observer] : targets) {
    // Asked again before each call, because an observer called earlier in this loop may have
    // removed this one.
    if (isRegistered(token) && *observer) (*observer)(notification);
  }
}

}  // namespace nv::platform
