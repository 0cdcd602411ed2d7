// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/styling/RunApplication.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <tuple>

#include "Platform/text/TextStorage.h"

namespace nv {

using platform::AttributeDict;
using platform::AttributedString;
using platform::AttrKey;
using platform::Range;
using platform::TextStorage;

namespace {

// Lays attribute runs over text by clipping each one to the piece it affects. applyRunsByDiff
// clips the ranges to the storage, picks candidate runs for each range, then hands it either to
// diffRange, which writes only differing pieces, or to resetRange, which rewrites it whole.
// flattenRuns needs no storage and sweeps over run starts and ends instead. In both, runs are
// applied in ascending position, which is what lets a later run win.
constexpr qsizetype diffMaximumRangeCount = 32;
constexpr qsizetype diffMinimumLength = 1024;
constexpr qsizetype diffMaximumLength = 400000;

// The sum is tested before it is formed, since signed overflow is undefined: location 10 with the
// largest length ends at the maximum. A negative location cannot overflow with a length of zero or
// more.
qsizetype saturatingEnd(Range range) {
  if (range.location > 0 && range.length > std::numeric_limits<qsizetype>::max() - range.location)
    return std::numeric_limits<qsizetype>::max();
  return range.location + range.length;
}

bool isUsable(Range range) { return range.location != platform::NotFound && range.length >= 0; }

// The common part of a run and a range; empty when they only touch.
Range overlap(Range run, Range range) {
  // A run [5,15) and a range [10,30) give [10,15); a run [5,10) gives an empty piece at 10.
  const qsizetype start = std::max(run.location, range.location);
  const qsizetype end = std::min(saturatingEnd(run), saturatingEnd(range));
  return end > start ? Range(start, end - start) : Range(start, 0);
}

// For each range, the positions of the runs that start before its end and
// end after its start, ascending.
struct OverlapIndex {
  // The entries of range r are flat[offsets[r]] up to, not including, flat[offsets[r + 1]]. Lists
  // of 2, 0 and 1 entries give offsets 0, 2, 2, 3.
  std::vector<qsizetype> offsets;
  std::vector<qsizetype> flat;

