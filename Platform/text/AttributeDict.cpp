// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/text/AttributeDict.h"

#include <algorithm>

namespace nv::platform {

namespace {

template <typename Vector>
auto lowerBound(Vector& entries, AttrKey key) {
  // Gives the first entry whose key is not below `key`, which is also where a missing key must be
  // inserted to keep the order.
  return std::lower_bound(entries.begin(), entries.end(), key,
                          [](const AttributeDict::Entry& e, AttrKey k) { return e.first < k; });
}

}  // namespace

// The caller must pass entries sorted by key without duplicates, since nothing is sorted here. An
// empty vector leaves the pointer null.
AttributeDict::AttributeDict(std::vector<Entry> sorted) {
  if (!sorted.empty()) entries_ = std::make_shared<const std::vector<Entry>>(std::move(sorted));
}

AttributeDict::AttributeDict(std::initializer_list<Entry> entries) {
  std::vector<Entry> sorted;
  for (const Entry& e : entries) {
    auto it = lowerBound(sorted, e.first);
    if (it != sorted.end() && it->first == e.first) {
      it->second = e.second;  // the later entry wins
    } else {
      sorted.insert(it, e);
    }
  }
  *this = AttributeDict(std::move(sorted));
}

const QVariant* AttributeDict::find(AttrKey key) const {
  if (!entries_) return nullptr;
  auto it = lowerBound(*entries_, key);
  return it != entries_->end() && it->first == key ? &it->second : nullptr;
}

QVariant AttributeDict::value(AttrKey key) const {
  const QVariant* v = find(key);
  return v ? *v : QVariant();
}

AttributeDict AttributeDict::with(AttrKey key, QVariant value) const {
  // The edit is made on a copy of the entries, so dictionaries sharing the old storage do not
  // change.
  std::vector<Entry> copy = entries_ ? *entries_ : std::vector<Entry>();
  auto it = lowerBound(copy, key);
  if (it != copy.end() && it->first == key) {
    it->second = std::move(value);
  } else {
    copy.insert(it, Entry(key, std::move(value)));
  }
  return AttributeDict(std::move(copy));
}

AttributeDict AttributeDict::without(AttrKey key) const {
  // Returning early keeps the storage shared, and ensures below that the entries exist and that
  // the erased one is `key`.
  if (!find(key)) return *this;
  std::vector<Entry> copy = *entries_;
  copy.erase(lowerBound(copy, key));
  return AttributeDict(std::move(copy));
}

AttributeDict AttributeDict::merged(const AttributeDict& other) const {
  if (other.isEmpty()) return *this;
  if (isEmpty()) return other;
  std::vector<Entry> result;
  result.reserve(entries_->size() + other.entries_->size());
  auto a = entries_->begin();
  auto b = other.entries_->begin();
  while (a != entries_->end() || b != other.entries_->end()) {
    // On equal keys the entry of `a` is skipped and that of `b` taken: {1:x, 3:y} merged with
    // {3:z, 4:w} gives {1:x, 3:z, 4:w}.
    if (b == other.entries_->end() || (a != entries_->end() && a->first < b->first)) {
      result.push_back(*a++);
    } else {
      if (a != entries_->end() && a->first == b->first) ++a;
      result.push_back(*b++);
    }
  }
  return AttributeDict(std::move(result));
}

bool operator==(const AttributeDict& a, const AttributeDict& b) {
  // Shared storage counts as equal even if it holds a value whose type has no operator==.
  if (a.entries_ == b.entries_) return true;
  if (a.size() != b.size()) return false;
  if (a.isEmpty()) return true;
  return std::equal(a.entries_->begin(), a.entries_->end(), b.entries_->begin(),
                    [](const AttributeDict::Entry& x, const AttributeDict::Entry& y) {
                      // The types are compared first because QVariant converts between numbers:
                      // int 1 and double 1.0 would otherwise be equal.
                      return x.first == y.first && x.second.metaType() == y.second.metaType() && x.second == y.second;
                    });
}

}  // namespace nv::platform
