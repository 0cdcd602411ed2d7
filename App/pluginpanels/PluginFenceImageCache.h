// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pictures of plugin fence bodies by key, with a count and a total cost
// limit: a store that goes over either drops the least recently used
// pictures until both hold. Main thread only.
#include <QHash>
#include <QString>
#include <list>

#include "Platform/graphics/Picture.h"

namespace nv {

class PluginFenceImageCache {
 public:
  PluginFenceImageCache(int countLimit, qint64 costLimit) : countLimit_(countLimit), costLimit_(costLimit) {}

  // The picture under `key`, now the most recently used; null for none.
  platform::PictureRef object(const QString& key);
  // Stores `picture` under `key` (in place of any picture there). A picture
  // that costs more than the limit on its own is not kept.
  void insert(const QString& key, platform::PictureRef picture, qint64 cost);
  void clear();

  bool contains(const QString& key) const { return index_.contains(key); }
  int count() const { return int(entries_.size()); }
  qint64 totalCost() const { return totalCost_; }
  int countLimit() const { return countLimit_; }
  qint64 costLimit() const { return costLimit_; }

 private:
  struct Entry {
    QString key;
    platform::PictureRef picture;
    qint64 cost;
  };
  void remove(std::list<Entry>::iterator entry);

  int countLimit_;
  qint64 costLimit_;
  qint64 totalCost_ = 0;
  // Most recently used first.
  std::list<Entry> entries_;
  QHash<QString, std::list<Entry>::iterator> index_;
};

}  // namespace nv
