// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/tables/ParsedTableCache.h"

#include <QHashFunctions>

namespace nv {

// Stores parsed tables in a map with a queue of its keys, both guarded by one mutex. A key enters
// and leaves the two together, which keeps the queue's front the oldest stored text. A lookup that
// misses releases the lock to parse and takes it again to store.
ParsedTableCache::ParsedTableCache(qsizetype countLimit) : countLimit_(countLimit) {}

ParsedTableCache& ParsedTableCache::shared() {
  static ParsedTableCache cache(8192);
  return cache;
}

ParsedTableEntry ParsedTableCache::parsedTable(const QString& source) {
  {
    std::lock_guard guard(lock_);
    const auto found = entries_.constFind(source);
    if (found != entries_.cend()) return *found;
  }
  ParsedTableEntry entry{MarkdownStyler::parseTable(source), tableContentHash(source)};
  std::lock_guard guard(lock_);
  // Another thread may have stored this text during the parse; queueing the key twice would break
  // the match between queue and map. A limit of zero or less stores nothing.
  if (entries_.contains(source) || countLimit_ <= 0) return entry;
  entries_.insert(source, entry);
  order_.push_back(source);
  // Each store adds one key, so one eviction is enough to return to the limit.
  if (qsizetype(order_.size()) > countLimit_) {
    entries_.remove(order_.front());
    order_.pop_front();
  }
  return entry;
}

bool ParsedTableCache::contains(const QString& source) const {
  std::lock_guard guard(lock_);
  return entries_.contains(source);
}

qsizetype ParsedTableCache::count() const {
  std::lock_guard guard(lock_);
  return entries_.size();
}

quint64 tableContentHash(QStringView source) {
  constexpr size_t tableHashSeed = 0x9e3779b97f4a7c15ULL;
  return quint64(qHash(source, qHash(QStringView(u"table-overlay-v1"), tableHashSeed)));
}

}  // namespace nv

namespace nv::MarkdownStyler {

ParsedTableEntry parsedTable(const QString& source) { return ParsedTableCache::shared().parsedTable(source); }

}  // namespace nv::MarkdownStyler
