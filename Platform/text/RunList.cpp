// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/text/RunList.h"

#include <algorithm>

namespace nv::platform {

namespace {

// Keeps attribute runs in chunks and edits them by rebuilding a short stretch. Lookups pick a
// chunk by its start offset and scan its runs for a cursor, which can then step across chunk
// borders. An edit gathers the runs of the chunks it touches into one merged list, cuts that into
// new chunks and refreshes the offsets and total length. Cursors hold indices, so an edit leaves
// earlier ones stale.
constexpr size_t kChunkRuns = 64;       // runs per chunk when a stretch is re-cut
constexpr size_t kSmallChunkRuns = 16;  // a smaller stretch takes in its next chunk

// Non-positive lengths are dropped, so replace can pass raw differences without checking whether a
// part exists. Joining a run equal to the last one keeps neighbours different.
void appendRun(std::vector<RunList::Run>& out, qsizetype length, const AttributeDict& attributes) {
  if (length <= 0) return;
  if (!out.empty() && out.back().attributes == attributes) {
    out.back().length += length;
  } else {
    out.push_back({length, attributes});
  }
}

}  // namespace

qsizetype RunList::runCount() const {
  qsizetype count = 0;
  for (const Chunk& chunk : chunks_) count += qsizetype(chunk.runs.size());
  return count;
}

size_t RunList::chunkAt(qsizetype index) const {
  // With starts 0, 100 and 250, index 99 falls in chunk 0 and index 100 in chunk 1.
  auto it = std::upper_bound(chunkStarts_.begin(), chunkStarts_.end(), index);
  return it == chunkStarts_.begin() ? 0 : size_t(it - chunkStarts_.begin() - 1);
}

RunList::Cursor RunList::find(qsizetype index) const {
  Q_ASSERT_X(0 <= index && index < length_, "RunList::find", "index out of range");
  Cursor cursor;
  // Must come before the clamp, whose upper bound would be -1 here. The cursor returned names no
  // run and must not go to at().
  if (chunks_.empty()) return cursor;
  index = std::clamp<qsizetype>(index, 0, length_ - 1);
  cursor.chunk = chunkAt(index);
  cursor.start = chunkStarts_[cursor.chunk];
  const std::vector<Run>& runs = chunks_[cursor.chunk].runs;
  while (cursor.run + 1 < runs.size() && cursor.start + runs[cursor.run].length <= index) {
    cursor.start += runs[cursor.run].length;
    ++cursor.run;
  }
  return cursor;
}

bool RunList::next(Cursor& cursor) const {
  // Read before the cursor moves, since at() would then give the next run's length.
  const qsizetype end = cursor.start + at(cursor).length;
  if (cursor.run + 1 < chunks_[cursor.chunk].runs.size()) {
    ++cursor.run;
  } else if (cursor.chunk + 1 < chunks_.size()) {
    ++cursor.chunk;
    cursor.run = 0;
  } else {
    return false;
  }
  cursor.start = end;
  return true;
}

bool RunList::previous(Cursor& cursor) const {
  if (cursor.run > 0) {
    --cursor.run;
  } else if (cursor.chunk > 0) {
    --cursor.chunk;
    cursor.run = chunks_[cursor.chunk].runs.size() - 1;
  } else {
    return false;
  }
  cursor.start -= at(cursor).length;
  return true;
}

std::vector<RunList::Run> RunList::slice(qsizetype start, qsizetype end) const {
  std::vector<Run> out;
  start = std::clamp<qsizetype>(start, 0, length_);
  end = std::clamp<qsizetype>(end, start, length_);
  if (start == end) return out;
  Cursor cursor = find(start);
  do {
    const Range run = rangeOf(cursor);
    if (run.location >= end) break;
    out.push_back({std::min(run.end(), end) - std::max(run.location, start), at(cursor).attributes});
  } while (next(cursor));
  return out;
}

void RunList::restartFrom(size_t chunk) {
  chunkStarts_.resize(chunks_.size());
  // Relies on the offsets before `chunk`, so no earlier chunk may have changed.
  qsizetype start = chunk > 0 ? chunkStarts_[chunk - 1] + chunks_[chunk - 1].length : 0;
  for (size_t i = chunk; i < chunks_.size(); ++i) {
    chunkStarts_[i] = start;
    start += chunks_[i].length;
  }
  length_ = start;
}

void RunList::replace(qsizetype start, qsizetype end, std::vector<Run> runs) {
  Q_ASSERT(0 <= start && start <= end && end <= length_);

  // The chunks [first, last] that the edit rewrites: those holding the
  // replaced units, plus the neighbours whose runs may merge with the seams.
  size_t first = 0;
  size_t last = 0;
  if (!chunks_.empty()) {
    // For start > 0, the unit before the edit lies in this chunk, so the chunk's first unit
    // survives and its seam with the chunk ahead stays as it was.
    first = chunkAt(start > 0 ? start - 1 : 0);
    last = chunkAt(end < length_ ? end : length_ - 1);
    size_t merged = 0;
    for (size_t i = first; i <= last; ++i) merged += chunks_[i].runs.size();
    if (merged < kSmallChunkRuns && last + 1 < chunks_.size()) ++last;
  }

  std::vector<Run> out;
  if (!chunks_.empty()) {
    qsizetype pos = chunkStarts_[first];
    bool inserted = false;
    for (size_t c = first; c <= last; ++c) {
      for (const Run& run : chunks_[c].runs) {
        const qsizetype runEnd = pos + run.length;
        // Replacing [3, 7) in runs of 5 A and 5 B by 2 C: A leaves 3 units, C goes in and A's
        // tail, 5 - 7, is dropped; B has nothing before the edit and leaves 10 - 7 = 3 after it.
        appendRun(out, std::min(runEnd, start) - pos, run.attributes);  // part before the edit
        if (!inserted && runEnd >= start) {
          if (runEnd > start || runEnd == length_ || pos == start) {
            for (const Run& r : runs) appendRun(out, r.length, r.attributes);
            inserted = true;
          }
        }
        if (inserted) appendRun(out, runEnd - std::max(pos, end), run.attributes);  // part after it
        pos = runEnd;
      }
    }
    if (!inserted) {
      for (const Run& r : runs) appendRun(out, r.length, r.attributes);
    }
  } else {
    for (const Run& r : runs) appendRun(out, r.length, r.attributes);
  }

  // Re-cut the stretch into balanced chunks.
  std::vector<Chunk> pieces;
  const size_t count = (out.size() + kChunkRuns - 1) / kChunkRuns;
  for (size_t i = 0, taken = 0; i < count; ++i) {
    // 130 runs make chunks of 43, 43 and 44. No chunk comes out empty, which previous relies on
    // when it takes the last run.
    const size_t size = (out.size() - taken) / (count - i);
    Chunk chunk;
    chunk.runs.assign(std::make_move_iterator(out.begin() + qsizetype(taken)),
                      std::make_move_iterator(out.begin() + qsizetype(taken + size)));
    for (const Run& r : chunk.runs) chunk.length += r.length;
    pieces.push_back(std::move(chunk));
    taken += size;
  }
  if (chunks_.empty()) {
    chunks_ = std::move(pieces);
  } else {
    // Overwrite in place; move the chunks after the stretch only when the count changes.
    const size_t replaced = last + 1 - first;
    const size_t common = std::min(replaced, pieces.size());
    std::move(pieces.begin(), pieces.begin() + qsizetype(common), chunks_.begin() + qsizetype(first));
    const auto at = chunks_.begin() + qsizetype(first + common);
    // At most one of these two branches runs, so `at` is not used after the erase invalidates it.
    if (replaced > common) chunks_.erase(at, at + qsizetype(replaced - common));
    if (pieces.size() > common) {
      chunks_.insert(at, std::make_move_iterator(pieces.begin() + qsizetype(common)),
                     std::make_move_iterator(pieces.end()));
    }
  }
  restartFrom(chunks_.empty() ? 0 : std::min(first, chunks_.size()));
}

}  // namespace nv::platform
