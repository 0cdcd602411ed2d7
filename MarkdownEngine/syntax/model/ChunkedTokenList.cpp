// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/model/ChunkedTokenList.h"

#include <algorithm>

namespace nv {

using platform::Range;

// Reads find an entry's chunk by binary search on where the chunks begin, then add the offsets in
// that chunk's reference to what is stored. Searches by index or by place in the text run through
// one bisection that relies on both growing along the entries. Appending writes into the last
// chunk only while no other list holds it. Replacing copies the entries around the change into
// fresh chunks and reuses the chunks on either side, adjusting only the references after the
// change. The chunk lookups read the data pointer unchecked, so the list must not be empty.
qsizetype ChunkedTokenList::chunkOf(qsizetype i) const {
  const std::vector<ChunkRef>& chunks = data_->chunks;
  // This finds the first chunk beginning after `i`, so the one before it holds `i`. With chunks
  // beginning at 0, 128 and 228, entry 130 stops at chunk 2 and gives 1.
  const auto after = std::upper_bound(chunks.begin(), chunks.end(), i,
                                      [](qsizetype entry, const ChunkRef& ref) { return entry < ref.firstEntry; });
  return qsizetype(after - chunks.begin()) - 1;
}

qsizetype ChunkedTokenList::chunkOf(qsizetype i, qsizetype& hint) const {
  const std::vector<ChunkRef>& chunks = data_->chunks;
  const auto holds = [&](qsizetype c) {
    return c >= 0 && c < qsizetype(chunks.size()) && chunks[std::size_t(c)].firstEntry <= i &&
           i < chunks[std::size_t(c)].firstEntry + qsizetype(chunks[std::size_t(c)].chunk->tokens.size());
  };
  // A hint of -1 fails the first test and then tries chunk 0, so a walk from the start needs no
  // binary search.
  if (!holds(hint)) hint = holds(hint + 1) ? hint + 1 : chunkOf(i);
  return hint;
}

MarkdownToken ChunkedTokenList::at(qsizetype i, qsizetype& hint) const {
  const ChunkRef& ref = data_->chunks[std::size_t(chunkOf(i, hint))];
  const MarkdownToken& stored = ref.chunk->tokens[std::size_t(i - ref.firstEntry)];
  return ref.shift ? stored.shifted(ref.shift) : stored;
}

qsizetype ChunkedTokenList::indexAt(qsizetype i, qsizetype& hint) const {
  const ChunkRef& ref = data_->chunks[std::size_t(chunkOf(i, hint))];
  return ref.chunk->indices[std::size_t(i - ref.firstEntry)] + ref.indexShift;
}

MarkdownToken ChunkedTokenList::at(qsizetype i) const {
  qsizetype hint = -1;
  return at(i, hint);
}

Range ChunkedTokenList::rangeAt(qsizetype i) const {
  const ChunkRef& ref = data_->chunks[std::size_t(chunkOf(i))];
  return ref.chunk->tokens[std::size_t(i - ref.firstEntry)].range.shifted(ref.shift);
}

qsizetype ChunkedTokenList::indexAt(qsizetype i) const {
  qsizetype hint = -1;
  return indexAt(i, hint);
}

// Bisects [low, high), keeping the keys before `low` below `value` and those from `high` on at
// least `value`. Gives size() when no key reaches `value`, so callers must check before reading
// that entry.
template <typename Key>
qsizetype ChunkedTokenList::firstAtLeast(qsizetype value, Key key) const {
  qsizetype low = 0;
  qsizetype high = size();
  while (low < high) {
    const qsizetype middle = low + (high - low) / 2;
    if (key(middle) < value) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

bool ChunkedTokenList::meets(Range range) const {
  // Entries neither nest nor overlap, so their ends grow along them too.
  const qsizetype from = range.isEmpty() ? range.location : range.location + 1;
  // Finds the first entry that ends late enough to meet the range. For an entry from 3 to 7, the
  // range 7 to 9 asks for an end of at least 8 and passes it by, while an empty range at 7 accepts
  // it.
  const qsizetype candidate = firstAtLeast(from, [&](qsizetype i) { return rangeAt(i).end(); });
  if (candidate == size()) return false;
  const Range token = rangeAt(candidate);
  return range.isEmpty() ? token.location <= range.location : token.location < range.end();
}

qsizetype ChunkedTokenList::lastStartingAtOrBefore(qsizetype location) const {
  return firstAtLeast(location + 1, [&](qsizetype i) { return rangeAt(i).location; }) - 1;
}

// Copies the data before a write when another list shares it. The copy holds references to the
// same chunks, so a caller must still check a chunk's own use count before changing its contents.
ChunkedTokenList::Data& ChunkedTokenList::mutableData() {
  if (!data_) {
    data_ = std::make_shared<Data>();
  } else if (data_.use_count() > 1) {
    data_ = std::make_shared<Data>(*data_);
  }
  return *data_;
}

void ChunkedTokenList::append(qsizetype index, const MarkdownToken& token) {
  Data& data = mutableData();
  // A shared last chunk is left alone even when it has room, since writing to it would change the
  // other list. Appending to a copy of a list of 100 entries thus gives chunks of 100 and 1.
  if (data.chunks.empty() || qsizetype(data.chunks.back().chunk->tokens.size()) >= chunkLimit ||
      data.chunks.back().chunk.use_count() > 1) {
    data.chunks.push_back({std::make_shared<Chunk>(), data.size, 0, 0});
    data.chunks.back().chunk->tokens.reserve(std::size_t(chunkLimit));
    data.chunks.back().chunk->indices.reserve(std::size_t(chunkLimit));
  }
  ChunkRef& last = data.chunks.back();
  // Takes the chunk's offsets off before storing, because reading adds them back: with a shift of
  // 5, a token at 40 is stored at 35.
  last.chunk->tokens.push_back(last.shift ? token.shifted(-last.shift) : token);
  last.chunk->indices.push_back(index - last.indexShift);
  ++data.size;
}

void ChunkedTokenList::collect(qsizetype from, qsizetype to, qsizetype indexShift, qsizetype shift,
                               std::vector<Entry>& entries) const {
  // Also keeps an empty list, which may have no data, away from `chunkOf`.
  if (from >= to) return;
  for (qsizetype c = chunkOf(from); c < chunkCount() && data_->chunks[std::size_t(c)].firstEntry < to; ++c) {
    const ChunkRef& ref = data_->chunks[std::size_t(c)];
    // Clips the wanted entries to this chunk. For entries 130 to 300 and a chunk of 128 beginning
    // at 128, `begin` is 2 and `end` is 128.
    const qsizetype begin = std::max(from, ref.firstEntry) - ref.firstEntry;
    const qsizetype end = std::min<qsizetype>(to - ref.firstEntry, qsizetype(ref.chunk->tokens.size()));
    for (qsizetype k = begin; k < end; ++k) {
      const qsizetype moved = ref.shift + shift;
      const MarkdownToken& stored = ref.chunk->tokens[std::size_t(k)];
      entries.push_back(
          {ref.chunk->indices[std::size_t(k)] + ref.indexShift + indexShift, moved ? stored.shifted(moved) : stored});
    }
  }
}

void ChunkedTokenList::appendChunks(Data& data, std::vector<Entry> entries) {
  const auto total = qsizetype(entries.size());
  if (total == 0) return;
  // Rounds up, and the cuts below spread the entries evenly instead of leaving a small last chunk:
  // 300 entries make 3 chunks of 100, and 129 make 64 and 65.
  const qsizetype count = (total + chunkLimit - 1) / chunkLimit;
  qsizetype taken = 0;
  for (qsizetype piece = 0; piece < count; ++piece) {
    const qsizetype end = total * (piece + 1) / count;
    auto chunk = std::make_shared<Chunk>();
    chunk->tokens.reserve(std::size_t(end - taken));
    chunk->indices.reserve(std::size_t(end - taken));
    for (qsizetype k = taken; k < end; ++k) {
      chunk->tokens.push_back(std::move(entries[std::size_t(k)].token));
      chunk->indices.push_back(entries[std::size_t(k)].index);
    }
    // The entries are already in final coordinates, so the new reference starts with zero offsets.
    data.chunks.push_back({std::move(chunk), data.size, 0, 0});
    data.size += end - taken;
    taken = end;
  }
}

ChunkedTokenList ChunkedTokenList::replacing(qsizetype first, qsizetype oldEnd, const ChunkedTokenList& fresh,
                                             qsizetype indexShift, qsizetype shift) const {
  if (isEmpty()) return fresh;
  const auto indexKey = [&](qsizetype i) { return indexAt(i); };
  const qsizetype from = firstAtLeast(first, indexKey);
  // The maximum keeps the range empty rather than reversed when `oldEnd` lies before `first`.
  const qsizetype to = std::max(from, firstAtLeast(oldEnd, indexKey));
  const qsizetype chunks = chunkCount();
  // The chunks holding entries [from, to), or the one `from` falls in; and
  // the next one when what is left of them would make a small chunk.
  const qsizetype firstChunk = from < size() ? chunkOf(from) : chunks - 1;
  qsizetype endChunk = (to > from ? chunkOf(to - 1) : firstChunk) + 1;
  const auto chunkEnd = [&](qsizetype c) {
    return c + 1 < chunks ? data_->chunks[std::size_t(c + 1)].firstEntry : size();
  };
  const qsizetype start = data_->chunks[std::size_t(firstChunk)].firstEntry;
  qsizetype stop = chunkEnd(endChunk - 1);
  // The loop below takes in following chunks until at least 64 entries are gathered or no chunk is
  // left. If 28 entries remain of a chunk and `fresh` is empty, the next chunk is rebuilt too.
  const auto rebuilt = [&] { return (from - start) + fresh.size() + (stop - to); };
  while (endChunk < chunks && rebuilt() < chunkLimit / 2) stop = chunkEnd(endChunk++);

  std::vector<Entry> entries;
  entries.reserve(std::size_t(rebuilt()));
  collect(start, from, 0, 0, entries);
  // The entries of `fresh` go in unmoved, so their indices and ranges must already be those after
  // the edit.
  fresh.collect(0, fresh.size(), 0, 0, entries);
  collect(to, stop, indexShift, shift, entries);

  auto data = std::make_shared<Data>();
  data->chunks.reserve(std::size_t(chunks + 2));
  data->chunks.assign(data_->chunks.begin(), data_->chunks.begin() + firstChunk);
  // `size` doubles as the running entry count that gives each later chunk its `firstEntry`, so it
  // must be set before chunks are appended.
  data->size = start;
  appendChunks(*data, std::move(entries));
  for (qsizetype c = endChunk; c < chunks; ++c) {
    ChunkRef ref = data_->chunks[std::size_t(c)];
    ref.firstEntry = data->size;
    // Adds to the offset left by earlier edits: a chunk already moved by 5 and now by -2 ends with
    // 3, and its tokens stay shared.
    ref.shift += shift;
    ref.indexShift += indexShift;
    data->size += qsizetype(ref.chunk->tokens.size());
    data->chunks.push_back(std::move(ref));
  }
  ChunkedTokenList result;
  // An empty result keeps a null pointer, the same state as a default-made list.
  if (data->size > 0) result.data_ = std::move(data);
  return result;
}

TokenList ChunkedTokenList::toList() const {
  std::vector<Entry> entries;
  entries.reserve(std::size_t(size()));
  collect(0, size(), 0, 0, entries);
  TokenList tokens;
  tokens.reserve(size());
  for (Entry& entry : entries) tokens.append(std::move(entry.token));
  return tokens;
}

bool operator==(const ChunkedTokenList& a, const ChunkedTokenList& b) {
  if (a.size() != b.size()) return false;
  std::vector<ChunkedTokenList::Entry> one;
  std::vector<ChunkedTokenList::Entry> other;
  // Compares entries as read, with offsets applied, so two lists split into chunks differently can
  // still be equal.
  a.collect(0, a.size(), 0, 0, one);
  b.collect(0, b.size(), 0, 0, other);
  for (std::size_t i = 0; i < one.size(); ++i)
    if (one[i].index != other[i].index || one[i].token != other[i].token) return false;
  return true;
}

}  // namespace nv
