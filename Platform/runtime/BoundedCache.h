// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A cache bounded by a number of entries and by a total cost, safe to use
// from any thread. When either limit is exceeded the least recently used
// entries go first; reading an entry counts as a use. An entry whose cost
// alone exceeds the total limit is not kept.
#include <QHash>
#include <list>
#include <mutex>
#include <optional>

namespace nv::platform {

template <typename Key, typename Value>
class BoundedCache {
 public:
  BoundedCache(qsizetype countLimit, qint64 totalCostLimit)
      : countLimit_(countLimit), totalCostLimit_(totalCostLimit) {}
  BoundedCache(const BoundedCache&) = delete;
  BoundedCache& operator=(const BoundedCache&) = delete;

  std::optional<Value> object(const Key& key) {
    std::lock_guard guard(mutex_);
    const auto found = index_.constFind(key);
    if (found == index_.cend()) return std::nullopt;
    entries_.splice(entries_.begin(), entries_, *found);
    return entries_.front().value;
  }

  void setObject(const Key& key, Value value, qint64 cost) {
    std::lock_guard guard(mutex_);
    eraseLocked(key);
    if (cost > totalCostLimit_ || countLimit_ <= 0) return;
    entries_.push_front(Entry{key, std::move(value), cost});
    index_.insert(key, entries_.begin());
    totalCost_ += cost;
    while (qsizetype(entries_.size()) > countLimit_ || totalCost_ > totalCostLimit_) eraseLocked(entries_.back().key);
  }

  void remove(const Key& key) {
    std::lock_guard guard(mutex_);
    eraseLocked(key);
  }

  void removeAll() {
    std::lock_guard guard(mutex_);
    entries_.clear();
    index_.clear();
    totalCost_ = 0;
  }

  qsizetype count() const {
    std::lock_guard guard(mutex_);
    return qsizetype(entries_.size());
  }
  qint64 totalCost() const {
    std::lock_guard guard(mutex_);
    return totalCost_;
  }
  qsizetype countLimit() const { return countLimit_; }
  qint64 totalCostLimit() const { return totalCostLimit_; }

 private:
  struct Entry {
    Key key;
    Value value;
    qint64 cost = 0;
  };
  using Position = typename std::list<Entry>::iterator;

  void eraseLocked(const Key& key) {
    const auto found = index_.find(key);
    if (found == index_.end()) return;
    totalCost_ -= (*found)->cost;
    entries_.erase(*found);
    index_.erase(found);
  }

  const qsizetype countLimit_;
  const qint64 totalCostLimit_;
  mutable std::mutex mutex_;
  std::list<Entry> entries_;  // most recently used first
  QHash<Key, Position> index_;
  qint64 totalCost_ = 0;
};

}  // namespace nv::platform
