// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/layout/ParagraphTable.h"

#include <algorithm>
#include <iterator>
#include <tuple>

namespace nv::platform {

// Keeps paragraph records in order and answers position queries by descending a prefix-sum tree to
// a chunk, then walking that chunk's records. A change goes the other way: records first, then the
// chunk's own sums, then the tree, and a query is right only once all three agree. Height changes
// and edits inside one chunk add a difference to the tree, while adding or removing chunks
// renumbers them and so rebuilds it. Between public calls no chunk is empty or holds more than
// twice the target number of records.
qsizetype ParagraphTable::totalLength() const { return prefix(qsizetype(chunks_.size())).length; }

qreal ParagraphTable::totalHeight() const { return prefix(qsizetype(chunks_.size())).height; }

void ParagraphTable::clear() {
  chunks_.clear();
  tree_.clear();
  count_ = 0;
}

// Each step adds a node and clears the lowest set bit of its number, so chunk 6 adds node 6
// (chunks 4 and 5) and node 4 (chunks 0 to 3). For 0 the loop never reads the tree, which lets a
// cleared table answer zero totals.
ParagraphTable::Sums ParagraphTable::prefix(qsizetype chunk) const {
  Sums sums;
  for (qsizetype i = chunk; i > 0; i -= i & -i) {
    sums.count += tree_[size_t(i)].count;
    sums.length += tree_[size_t(i)].length;
    sums.height += tree_[size_t(i)].height;
  }
  return sums;
}

// Climbs through the nodes that cover the chunk: with 8 chunks, a change in chunk 2 reaches nodes
// 3, 4 and 8.
void ParagraphTable::add(qsizetype chunk, const Sums& delta) {
  for (qsizetype i = chunk + 1; i < qsizetype(tree_.size()); i += i & -i) {
    tree_[size_t(i)].count += delta.count;
    tree_[size_t(i)].length += delta.length;
    tree_[size_t(i)].height += delta.height;
  }
}

// Leaves the tree alone, so the caller must add the difference to it or rebuild it.
void ParagraphTable::resum(qsizetype chunk) {
  Chunk& c = chunks_[size_t(chunk)];
  c.length = 0;
  c.height = 0;
  for (const Record& r : c.records) {
    c.length += r.length;
    c.height += r.height;
  }
}

void ParagraphTable::rebuildTree() {
  tree_.assign(chunks_.size() + 1, Sums{});
  for (size_t i = 0; i < chunks_.size(); ++i) {
    Sums& node = tree_[i + 1];
    node.count += qsizetype(chunks_[i].records.size());
    node.length += chunks_[i].length;
    node.height += chunks_[i].height;
    // Adds the lowest set bit, negated by hand because the type is unsigned: node 6 passes its
    // sums to node 8. A parent's number is always higher, so a node is complete by the time it is
    // passed on, and the build takes one pass.
    const size_t parent = (i + 1) + ((i + 1) & (~(i + 1) + 1));
    if (parent < tree_.size()) {
      tree_[parent].count += node.count;
      tree_[parent].length += node.length;
      tree_[parent].height += node.height;
    }
  }
}

// `index` must be below count_, or the result names a chunk past the end. With chunks of 64, 64
// and 10 records, index 130 takes node 2 (128 records), cannot take node 3, and ends as chunk 2,
// offset 2.
std::pair<qsizetype, qsizetype> ParagraphTable::locate(qsizetype index) const {
  qsizetype pos = 0, rest = index;
  const qsizetype n = qsizetype(chunks_.size());
  qsizetype step = 1;
  while (step * 2 <= n) step *= 2;
  for (; step > 0; step /= 2) {
    // Equality moves on, because an index equal to the count so far is the first record of the
    // next chunk.
    if (pos + step <= n && tree_[size_t(pos + step)].count <= rest) {
      pos += step;
      rest -= tree_[size_t(pos)].count;
    }
  }
  return {pos, rest};
}

ParagraphTable::Record& ParagraphTable::at(qsizetype index) {
  Q_ASSERT(index >= 0 && index < count_);
  const auto [chunk, offset] = locate(index);
  return chunks_[size_t(chunk)].records[size_t(offset)];
}

const ParagraphTable::Record& ParagraphTable::at(qsizetype index) const {
  Q_ASSERT(index >= 0 && index < count_);
  const auto [chunk, offset] = locate(index);
  return chunks_[size_t(chunk)].records[size_t(offset)];
}

void ParagraphTable::setHeight(qsizetype index, qreal height) {
  const auto [chunk, offset] = locate(index);
  Chunk& c = chunks_[size_t(chunk)];
  Record& r = c.records[size_t(offset)];
  if (r.height == height) return;
  const qreal before = c.height;
  r.height = height;
  resum(chunk);
  // The difference is taken between the chunk's rounded sums, not the two record heights, so the
  // tree follows what the chunk now stores.
  add(chunk, Sums{0, 0, c.height - before});
}

// Sizes must exceed what is left of the target, so records of size 0 are passed over: for heights
// 20, 0 and 30, y 20 gives index 2, not the hidden paragraph. Negative targets count as 0.
qsizetype ParagraphTable::indexPast(qreal target, bool byHeight) const {
  if (count_ == 0) return -1;
  const auto sumOf = [byHeight](const Sums& sums) { return byHeight ? sums.height : qreal(sums.length); };
  qsizetype pos = 0, before = 0;
  qreal rest = std::max<qreal>(target, 0);
  const qsizetype n = qsizetype(chunks_.size());
  qsizetype step = 1;
  while (step * 2 <= n) step *= 2;
  for (; step > 0; step /= 2) {
    if (pos + step <= n && sumOf(tree_[size_t(pos + step)]) <= rest) {
      pos += step;
      rest -= sumOf(tree_[size_t(pos)]);
      before += tree_[size_t(pos)].count;
    }
  }
  if (pos == n) return count_ - 1;
  const std::vector<Record>& records = chunks_[size_t(pos)].records;
  for (size_t i = 0; i < records.size(); ++i) {
    const qreal size = byHeight ? records[i].height : qreal(records[i].length);
    if (rest < size) return before + qsizetype(i);
    rest -= size;
  }
  // Rounding can use up the records although the tree placed the target in this chunk; the next
  // paragraph is then the answer, capped at the last one.
  return std::min(before + qsizetype(records.size()), count_ - 1);
}

qsizetype ParagraphTable::indexAtLocation(qsizetype location) const { return indexPast(qreal(location), false); }

qsizetype ParagraphTable::indexAtY(qreal y) const { return indexPast(y, true); }

qsizetype ParagraphTable::locationOf(qsizetype index) const {
  const auto [chunk, offset] = locate(index);
  qsizetype location = prefix(chunk).length;
  const std::vector<Record>& records = chunks_[size_t(chunk)].records;
  for (qsizetype i = 0; i < offset; ++i) location += records[size_t(i)].length;
  return location;
}

qreal ParagraphTable::topOf(qsizetype index) const {
  const auto [chunk, offset] = locate(index);
  qreal top = prefix(chunk).height;
  const std::vector<Record>& records = chunks_[size_t(chunk)].records;
  for (qsizetype i = 0; i < offset; ++i) top += records[size_t(i)].height;
  return top;
}

void ParagraphTable::forEach(const std::function<void(qsizetype index, Record& record)>& visit) {
  qsizetype index = 0;
  for (Chunk& chunk : chunks_) {
    for (Record& record : chunk.records) visit(index++, record);
  }
}

void ParagraphTable::visitFrom(qsizetype first, const std::function<bool(qsizetype index, Record& record)>& visit) {
  if (first < 0 || first >= count_) return;
  const auto [chunk, offset] = locate(first);
  qsizetype index = first;
  for (size_t c = size_t(chunk); c < chunks_.size(); ++c) {
    std::vector<Record>& records = chunks_[c].records;
    for (size_t r = c == size_t(chunk) ? size_t(offset) : 0; r < records.size(); ++r)
      if (!visit(index++, records[r])) return;
  }
}

// `visit` must leave the lengths alone: they advance the running location, and the tree is given a
// length change of 0.
void ParagraphTable::updateHeights(const std::function<void(qsizetype location, Record& record)>& visit) {
  qsizetype location = 0;
  for (size_t c = 0; c < chunks_.size(); ++c) {
    Chunk& chunk = chunks_[c];
    bool changed = false;
    for (Record& record : chunk.records) {
      const qreal before = record.height;
      visit(location, record);
      changed |= record.height != before;
      location += record.length;
    }
    if (!changed) continue;
    // As setHeight does, the tree follows by the chunk's change: unchanged
    // heights leave every sum exactly as it was.
    const qreal before = chunk.height;
    resum(qsizetype(c));
    add(qsizetype(c), Sums{0, 0, chunk.height - before});
  }
}

void ParagraphTable::fill(std::vector<Record> records) {
  auto next = records.begin();
  assign(qsizetype(records.size()), [&](Record& record) {
    if (next == records.end()) return false;
    record = std::move(*next++);
    return true;
  });
}

// `next` must not query the table, whose tree is built only after the last record.
void ParagraphTable::assign(qsizetype expected, const std::function<bool(Record& record)>& next) {
  clear();
  chunks_.reserve(size_t(std::max<qsizetype>(expected, 0) / chunkTarget) + 1);
  for (bool more = true; more;) {
    Chunk& chunk = chunks_.emplace_back();
    chunk.records.reserve(size_t(chunkTarget));
    while (qsizetype(chunk.records.size()) < chunkTarget) {
      Record& record = chunk.records.emplace_back();
      // The record is made before `next` is asked, so a refusal has to take it back. With exactly
      // 128 records a third chunk is opened, gets nothing and is removed below.
      if (!next(record)) {
        chunk.records.pop_back();
        more = false;
        break;
      }
      chunk.length += record.length;
      chunk.height += record.height;
    }
    count_ += qsizetype(chunk.records.size());
    if (chunk.records.empty()) chunks_.pop_back();
  }
  rebuildTree();
}

void ParagraphTable::replace(qsizetype first, qsizetype removed, std::vector<Record> records) {
  Q_ASSERT(first >= 0 && removed >= 0 && first + removed <= count_);
  // A whole text into an empty table: straight into chunks, each record moved once.
  if (count_ == 0) {
    fill(std::move(records));
    return;
  }
  if (chunks_.empty()) chunks_.emplace_back();
  qsizetype chunk = 0, offset = 0;
  if (first < count_) {
    std::tie(chunk, offset) = locate(first);
  } else {
    chunk = qsizetype(chunks_.size()) - 1;
    offset = qsizetype(chunks_[size_t(chunk)].records.size());
  }
  const size_t chunksBefore = chunks_.size();
  // Erase across chunks from (chunk, offset).
  qsizetype left = removed;
  qsizetype last = chunk;
  // Only the first chunk is cut from `offset`, the later ones from their start. Removing 100
  // records at index 50 from three chunks of 64 takes 14, 64 and 22. Emptied chunks stay in place
  // for now, so the chunk numbers remain valid.
  for (qsizetype c = chunk, o = offset; left > 0; ++c, o = 0) {
    std::vector<Record>& rs = chunks_[size_t(c)].records;
    const qsizetype take = std::min(left, qsizetype(rs.size()) - o);
    rs.erase(rs.begin() + o, rs.begin() + o + take);
    left -= take;
    last = c;
  }
  std::vector<Record>& target = chunks_[size_t(chunk)].records;
  const qsizetype inserted = qsizetype(records.size());
  // Whatever was removed after `offset` is gone from this chunk and the following ones, so
  // inserting here keeps text order even when the removal crossed chunks.
  target.insert(target.begin() + offset, std::make_move_iterator(records.begin()),
                std::make_move_iterator(records.end()));
  count_ += inserted - removed;

  bool restructured = last != chunk;
  // Split an overfull chunk into chunks of the target size.
  if (qsizetype(target.size()) > 2 * chunkTarget) {
    std::vector<Chunk> pieces;
    std::vector<Record>& all = chunks_[size_t(chunk)].records;
    for (qsizetype i = 0; i < qsizetype(all.size()); i += chunkTarget) {
      Chunk piece;
      const qsizetype end = std::min(i + chunkTarget, qsizetype(all.size()));
      piece.records.assign(std::make_move_iterator(all.begin() + i), std::make_move_iterator(all.begin() + end));
      pieces.push_back(std::move(piece));
    }
    chunks_.erase(chunks_.begin() + chunk);
    chunks_.insert(chunks_.begin() + chunk, std::make_move_iterator(pieces.begin()),
                   std::make_move_iterator(pieces.end()));
    // Moves `last` by the number of extra pieces: with chunk 3 split in three and `last` 5, the
    // old chunk 5 is now number 7.
    last = chunk + qsizetype(pieces.size()) - 1 + (last - chunk);
    // Also keeps the next test from reading `target`, which the erase and insert above may have
    // invalidated.
    restructured = true;
  }
  // A chunk deletions left small joins its neighbour.
  if (!restructured && qsizetype(target.size()) < chunkTarget / 4 && chunks_.size() > 1) {
    // The final chunk has no right neighbour, so it is appended to the one on its left; either way
    // the left one receives the records and order is kept.
    const qsizetype into = chunk + 1 < qsizetype(chunks_.size()) ? chunk : chunk - 1;
    std::vector<Record>& a = chunks_[size_t(into)].records;
    std::vector<Record>& b = chunks_[size_t(into + 1)].records;
    if (qsizetype(a.size() + b.size()) <= 2 * chunkTarget) {
      a.insert(a.end(), std::make_move_iterator(b.begin()), std::make_move_iterator(b.end()));
      b.clear();
      chunk = into;
      last = into + 1;
      restructured = true;
    }
  }
  if (restructured || chunks_.size() != chunksBefore || tree_.size() != chunks_.size() + 1) {
    // Sums come before the removal of empty chunks, since `chunk` and `last` use the numbering
    // that the removal changes. Split pieces start with zero sums and depend on this pass.
    for (qsizetype c = chunk; c <= std::min<qsizetype>(last, qsizetype(chunks_.size()) - 1); ++c) resum(c);
    std::erase_if(chunks_, [](const Chunk& c) { return c.records.empty(); });
    rebuildTree();
    return;
  }
  const Chunk& c = chunks_[size_t(chunk)];
  const Sums before{0, c.length, c.height};
  resum(chunk);
  // Only the table's sole chunk can arrive here empty: with a neighbour, an empty chunk always
  // fits the merge above.
  if (c.records.empty()) {
    chunks_.erase(chunks_.begin() + chunk);
    rebuildTree();
    return;
  }
  // An edit within one chunk ends here, touching a logarithmic number of tree nodes instead of
  // rebuilding them all.
  add(chunk, Sums{inserted - removed, c.length - before.length, c.height - before.height});
}

}  // namespace nv::platform
