// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/pluginpanels/PluginFenceImageCache.h"

namespace nv {

// Keeps pictures in a list ordered by use, with a hash from key to list position so that a lookup
// needs no search. A hit is spliced to the front, which leaves the stored iterators valid. An
// insertion drops any old entry, adds in front, then evicts from the back. List, hash and cost
// total must change together.
platform::PictureRef PluginFenceImageCache::object(const QString& key) {
  const auto found = index_.constFind(key);
  if (found == index_.cend()) return nullptr;
  entries_.splice(entries_.begin(), entries_, *found);
  return entries_.front().picture;
}

void PluginFenceImageCache::insert(const QString& key, platform::PictureRef picture, qint64 cost) {
  if (const auto found = index_.constFind(key); found != index_.cend()) remove(*found);
  if (!picture || cost > costLimit_) return;
  entries_.push_front(Entry{key, std::move(picture), cost});
  index_.insert(key, entries_.begin());
  totalCost_ += cost;
  while (count() > countLimit_ || totalCost_ > costLimit_) remove(std::prev(entries_.end()));
}

void PluginFenceImageCache::clear() {
  entries_.clear();
  index_.clear();
  totalCost_ = 0;
}

void PluginFenceImageCache::remove(std::list<Entry>::iterator entry) {
  totalCost_ -= entry->cost;
  // Must come before the erase, which destroys the key read here.
  index_.remove(entry->key);
  entries_.erase(entry);
}

}  // namespace nv
