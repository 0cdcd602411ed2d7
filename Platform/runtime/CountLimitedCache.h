// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A process-wide cache that keeps at most a given number of entries,
// dropping the least recently used; safe to use from any thread.
#include <QCache>
#include <QMutex>
#include <optional>

namespace nv::platform {

template <typename Key, typename Value>
class CountLimitedCache {
 public:
  explicit CountLimitedCache(qsizetype countLimit) : cache_(countLimit) {}

  std::optional<Value> value(const Key& key) {
    QMutexLocker lock(&mutex_);
    if (const Value* found = cache_.object(key)) return *found;
    return std::nullopt;
  }
  void insert(const Key& key, Value value) {
    QMutexLocker lock(&mutex_);
    cache_.insert(key, new Value(std::move(value)), 1);
  }
  qsizetype count() const {
    QMutexLocker lock(&mutex_);
    return cache_.count();
  }
  qsizetype countLimit() const { return cache_.maxCost(); }

 private:
  mutable QMutex mutex_;
  QCache<Key, Value> cache_;
};

}  // namespace nv::platform
