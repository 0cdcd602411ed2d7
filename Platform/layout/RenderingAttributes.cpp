// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/layout/RenderingAttributes.h"

#include <algorithm>

namespace nv::platform {

// Every change to a key's list starts by cutting the affected range out of it, which keeps the
// entries sorted and apart. Adding then puts the new entry into the gap, so the latest value wins
// where ranges overlap; removing puts nothing back. A key whose list runs empty is dropped from
// the map, because isEmpty looks only at the map. Reading hands out clipped copies, and an edit
// rebuilds each list around the replaced units.
void RenderingAttributes::cut(std::vector<Entry>& list, Range range) {
  // A key's entries go by location and do not overlap: only those meeting `range` change.
  const auto first =
      std::partition_point(list.begin(), list.end(), [&](const Entry& e) { return e.range.end() <= range.location; });
  auto last = first;
  while (last != list.end() && last->range.location < std::max(range.end(), range.location + 1)) ++last;
  std::vector<Entry> kept;
  for (auto it = first; it != last; ++it) {
    if (!it->range.intersects(range)) {
      kept.push_back(std::move(*it));
      continue;
    }
    // With an entry over 0–10 and a cut of 3–6, this line keeps 0–3 and the next one 6–10, both
    // with the old value.
    if (it->range.location < range.location)
      kept.push_back({Range::fromBounds(it->range.location, range.location), it->value});
    if (it->range.end() > range.end()) kept.push_back({Range::fromBounds(range.end(), it->range.end()), it->value});
  }
  // The erase gives back the spot where the entries stood, so the kept pieces return in order.
  const auto at = list.erase(first, last);
  list.insert(at, std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()));
}

void RenderingAttributes::add(AttrKey key, const QVariant& value, Range range) {
  // Checked before the map is touched, since looking up a new key creates an empty list for it.
  if (range.isEmpty() || range.isNotFound()) return;
  std::vector<Entry>& list = keys_[key];
  cut(list, range);
  const auto at = std::lower_bound(list.begin(), list.end(), range.location,
                                   [](const Entry& e, qsizetype location) { return e.range.location < location; });
  list.insert(at, {range, value});
}

void RenderingAttributes::remove(AttrKey key, Range range) {
  const auto it = keys_.find(key);
  if (it == keys_.end() || range.isNotFound()) return;
  cut(it->second, range);
  if (it->second.empty()) keys_.erase(it);
}

std::vector<RenderingAttributes::Entry> RenderingAttributes::entries(AttrKey key, Range range) const {
  std::vector<Entry> out;
  const auto it = keys_.find(key);
  if (it == keys_.end()) return out;
  for (const Entry& e : it->second)
    if (e.range.intersects(range)) out.push_back({e.range.intersection(range), e.value});
  return out;
}

void RenderingAttributes::forEach(Range range, const std::function<void(AttrKey, const Entry&)>& visit) const {
  for (const auto& [key, list] : keys_)
    for (const Entry& e : list)
      if (e.range.intersects(range)) visit(key, {e.range.intersection(range), e.value});
}

void RenderingAttributes::applyEdit(Range oldRange, qsizetype newLength) {
  // Replacing 4–6 by 5 units gives a delta of 3, so an entry over 2–10 becomes 2–4 and 9–13.
  const qsizetype delta = newLength - oldRange.length;
  for (auto it = keys_.begin(); it != keys_.end();) {
    std::vector<Entry> out;
    for (const Entry& e : it->second) {
      // The parts before and after the replaced units; new units are not covered.
      const Range before = Range::fromBounds(e.range.location, std::min(e.range.end(), oldRange.location));
      const Range after = Range::fromBounds(std::max(e.range.location, oldRange.end()), e.range.end());
      if (before.length > 0) out.push_back({before, e.value});
      if (after.length > 0) out.push_back({after.shifted(delta), e.value});
    }
    it->second = std::move(out);
    // An erased iterator cannot be advanced, so the loop goes on from the one erase returns.
    it = it->second.empty() ? keys_.erase(it) : std::next(it);
  }
}

}  // namespace nv::platform
