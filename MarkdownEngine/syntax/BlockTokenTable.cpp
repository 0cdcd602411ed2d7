/*
 * Keeps the blocks of a text with their tokens in chunks that tables share, so that an edit
 * rebuilds the chunks it touches and only refers anew to the others. Token positions count from
 * their block and block positions from their chunk; the reference to a chunk adds how much text
 * and how many blocks and tokens precede it. A lookup searches the references by halving, then the
 * running sums inside the chunk found. Iterators search once and then step from block to block. A
 * table without blocks holds no data at all.
 */
#include "MarkdownEngine/syntax/BlockTokenTable.h"

#include <algorithm>
#include <utility>

namespace nv {

namespace {

// Chunks are cut to about this many blocks; a rebuilt chunk may grow to
// twice as many before it is cut again.
constexpr qsizetype chunkSize = 128;

// The last entry of the sorted `values` that is at most `value`; 0 when none is.
template <typename Values, typename Key>
qsizetype lastAtMost(const Values& values, qsizetype count, qsizetype value, Key key) {
  // Ends with `low` at the first key above `value`, so among equal keys the last one wins: for
  // keys 0, 4, 4, 7 and value 4, `low` stops at 3 and the answer is 2.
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

// What MarkdownToken::shifted gives, without a second copy.
MarkdownToken shiftedToken(const MarkdownToken& token, qsizetype delta) {
  if (delta == 0) return token;
  return token.shifted(delta);
}

}  // namespace

BlockTokenTable::BlockTokenTable(std::vector<ParsedBlock> blocks) {
  if (blocks.empty()) return;
  auto data = std::make_shared<Data>();
  appendChunks(*data, std::move(blocks));
  data_ = std::move(data);
}

// Both lists of running sums get one entry more than there are blocks. That closing entry is the
// chunk's total, which appendChunk reads; searches leave it out of their count.
std::shared_ptr<const BlockTokenTable::Chunk> BlockTokenTable::makeChunk(std::vector<ParsedBlock> blocks) {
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
  chunk->starts.push_back(start);
  chunk->firstTokens.push_back(firstToken);
  chunk->blocks = std::move(blocks);
  return chunk;
}

void BlockTokenTable::appendChunk(Data& data, std::shared_ptr<const Chunk> chunk) {
  const auto blockCount = qsizetype(chunk->blocks.size());
  if (blockCount == 0) return;
  // Read before the chunk is moved into its reference, which takes the totals so far as its
  // offsets; only then do the totals grow.
  const qsizetype length = chunk->starts.back();
  const qsizetype tokenCount = chunk->firstTokens.back();
  data.chunks.push_back({std::move(chunk), data.length, data.blockCount, data.tokenCount});
  data.blockCount += blockCount;
  data.tokenCount += tokenCount;
  data.length += length;
}

void BlockTokenTable::appendChunks(Data& data, std::vector<ParsedBlock> blocks) {
  const auto total = qsizetype(blocks.size());
  if (total == 0) return;
  // Even pieces of at most twice the usual size.
  const qsizetype pieces = std::max<qsizetype>(total / chunkSize, 1);
  qsizetype taken = 0;
  for (qsizetype piece = 0; piece < pieces; ++piece) {
    // With 300 blocks there are two pieces, ending at 150 and 300; with 255 there is one. The last
    // end equals the total, so no block is dropped to rounding.
    const qsizetype end = total * (piece + 1) / pieces;
    std::vector<ParsedBlock> part(std::make_move_iterator(blocks.begin() + taken),
                                  std::make_move_iterator(blocks.begin() + end));
    appendChunk(data, makeChunk(std::move(part)));
    taken = end;
  }
}

// An index at or past the block count gives the end position, one past the last chunk with the
// full length and token count. That serves as the end of a span but must not be used to read a
// block.
BlockTokenTable::Position BlockTokenTable::positionIn(const Data& data, qsizetype index) {
  if (index >= data.blockCount) {
    return {qsizetype(data.chunks.size()), 0, data.length, data.tokenCount};
  }
  const qsizetype chunk = lastAtMost(data.chunks, qsizetype(data.chunks.size()), index,
                                     [](const ChunkRef& ref) { return ref.firstBlock; });
  const ChunkRef& ref = data.chunks[chunk];
  const qsizetype inChunk = index - ref.firstBlock;
  return {chunk, inChunk, ref.start + ref.chunk->starts[inChunk], ref.firstToken + ref.chunk->firstTokens[inChunk]};
}

qsizetype BlockTokenTable::chunkOfToken(const Data& data, qsizetype index) {
  // The last chunk starting at or before the token: chunks without tokens
  // share their first index with the next one and are passed over.
  return lastAtMost(data.chunks, qsizetype(data.chunks.size()), index,
                    [](const ChunkRef& ref) { return ref.firstToken; });
}

Block BlockTokenTable::block(qsizetype index) const {
  const Position at = position(index);
  const ParsedBlock& stored = data_->chunks[at.chunk].chunk->blocks[at.index];
  return Block{stored.kind, platform::Range(at.start, stored.length)};
}

// The reference points into a shared chunk and holds only while some table keeps that chunk. The
// tokens in it are still relative to the block.
const ParsedBlock& BlockTokenTable::parsedBlock(qsizetype index) const {
  const Position at = position(index);
  return data_->chunks[at.chunk].chunk->blocks[at.index];
}

BlockTokenTable::Position BlockTokenTable::position(qsizetype index) const {
  if (!data_) return {};
  return positionIn(*data_, index);
}

MarkdownToken BlockTokenTable::token(qsizetype index) const { return *TokenIterator(*this, index); }

qsizetype BlockTokenTable::blockHolding(qsizetype offset) const {
  if (!data_) return 0;
  const qsizetype chunk =
      lastAtMost(data_->chunks, qsizetype(data_->chunks.size()), offset, [](const ChunkRef& ref) { return ref.start; });
  const ChunkRef& ref = data_->chunks[chunk];
  const auto& starts = ref.chunk->starts;
  // Without the closing total in the count, an offset at or past the end of the text gives the
  // last block. For starts 0, 10, 25 and total 40 in a chunk that begins at 100, offset 112
  // becomes 12 and finds the second block.
  return ref.firstBlock + lastAtMost(starts, qsizetype(starts.size()) - 1, offset - ref.start,
                                     [](qsizetype start) { return start; });
}

qsizetype BlockTokenTable::blockOfToken(qsizetype index) const {
  if (!data_) return 0;
  const qsizetype chunk = chunkOfToken(*data_, index);
  const ChunkRef& ref = data_->chunks[chunk];
  const auto& firstTokens = ref.chunk->firstTokens;
  // A block without tokens shares its first index with the next block, and the search takes the
  // later one. Blocks with 2, 0 and 3 tokens start at 0, 2 and 2, so token 2 belongs to the third.
  return ref.firstBlock + lastAtMost(firstTokens, qsizetype(firstTokens.size()) - 1, index - ref.firstToken,
                                     [](qsizetype first) { return first; });
}

// Leaves this table as it is and returns a new one. A `count` of 0 inserts before `first`, and a
// `first` equal to the block count appends.
BlockTokenTable BlockTokenTable::replacing(qsizetype first, qsizetype count, std::vector<ParsedBlock> blocks) const {
  const qsizetype total = blockCount();
  first = std::clamp<qsizetype>(first, 0, total);
  count = std::clamp<qsizetype>(count, 0, total - first);
  if (!data_) return BlockTokenTable(std::move(blocks));

  // The chunks holding the replaced blocks (or the one to insert into) are
  // rebuilt with their other blocks; those before are kept, those after moved.
  const auto& chunks = data_->chunks;
  const auto chunkCount = qsizetype(chunks.size());
  // An append has no block at `first`, so the last chunk is rebuilt instead. `total` is at least 1
  // here, since data is kept only when there are blocks.
  const Position from = position(first == total ? total - 1 : first);
  // With a `count` of 0, `first + count - 1` would fall before `first`, perhaps in the chunk
  // before; the maximum keeps both ends on the same block.
  const Position to = position(std::max(first + count - 1, first == total ? total - 1 : first));
  const qsizetype firstChunk = from.chunk;
  const qsizetype lastChunk = std::max(to.chunk, firstChunk);

  std::vector<ParsedBlock> merged;
  const qsizetype firstChunkStart = chunks[firstChunk].firstBlock;
  const qsizetype afterLastChunk = chunks[lastChunk].firstBlock + qsizetype(chunks[lastChunk].chunk->blocks.size());
  merged.reserve(std::size_t(afterLastChunk - firstChunkStart - count) + blocks.size());
  for (qsizetype c = firstChunk; c <= lastChunk; ++c) {
    const ChunkRef& ref = chunks[c];
    const auto& stored = ref.chunk->blocks;
    for (qsizetype i = 0; i < qsizetype(stored.size()); ++i) {
      const qsizetype index = ref.firstBlock + i;
      // Holds at most once, so the new blocks are moved from a single time. When appending it
      // never holds, and they are added after the loop.
      if (index == first) {
        for (ParsedBlock& block : blocks) merged.push_back(std::move(block));
      }
      if (index < first || index >= first + count) merged.push_back(stored[i]);
    }
  }
  if (first == total) {
    for (ParsedBlock& block : blocks) merged.push_back(std::move(block));
  }

  auto data = std::make_shared<Data>();
  data->chunks.reserve(chunks.size() + 2);
  // Adding a kept chunk again computes its offsets from the new totals, so the chunks after the
  // edit move without their blocks or tokens being changed.
  for (qsizetype c = 0; c < firstChunk; ++c) appendChunk(*data, chunks[c].chunk);
  appendChunks(*data, std::move(merged));
  for (qsizetype c = lastChunk + 1; c < chunkCount; ++c) appendChunk(*data, chunks[c].chunk);
  BlockTokenTable table;
  // Keeps the rule that data means at least one block, on which the lookups rely when they take a
  // chunk without checking.
  if (data->blockCount > 0) table.data_ = std::move(data);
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
  for (TokenIterator it(*this, 0), end(*this, tokenCount()); it != end; ++it) result.append(*it);
  return result;
}

// Iterators

BlockTokenTable::BlockIterator::BlockIterator(const Data* data, qsizetype index) : data_(data), index_(index) {
  // An end iterator skips the search and keeps a default position, so it may be compared but not
  // dereferenced.
  if (data_ && index_ >= 0 && index_ < data_->blockCount) at_ = positionIn(*data_, index_);
}

Block BlockTokenTable::BlockIterator::operator*() const {
  const ParsedBlock& stored = data_->chunks[at_.chunk].chunk->blocks[at_.index];
  return Block{stored.kind, platform::Range(at_.start, stored.length)};
}

BlockTokenTable::BlockIterator& BlockTokenTable::BlockIterator::operator++() {
  ++index_;
  if (!data_ || index_ >= data_->blockCount) return *this;
  const Chunk& chunk = *data_->chunks[at_.chunk].chunk;
  // Adds the size of the block being left, so it must come before the index advances.
  at_.start += chunk.blocks[at_.index].length;
  at_.firstToken += chunk.blocks[at_.index].tokens.size();
  if (++at_.index == qsizetype(chunk.blocks.size())) {
    ++at_.chunk;
    at_.index = 0;
  }
  return *this;
}

BlockTokenTable::TokenIterator::TokenIterator(const Data* data, qsizetype index) : data_(data), index_(index) {
  if (!data_ || index_ < 0 || index_ >= data_->tokenCount) return;
  const qsizetype chunk = chunkOfToken(*data_, index_);
  const ChunkRef& ref = data_->chunks[chunk];
  const auto& firstTokens = ref.chunk->firstTokens;
  const qsizetype inChunk = lastAtMost(firstTokens, qsizetype(firstTokens.size()) - 1, index_ - ref.firstToken,
                                       [](qsizetype first) { return first; });
  at_ = {chunk, inChunk, ref.start + ref.chunk->starts[inChunk], ref.firstToken + firstTokens[inChunk]};
  inBlock_ = index_ - at_.firstToken;
}

MarkdownToken BlockTokenTable::TokenIterator::operator*() const {
  const ParsedBlock& stored = data_->chunks[at_.chunk].chunk->blocks[at_.index];
  return shiftedToken(stored.tokens[inBlock_], at_.start);
}

BlockTokenTable::TokenIterator& BlockTokenTable::TokenIterator::operator++() {
  ++index_;
  if (!data_ || index_ >= data_->tokenCount) return *this;
  if (++inBlock_ < data_->chunks[at_.chunk].chunk->blocks[at_.index].tokens.size()) return *this;
  // On to the next block that has tokens.
  inBlock_ = 0;
  // The token now reached is the first of the block about to be found, because blocks without
  // tokens in between add nothing to the count.
  at_.firstToken = index_;
  // Needs no check for the last chunk: `index_` is below the token count, so a later block with
  // tokens exists. The lengths of skipped blocks still count towards the start.
  for (;;) {
    const Chunk& chunk = *data_->chunks[at_.chunk].chunk;
    at_.start += chunk.blocks[at_.index].length;
    if (++at_.index == qsizetype(chunk.blocks.size())) {
      ++at_.chunk;
      at_.index = 0;
    }
    if (!data_->chunks[at_.chunk].chunk->blocks[at_.index].tokens.isEmpty()) return *this;
  }
}

}  // namespace nv