  // Runs and ranges are both visited by start, so each run enters the active list once and leaves
  // it once. The results are stored under the range's original position, not its sorted one.
  OverlapIndex(const AttributeRuns& runs, const std::vector<Range>& ranges) {
    std::vector<qsizetype> runOrder;
    for (qsizetype i = 0; i < qsizetype(runs.size()); ++i)
      if (isUsable(runs[size_t(i)].range)) runOrder.push_back(i);
    std::sort(runOrder.begin(), runOrder.end(), [&](qsizetype a, qsizetype b) {
      return std::pair(runs[size_t(a)].range.location, a) < std::pair(runs[size_t(b)].range.location, b);
    });
    std::vector<qsizetype> rangeOrder(ranges.size());
    std::iota(rangeOrder.begin(), rangeOrder.end(), qsizetype(0));
    std::sort(rangeOrder.begin(), rangeOrder.end(), [&](qsizetype a, qsizetype b) {
      return std::pair(ranges[size_t(a)].location, a) < std::pair(ranges[size_t(b)].location, b);
    });

    std::vector<std::vector<qsizetype>> recorded(ranges.size());
    std::vector<qsizetype> active;
    size_t next = 0;
    for (qsizetype r : rangeOrder) {
      const Range range = ranges[size_t(r)];
      const qsizetype end = saturatingEnd(range);
      while (next < runOrder.size() && runs[size_t(runOrder[next])].range.location < end)
        active.push_back(runOrder[next++]);
      // A run dropped here is never needed again, because the ranges still to come start no
      // earlier than this one.
      std::erase_if(active, [&](qsizetype run) { return saturatingEnd(runs[size_t(run)].range) <= range.location; });
      recorded[size_t(r)] = active;
    }

    offsets.assign(ranges.size() + 1, 0);
    for (size_t i = 0; i < ranges.size(); ++i) offsets[i + 1] = offsets[i] + qsizetype(recorded[i].size());
    flat.reserve(size_t(offsets.back()));
    for (auto& entries : recorded) {
      // The active list is in order of start; sorting by run position restores the order in which
      // runs must be applied. Entries are only candidates, as the writers clip them again and skip
      // empty pieces.
      std::sort(entries.begin(), entries.end());
      flat.insert(flat.end(), entries.begin(), entries.end());
    }
  }
};

void resetRange(TextStorage& storage, Range range, const AttributeDict& base, const AttributeRuns& runs,
                const std::vector<qsizetype>& considered) {
  storage.setAttributes(base, range);
  // This has to precede the loop below, or it would take away the links that the runs set.
  storage.removeAttribute(AttrKey::link, range);
  for (qsizetype position : considered) {
    const AttributeRun& run = runs[size_t(position)];
    const Range piece = overlap(run.range, range);
    if (piece.length > 0) storage.addAttributes(run.attributes, piece);
  }
}

void diffRange(TextStorage& storage, Range range, const AttributeDict& base, const AttributeRuns& runs,
               const std::vector<qsizetype>& considered) {
  // The wanted result is built apart from the storage, so that no intermediate state is written to
  // it. Positions in the scratch count from the start of the range: with a range at 2000, a piece
  // [2100,2150) lands on [100,150).
  AttributedString scratch(storage.string().mid(range.location, range.length), base);
  for (qsizetype position : considered) {
    const AttributeRun& run = runs[size_t(position)];
    const Range piece = overlap(run.range, range);
    if (piece.length > 0) scratch.addAttributes(run.attributes, piece.shifted(-range.location));
  }
  const qsizetype length = scratch.length();
  qsizetype e = 0;
  while (e < length) {
    Range wanted;
    // The outer loop steps through stretches of equal wanted attributes, the inner one through
    // what the storage holds within such a stretch.
    const AttributeDict target = scratch.attributesAt(e, &wanted, Range(e, length - e));
    const qsizetype h = wanted.end();
    qsizetype from = e;
    while (from < h) {
      Range present;
      const AttributeDict current =
          storage.attributesAt(range.location + from, &present, Range(range.location + from, h - from));
      // Back to scratch positions: with the range at 2000, `from` 100 and `h` 150, a stored
      // stretch [2100,2120) gives 120, and the next read begins there.
      const qsizetype l = present.end() - range.location;
      const qsizetype pieceEnd = std::min(h, l);
      if (current != target) storage.setAttributes(target, Range(range.location + from, pieceEnd - from));
      if (pieceEnd <= from) break;  // a read that found nothing: stop rather than spin
      from = pieceEnd;
    }
    e = h;
  }
}

}  // namespace

void applyRunsByDiff(const AttributeRuns& runs, const std::vector<Range>& ranges, const AttributeDict& base,
                     TextStorage* storage, qsizetype indexThreshold) {
  if (!storage) return;
  const qsizetype textLength = storage->length();
  std::vector<Range> clipped;
  clipped.reserve(ranges.size());
  for (Range range : ranges) {
    if (!isUsable(range) || range.location >= textLength) {
      // The range is kept as an empty one, so it still counts toward `indexThreshold` and the
      // limit on the number of ranges for diffing.
      clipped.emplace_back(std::clamp<qsizetype>(range.location, 0, textLength), 0);
      continue;
    }
    // A range reaching before the text loses only that part: location -5 with length 10 becomes
    // [0,5).
    const qsizetype start = std::max<qsizetype>(range.location, 0);
    const qsizetype end = std::min(saturatingEnd(range), textLength);
    clipped.push_back(end > start ? Range(start, end - start) : Range(start, 0));
  }

  const qsizetype rangeCount = qsizetype(clipped.size());
  const bool indexed = rangeCount >= indexThreshold;
  std::optional<OverlapIndex> index;
  if (indexed) index.emplace(runs, clipped);
  std::vector<qsizetype> allRuns(runs.size());
  std::iota(allRuns.begin(), allRuns.end(), qsizetype(0));
  std::vector<qsizetype> considered;

  for (qsizetype i = 0; i < rangeCount; ++i) {
    const Range range = clipped[size_t(i)];
    if (range.length == 0) continue;
    if (indexed)
      considered.assign(index->flat.begin() + index->offsets[size_t(i)],
                        index->flat.begin() + index->offsets[size_t(i) + 1]);
    const std::vector<qsizetype>& candidates = indexed ? considered : allRuns;
    const bool diff =
        rangeCount <= diffMaximumRangeCount && range.length >= diffMinimumLength && range.length <= diffMaximumLength;
    if (diff)
      diffRange(*storage, range, base, runs, candidates);
    else
      resetRange(*storage, range, base, runs, candidates);
  }
}

AttributeRuns flattenRuns(const AttributeRuns& runs, const AttributeDict& base, qsizetype textLength) {
  struct Event {
    qsizetype position;
    int kind;  // 0 end, 1 start: ends first at one position
    qsizetype run;
  };
  std::vector<Event> events;
  for (qsizetype i = 0; i < qsizetype(runs.size()); ++i) {
    const Range r = runs[size_t(i)].range;
    // Comparing with the remaining length avoids adding location and length, which could overflow.
    if (r.location < 0 || r.location == platform::NotFound || r.length <= 0 || r.length > textLength - r.location)
      continue;
    events.push_back({r.location, 1, i});
    events.push_back({r.end(), 0, i});
  }
  std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    return std::tie(a.position, a.kind, a.run) < std::tie(b.position, b.kind, b.run);
  });

  AttributeRuns out;
  // The cap limits only the memory reserved up front; the vector still grows past it.
  out.reserve(std::min<size_t>(events.size(), 4096));
  std::vector<qsizetype> active;  // ascending run positions
  qsizetype h = 0;
  size_t i = 0;
  while (i < events.size()) {
    const qsizetype g = events[i].position;
    // Each turn emits the stretch between the previous event and this one, with the runs active
    // there. Runs A [0,10) and B [5,15) give [0,5) with A, [5,10) with both and [10,15) with B.
    // Where no run is active nothing is emitted, which leaves a gap.
    if (!active.empty() && g > h) {
      AttributeDict attributes = base;
      for (qsizetype run : active) attributes = attributes.merged(runs[size_t(run)].attributes);
      // Adjoining pieces with equal attributes are joined, so a boundary between runs that changes
      // nothing does not split the output.
      if (!out.empty() && out.back().range.end() == h && out.back().attributes == attributes)
        out.back().range.length += g - h;
      else
        out.push_back({Range(h, g - h), attributes});
    }
    // All events at one position are taken together, so the next piece sees the complete set of
    // active runs.
    for (; i < events.size() && events[i].position == g; ++i) {
      const auto at = std::lower_bound(active.begin(), active.end(), events[i].run);
      if (events[i].kind == 1)
        active.insert(at, events[i].run);
      else if (at != active.end() && *at == events[i].run)
        active.erase(at);
    }
    h = g;
  }
  return out;
}

}  // namespace nv
