// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The folded document names of a folder (what WikiLinks::names makes), kept
// in 1024 small sets that copies share until one is written: a copy costs
// nothing, and a name added to or removed from a shared set copies the
// one small set that holds it and two lists of 32 handles, never the whole
// set. Copies are values: changing one leaves every other as it was, so a
// copy may be read on another thread while the original changes.
#include <QList>
#include <QSet>
#include <QString>

namespace nv {

class WikiNameSet {
 public:
  WikiNameSet() = default;
  explicit WikiNameSet(const QSet<QString>& names);

  bool contains(const QString& name) const;
  // Whether the set changed.
  bool insert(const QString& name);
  bool remove(const QString& name);
  qsizetype size() const { return size_; }
  bool isEmpty() const { return size_ == 0; }

  QSet<QString> toSet() const;
  bool operator==(const WikiNameSet& other) const;

 private:
  static constexpr int fanOut = 32;
  using Group = QList<QSet<QString>>;  // fanOut shards

  static std::pair<int, int> placeOf(const QString& name);

  QList<Group> groups_;  // fanOut groups, or none while empty
  qsizetype size_ = 0;
};

}  // namespace nv
