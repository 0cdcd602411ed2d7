// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/model/BlockTokenTable.h"

#include <algorithm>
#include <utility>

namespace nv {

namespace {

// Chunks hold about this many blocks and groups about this many chunks; a
// rebuilt one may grow to twice as many before it is cut again.
constexpr qsizetype partSize = 64;

// The index of the last of the first `count` entries whose key is at most
// `value`; 0 when none is. Keys grow along the entries.
template <typename Values, typename Key>
qsizetype lastAtMost(const Values& values, qsizetype count, qsizetype value, Key key) {
  // `low` ends as the number of entries with a key at most `value`, so the answer is one less.
  // Among equal keys the last wins: with keys 0, 5, 5, 9 and value 5, `low` goes to 3 and the
  // result is index 2.
  qsizetype low = 0;
  qsizetype high = count;
  while (low < high) {
    const qsizetype middle = low + (high - low) / 2;
    if (key(values[middle]) <= value) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return std::max<qsizetype>(low - 1, 0);
}

// `items` cut into even pieces of partSize to twice as many.
template <typename Item>
std::vector<std::vector<Item>> pieces(std::vector<Item> items) {
  std::vector<std::vector<Item>> result;
  const auto total = qsizetype(items.size());
  if (total == 0) return result;
  // Rounded down, so a piece falls short of partSize only when all the items do, and none reaches
  // twice partSize: 127 items stay one piece, 128 become two of 64.
  const qsizetype count = std::max<qsizetype>(total / partSize, 1);
  qsizetype taken = 0;
  for (qsizetype piece = 0; piece < count; ++piece) {
    // Spreads the remainder and ends exactly at `total`: 200 items make 3 pieces ending at 66, 133
    // and 200.
    const qsizetype end = total * (piece + 1) / count;
    result.emplace_back(std::make_move_iterator(items.begin() + taken), std::make_move_iterator(items.begin() + end));
    taken = end;
  }
  return result;
}

}  // namespace

// Appends `part` and sets its offsets from the part before it, relative to the parent that owns
// `parts`. Offsets from an earlier place are overwritten, which lets a part be reused in another
// table or at another position without touching its contents.
template <typename Part>
void BlockTokenTable::place(std::vector<PartRef<Part>>& parts, PartRef<Part> part) {
  // Empty parts are dropped, so each part a search lands on has a block to give.
  if (part.blockCount == 0) return;
  if (parts.empty()) {
    part.start = part.firstBlock = part.firstToken = 0;
  } else {
    const PartRef<Part>& last = parts.back();
    part.start = last.start + last.length;
    part.firstBlock = last.firstBlock + last.blockCount;
    part.firstToken = last.firstToken + last.tokenCount;
  }
  parts.push_back(std::move(part));
}

// Turns blocks that know only their length and tokens into a chunk with running sums. Lengths 10
// and 5 with 2 and 0 tokens give starts 0, 10, 15 and first tokens 0, 2, 2. The ref's own offsets
// are left for `place`.
BlockTokenTable::ChunkRef BlockTokenTable::makeChunk(std::vector<ParsedBlock> blocks) {
  Q_ASSERT(qsizetype(blocks.size()) < 2 * partSize);
  auto chunk = std::make_shared<Chunk>();
  chunk->starts.reserve(blocks.size() + 1);
  chunk->firstTokens.reserve(blocks.size() + 1);
  qsizetype start = 0;
  qsizetype firstToken = 0;
  for (const ParsedBlock& block : blocks) {
    chunk->starts.push_back(start);
    chunk->firstTokens.push_back(firstToken);
    start += block.length;
    firstToken += block.tokens.size();
  }
  // One closing entry past the last block holds the totals; searches in the chunk must leave it
  // out, or they could answer with a block that does not exist.
  chunk->starts.push_back(start);
  chunk->firstTokens.push_back(firstToken);
  // Counted before the blocks are moved away.
  const auto blockCount = qsizetype(blocks.size());
  chunk->blocks = std::move(blocks);
  ChunkRef ref;
  ref.part = std::move(chunk);
  ref.blockCount = blockCount;
  ref.tokenCount = firstToken;
  ref.length = start;
  return ref;
}

BlockTokenTable::GroupRef BlockTokenTable::makeGroup(std::vector<ChunkRef> chunks) {
  Q_ASSERT(qsizetype(chunks.size()) < 2 * partSize);
  auto group = std::make_shared<Group>();
  group->chunks.reserve(chunks.size());
  // Only the refs get new offsets here; the chunks behind them may be shared with other tables and
  // stay as they are.
  for (ChunkRef& chunk : chunks) place(group->chunks, std::move(chunk));
  GroupRef ref;
  if (!group->chunks.empty()) {
    const ChunkRef& last = group->chunks.back();
    ref.blockCount = last.firstBlock + last.blockCount;
    ref.tokenCount = last.firstToken + last.tokenCount;
    ref.length = last.start + last.length;
  }
  ref.part = std::move(group);
  return ref;
}

std::vector<BlockTokenTable::ChunkRef> BlockTokenTable::chunksOf(std::vector<ParsedBlock> blocks) {
  std::vector<ChunkRef> chunks;
  for (auto& piece : pieces(std::move(blocks))) chunks.push_back(makeChunk(std::move(piece)));
  return chunks;
}

std::vector<BlockTokenTable::GroupRef> BlockTokenTable::groupsOf(std::vector<ChunkRef> chunks) {
  std::vector<GroupRef> groups;
  for (auto& piece : pieces(std::move(chunks))) groups.push_back(makeGroup(std::move(piece)));
  return groups;
}

// Places the groups and sums up the table. No blocks gives null, so an empty table is one without
// data, and the methods that read `data_` check for that first.
std::shared_ptr<const BlockTokenTable::Data> BlockTokenTable::build(std::vector<GroupRef> groups) {
  auto data = std::make_shared<Data>();
  data->groups.reserve(groups.size());
  for (GroupRef& group : groups) place(data->groups, std::move(group));
  if (data->groups.empty()) return nullptr;
  const GroupRef& last = data->groups.back();
  data->blockCount = last.firstBlock + last.blockCount;
  data->tokenCount = last.firstToken + last.tokenCount;
  data->length = last.start + last.length;
  return data;
}

BlockTokenTable::BlockTokenTable(std::vector<ParsedBlock> blocks)
    : data_(build(groupsOf(chunksOf(std::move(blocks))))) {}

BlockTokenTable BlockTokenTable::fromPieces(std::vector<std::vector<ParsedBlock>> pieces) {
  static_assert(pieceLimit < 2 * partSize);
  std::vector<ChunkRef> chunks;
  chunks.reserve(pieces.size());
  for (std::vector<ParsedBlock>& piece : pieces) {
    Q_ASSERT(!piece.empty() && qsizetype(piece.size()) <= pieceLimit);
    // Each piece becomes one chunk as it stands, without being cut again, so the caller's division
    // decides the chunk boundaries; only the grouping above them is worked out here.
    chunks.push_back(makeChunk(std::move(piece)));
  }
  BlockTokenTable table;
  table.data_ = build(groupsOf(std::move(chunks)));
  return table;
}

// Down through the groups and chunks to the last part whose `key` (its
// start, first block or first token) is at most `value`; `within` then finds
// the block in that chunk from what is left of `value`.
template <typename Key, typename Within>
BlockTokenTable::Position BlockTokenTable::descend(const Data& data, qsizetype value, Key key, Within within) {
  // Needs at least one group. The value is made relative at each level: block 5100 in a group
  // whose first block is 5000 is 100 in the group, and in a chunk starting at block 64 it is index
  // 36.
  const qsizetype g = lastAtMost(data.groups, qsizetype(data.groups.size()), value, key);
  const GroupRef& group = data.groups[g];
  const auto& chunks = group.part->chunks;
  const qsizetype inGroup = value - key(group);
  const qsizetype c = lastAtMost(chunks, qsizetype(chunks.size()), inGroup, key);
  const ChunkRef& chunk = chunks[c];
  const qsizetype j = within(*chunk.part, inGroup - key(chunk));
  Q_ASSERT(j >= 0 && j < chunk.blockCount);
  // Start and first token are summed over the three levels, which turns them back into places in
  // the whole table.
  return {g, c, j, group.start + chunk.start + chunk.part->starts[j],
          group.firstToken + chunk.firstToken + chunk.part->firstTokens[j]};
}

BlockTokenTable::Position BlockTokenTable::positionIn(const Data& data, qsizetype index) {
  if (index >= data.blockCount) {
    // The end position: the same group, chunk, index and start that stepBlock reaches after the
    // last block.
    return {qsizetype(data.groups.size()), 0, 0, data.length, data.tokenCount};
  }
  return descend(
      data, index, [](const auto& ref) { return ref.firstBlock; }, [](const Chunk&, qsizetype rest) { return rest; });
}

// Parts without tokens share their first token index with the next part, so
// the last part whose first index is at most the token's is the one holding it.
BlockTokenTable::Position BlockTokenTable::positionOfToken(const Data& data, qsizetype index) {
  return descend(
      data, index, [](const auto& ref) { return ref.firstToken; },
      [](const Chunk& chunk, qsizetype rest) {
        // With blocks of 2, 0 and 1 tokens the first tokens are 0, 2, 2, and token 2 resolves to
        // the third block, past the one without tokens. The index must be below the token count;
        // the count itself would land on the last block.
        return lastAtMost(chunk.firstTokens, qsizetype(chunk.firstTokens.size()) - 1, rest,
                          [](qsizetype first) { return first; });
      });
}

const ParsedBlock& BlockTokenTable::blockAt(const Data& data, const Position& at) {
  return data.groups[at.group].part->chunks[at.chunk].part->blocks[at.index];
}

Block BlockTokenTable::block(qsizetype index) const {
  Q_ASSERT_X(index >= 0 && index < blockCount(), "BlockTokenTable::block", "index out of range");
  const Position at = position(index);
  const ParsedBlock& stored = blockAt(*data_, at);
  // A stored block has no start of its own; it comes from the position.
  return Block{stored.kind, platform::Range(at.start, stored.length)};
}

// The reference points into chunk storage, so it holds only while something keeps that chunk
// alive.
const ParsedBlock& BlockTokenTable::parsedBlock(qsizetype index) const {
  Q_ASSERT_X(index >= 0 && index < blockCount(), "BlockTokenTable::parsedBlock", "index out of range");
  return blockAt(*data_, position(index));
}

// Counts the equal blocks at the start and at the end of two tables. Parts shared by pointer are
// skipped whole, so tables made from one another by `replacing` compare cheaply. The counts may
// fall short of the real match, since the walk stops inside the first chunk that differs, but the
// blocks counted are equal.
BlockTokenTable::CommonBlocks BlockTokenTable::commonBlocks(const BlockTokenTable& before) const {
  if (!data_ || !before.data_) return {};
  // All blocks count as leading and none as trailing, so the two never add up to more than the
  // table.
  if (data_ == before.data_) return {blockCount(), 0};
  // Shared groups, then shared chunks of the first group that differs, then
  // equal blocks of the first chunk that differs. `at(parts, i)` reads the
  // i-th part from the start, or from the end when `fromEnd` is set.
  const auto count = [](const Data& a, const Data& b, bool fromEnd) {
    const auto at = [fromEnd](const auto& parts, std::size_t i) -> const auto& {
      return fromEnd ? parts[parts.size() - 1 - i] : parts[i];
    };
    qsizetype blocks = 0;
    std::size_t g = 0;
    for (; g < a.groups.size() && g < b.groups.size() && at(a.groups, g).part == at(b.groups, g).part; ++g)
      blocks += at(a.groups, g).blockCount;
    // One table ran out of groups, so there is nothing left to compare.
    if (g == a.groups.size() || g == b.groups.size()) return blocks;
    const std::vector<ChunkRef>& chunksA = at(a.groups, g).part->chunks;
    const std::vector<ChunkRef>& chunksB = at(b.groups, g).part->chunks;
    std::size_t c = 0;
    for (; c < chunksA.size() && c < chunksB.size() && at(chunksA, c).part == at(chunksB, c).part; ++c)
      blocks += at(chunksA, c).blockCount;
    if (c == chunksA.size() || c == chunksB.size()) return blocks;
    const std::vector<ParsedBlock>& blocksA = at(chunksA, c).part->blocks;
    const std::vector<ParsedBlock>& blocksB = at(chunksB, c).part->blocks;
    std::size_t k = 0;
    while (k < blocksA.size() && k < blocksB.size() && at(blocksA, k) == at(blocksB, k)) ++k;
    return blocks + qsizetype(k);
  };
  const qsizetype shorter = std::min(blockCount(), before.blockCount());
  const qsizetype leading = std::min(count(*data_, *before.data_, false), shorter);
  // The trailing run may not reuse blocks already counted as leading. Going from two equal blocks
  // to three of the same, both walks count 2; leading stays 2 and trailing becomes 0, which leaves
  // one inserted block.
  const qsizetype trailing = std::min(count(*data_, *before.data_, true), shorter - leading);
  return {leading, trailing};
}

// The block count itself is allowed and gives the end position.
BlockTokenTable::Position BlockTokenTable::position(qsizetype index) const {
  Q_ASSERT_X(index >= 0 && index <= blockCount(), "BlockTokenTable::position", "index out of range");
  if (!data_) return {};
  return positionIn(*data_, index);
}

MarkdownToken BlockTokenTable::token(qsizetype index) const {
  Q_ASSERT_X(index >= 0 && index < tokenCount(), "BlockTokenTable::token", "index out of range");
  return *TokenIterator(*this, index);
}

// An offset on a boundary belongs to the block starting there. Offsets outside the text go to the
// nearest end: with lengths 10 and 5, offset 10 gives block 1, as do 15 and beyond, and a negative
// one gives block 0. An empty table answers 0.
qsizetype BlockTokenTable::blockHolding(qsizetype offset) const {
  if (!data_) return 0;
  const Position at = descend(
      *data_, offset, [](const auto& ref) { return ref.start; },
      [](const Chunk& chunk, qsizetype rest) {
        return lastAtMost(chunk.starts, qsizetype(chunk.starts.size()) - 1, rest,
                          [](qsizetype start) { return start; });
      });
  return indexOf(*data_, at);
}

qsizetype BlockTokenTable::blockOfToken(qsizetype index) const {
  Q_ASSERT_X(index >= 0 && index < tokenCount(), "BlockTokenTable::blockOfToken", "index out of range");
  if (!data_) return 0;
  return indexOf(*data_, positionOfToken(*data_, index));
}

// Turns a position back into a block index; the end position has no group to read and must not be
// passed.
qsizetype BlockTokenTable::indexOf(const Data& data, const Position& at) {
  const GroupRef& group = data.groups[at.group];
  return group.firstBlock + group.part->chunks[at.chunk].firstBlock + at.index;
}

// Gives a new table with `count` blocks from `first` on replaced by `blocks`; this table is
// unchanged. Chunks and groups outside the touched stretch are shared between the two, which is
// also what `commonBlocks` relies on to skip them.
BlockTokenTable BlockTokenTable::replacing(qsizetype first, qsizetype count, std::vector<ParsedBlock> blocks) const {
  const qsizetype total = blockCount();
  first = std::clamp<qsizetype>(first, 0, total);
  // `first` must be clamped before this, as it limits how many blocks can follow.
  count = std::clamp<qsizetype>(count, 0, total - first);
  if (!data_) return BlockTokenTable(std::move(blocks));

  // The chunks from the one holding the first replaced block (or the last
  // chunk, to append) to the one holding the last are rebuilt with their
  // other blocks, and so are the groups holding them; the groups before are
  // kept and those after moved.
  const qsizetype firstHeld = first == total ? total - 1 : first;
  const Position from = positionIn(*data_, firstHeld);
  // With a count of 0, `first + count - 1` lies before the held block, so the maximum keeps `to`
  // on the same block as `from`. For first 10, count 3 ends at block 12 and count 0 at block 10.
  const Position to = positionIn(*data_, std::max(first + count - 1, firstHeld));
  const auto& groups = data_->groups;

  std::vector<ParsedBlock> merged;
  for (qsizetype g = from.group; g <= to.group; ++g) {
    const GroupRef& group = groups[g];
    const auto& chunks = group.part->chunks;
    const qsizetype cFrom = g == from.group ? from.chunk : 0;
    const qsizetype cTo = g == to.group ? to.chunk : qsizetype(chunks.size()) - 1;
    for (qsizetype c = cFrom; c <= cTo; ++c) {
      const auto& stored = chunks[c].part->blocks;
      const qsizetype firstIndex = group.firstBlock + chunks[c].firstBlock;
      for (qsizetype i = 0; i < qsizetype(stored.size()); ++i) {
        const qsizetype index = firstIndex + i;
        // The new blocks go in when the walk reaches `first`, before the test that drops old ones,
        // so a count of 0 inserts them ahead of that block.
        if (index == first) {
          for (ParsedBlock& block : blocks) merged.push_back(std::move(block));
        }
        // Copied rather than moved, because the stored chunk still belongs to this table and
        // perhaps others.
        if (index < first || index >= first + count) merged.push_back(stored[i]);
      }
    }
  }
  // When appending, the walk never meets index `total`, so the new blocks are added after it.
  if (first == total) {
    for (ParsedBlock& block : blocks) merged.push_back(std::move(block));
  }

  // The untouched chunks before and after the rebuilt ones, in the first and last groups, are
  // taken over as refs and share their contents.
  std::vector<ChunkRef> chunks(groups[from.group].part->chunks.begin(),
                               groups[from.group].part->chunks.begin() + from.chunk);
  // Only the merged blocks are cut again. If none are left, this adds no chunk.
  for (ChunkRef& chunk : chunksOf(std::move(merged))) chunks.push_back(std::move(chunk));
  const auto& lastChunks = groups[to.group].part->chunks;
  chunks.insert(chunks.end(), lastChunks.begin() + to.chunk + 1, lastChunks.end());

  std::vector<GroupRef> rebuilt(groups.begin(), groups.begin() + from.group);
  for (GroupRef& group : groupsOf(std::move(chunks))) rebuilt.push_back(std::move(group));
  rebuilt.insert(rebuilt.end(), groups.begin() + to.group + 1, groups.end());

  BlockTokenTable table;
  // `build` places every group anew, which moves the offsets of the groups after the edit; if no
  // block remains, the new table has no data.
  table.data_ = build(std::move(rebuilt));
  return table;
}

Blocks BlockTokenTable::blocks() const {
  Blocks result;
  result.reserve(blockCount());
  for (BlockIterator it(*this, 0), end(*this, blockCount()); it != end; ++it) result.append(*it);
  return result;
}

TokenList BlockTokenTable::tokens() const {
  TokenList result;
  result.reserve(tokenCount());
  // Dereferencing shifts each token by its block's start, so the list holds places in the whole
  // text.
  for (TokenIterator it(*this, 0), end(*this, tokenCount()); it != end; ++it) result.append(*it);
  return result;
}

// Iterators: each keeps the place of its block, so stepping is constant time.

namespace {

// Steps `at` to the next block of `data`, across chunks and groups.
template <typename Data, typename Position>
void stepBlock(const Data& data, Position& at, qsizetype length) {
  // `length` is that of the block being left. The first token is not advanced here; callers keep
  // it themselves.
  at.start += length;
  const auto& chunks = data.groups[at.group].part->chunks;
  if (++at.index < chunks[at.chunk].blockCount) return;
  at.index = 0;
  if (++at.chunk < qsizetype(chunks.size())) return;
  at.chunk = 0;
  // After the last block this is one past the last group, where no block may be read.
  ++at.group;
}

}  // namespace

BlockTokenTable::BlockIterator::BlockIterator(const Data* data, qsizetype index) : IteratorBase(data, index) {
  // For an index outside the table the place keeps its default and must not be read.
  if (data_ && index_ >= 0 && index_ < data_->blockCount) at_ = positionIn(*data_, index_);
}

Block BlockTokenTable::BlockIterator::operator*() const {
  Q_ASSERT_X(data_ && index_ >= 0 && index_ < data_->blockCount, "BlockIterator", "dereferenced out of range");
  const ParsedBlock& stored = blockAt(*data_, at_);
  return Block{stored.kind, platform::Range(at_.start, stored.length)};
}

const ParsedBlock& BlockTokenTable::BlockIterator::parsedBlock() const {
  Q_ASSERT_X(data_ && index_ >= 0 && index_ < data_->blockCount, "BlockIterator", "dereferenced out of range");
  return blockAt(*data_, at_);
}

BlockTokenTable::BlockIterator& BlockTokenTable::BlockIterator::operator++() {
  ++index_;
  // Past the last block only the index moves; the place stays on that last block.
  if (!data_ || index_ >= data_->blockCount) return *this;
  const ParsedBlock& stored = blockAt(*data_, at_);
  // Token count and length are those of the block being left, so both are used before the place
  // moves on.
  at_.firstToken += stored.tokens.size();
  stepBlock(*data_, at_, stored.length);
  return *this;
}

BlockTokenTable::TokenIterator::TokenIterator(const Data* data, qsizetype index) : IteratorBase(data, index) {
  if (!data_ || index_ < 0 || index_ >= data_->tokenCount) return;
  at_ = positionOfToken(*data_, index_);
  // The token's index within its block, as `at_.firstToken` is the table-wide index of the block's
  // first one.
  inBlock_ = index_ - at_.firstToken;
}

MarkdownToken BlockTokenTable::TokenIterator::operator*() const {
  // Stored tokens are relative to their block, which lets a block keep them when the text before
  // it changes; a block at 0 needs no shift.
  return at_.start == 0 ? stored() : stored().shifted(at_.start);
}

// The kind does not depend on the place, so it is read without making a shifted copy.
const MarkdownTokenKind& BlockTokenTable::TokenIterator::kind() const { return stored().kind; }

const MarkdownToken& BlockTokenTable::TokenIterator::stored() const {
  Q_ASSERT_X(data_ && index_ >= 0 && index_ < data_->tokenCount, "TokenIterator", "dereferenced out of range");
  return blockAt(*data_, at_).tokens[inBlock_];
}

BlockTokenTable::TokenIterator& BlockTokenTable::TokenIterator::operator++() {
  ++index_;
  if (!data_ || index_ >= data_->tokenCount) return *this;
  if (++inBlock_ < blockAt(*data_, at_).tokens.size()) return *this;
  // On to the next block that has tokens; one exists, as tokens are left.
  inBlock_ = 0;
  // All tokens before `index_` are behind now, and blocks without tokens do not change the count,
  // so this is right for whichever block the loop stops at.
  at_.firstToken = index_;
  do {
    // Steps at least once, to leave the finished block. The length is read from the current block
    // before the call moves the place.
    stepBlock(*data_, at_, blockAt(*data_, at_).length);
    Q_ASSERT(at_.group < qsizetype(data_->groups.size()));
  } while (blockAt(*data_, at_).tokens.isEmpty());
  return *this;
}

}  // namespace nv
