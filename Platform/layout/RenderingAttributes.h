// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Attributes that change only how text is drawn (find highlights, spelling
// marks, link colours): per key, sorted ranges that do not overlap. They
// follow character edits: ranges after an edit shift, an edit inside a range
// cuts the replaced part out of it, and a range that becomes empty goes.
#include <QVariant>
#include <functional>
#include <map>
#include <vector>

#include "Platform/text/AttrKey.h"
#include "Platform/text/Range.h"

namespace nv::platform {

class RenderingAttributes {
 public:
  struct Entry {
    Range range;
    QVariant value;
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  bool isEmpty() const { return keys_.empty(); }
  void add(AttrKey key, const QVariant& value, Range range);
  void remove(AttrKey key, Range range);
  // The entries of `key` that meet `range`, clipped to it.
  std::vector<Entry> entries(AttrKey key, Range range) const;
  // Every key with its clipped entries that meet `range`.
  void forEach(Range range, const std::function<void(AttrKey, const Entry&)>& visit) const;
  // Maps the ranges through a character edit: `oldRange` was replaced by
  // `newLength` units.
  void applyEdit(Range oldRange, qsizetype newLength);

  friend bool operator==(const RenderingAttributes&, const RenderingAttributes&) = default;

 private:
  static void cut(std::vector<Entry>& list, Range range);
  std::map<AttrKey, std::vector<Entry>> keys_;
};

}  // namespace nv::platform
