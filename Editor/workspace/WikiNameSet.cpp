// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspace/WikiNameSet.h"

#include <QHashFunctions>

namespace nv {

// Spreads names by hash over 32 groups of 32 small sets, so that a write touches one shard. Insert
// and remove look the name up first and keep the count, which lets equality and size answer
// without walking the shards.
WikiNameSet::WikiNameSet(const QSet<QString>& names) {
  for (const QString& name : names) insert(name);
}

std::pair<int, int> WikiNameSet::placeOf(const QString& name) {
  // A fixed seed: every copy places a name alike.
  const size_t hash = qHash(name, size_t(0x9e3779b9));
  // The hash 1000 goes to group 1000 % 32 = 8 and shard (1000 / 32) % 32 = 31.
  return {int(hash % fanOut), int((hash / fanOut) % fanOut)};
}

bool WikiNameSet::contains(const QString& name) const {
  if (groups_.isEmpty()) return false;
  const auto [group, shard] = placeOf(name);
  return groups_.at(group).at(shard).contains(name);
}

bool WikiNameSet::insert(const QString& name) {
  // Leaves before any write, so a name already there makes no shared list copy itself.
  if (contains(name)) return false;
  if (groups_.isEmpty()) groups_ = QList<Group>(fanOut, Group(fanOut));
  const auto [group, shard] = placeOf(name);
  // Writing through the lists copies, where they are shared, the handles
  // on the way and the one shard.
  groups_[group][shard].insert(name);
  ++size_;
  return true;
}

bool WikiNameSet::remove(const QString& name) {
  if (!contains(name)) return false;
  const auto [group, shard] = placeOf(name);
  groups_[group][shard].remove(name);
  --size_;
  return true;
}

QSet<QString> WikiNameSet::toSet() const {
  QSet<QString> names;
  names.reserve(size_);
  for (const Group& group : groups_)
    for (const QSet<QString>& shard : group) names.unite(shard);
  return names;
}

bool WikiNameSet::operator==(const WikiNameSet& other) const {
  if (size_ != other.size_) return false;
  // A set emptied by remove keeps its groups while a new one has none, so the loops below must not
  // index them.
  if (size_ == 0) return true;
  for (int group = 0; group < fanOut; ++group) {
    for (int shard = 0; shard < fanOut; ++shard) {
      if (groups_.at(group).at(shard) != other.groups_.at(group).at(shard)) return false;
    }
  }
  return true;
}

}  // namespace nv
