// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The blocks of one text with their tokens, stored so that an edit costs
// only the blocks it touches. Each block keeps its length and its tokens
// relative to its own start. Blocks sit in chunks of about 64, chunks in
// groups of about 64, and only chunks and groups record where they begin.
// Replacing a few blocks rebuilds one chunk and one group and moves the
// start of the groups after them; every other group and chunk, and every
// token list, is shared with the table it came from, so an edit touches a
// few hundred entries whatever the length of the text. Immutable once built,
// so copies are cheap and safe to share across threads.
#include <QList>
#include <memory>
#include <vector>

#include "MarkdownEngine/syntax/model/Block.h"
#include "MarkdownEngine/syntax/model/MarkdownToken.h"

namespace nv {

// One block of a table: its kind, its length and its tokens, relative to
// the block's start.
struct ParsedBlock {
  BlockKind kind;
  qsizetype length = 0;
  TokenList tokens;
  friend bool operator==(const ParsedBlock&, const ParsedBlock&) = default;
};

class BlockTokenTable {
 public:
  // Where one block sits: its group, its chunk in the group, its place in
  // the chunk, its start in the text and the index of its first token.
  struct Position {
    qsizetype group = 0;
    qsizetype chunk = 0;
    qsizetype index = 0;
    qsizetype start = 0;
    qsizetype firstToken = 0;
  };

  BlockTokenTable() = default;
  explicit BlockTokenTable(std::vector<ParsedBlock> blocks);
  // The blocks of `pieces` in order, each piece stored as it is: a piece
  // holds at least one block and at most `pieceLimit`. Made this way, long
  // lists of blocks built side by side are never moved into one.
  static constexpr qsizetype pieceLimit = 64;
  static BlockTokenTable fromPieces(std::vector<std::vector<ParsedBlock>> pieces);

  qsizetype blockCount() const { return data_ ? data_->blockCount : 0; }
  qsizetype tokenCount() const { return data_ ? data_->tokenCount : 0; }
  // The sum of the block lengths: the length of the text the table tiles.
  qsizetype length() const { return data_ ? data_->length : 0; }

  // Block `index` (0 ≤ index < blockCount) in text coordinates.
  Block block(qsizetype index) const;
  // Token `index` (0 ≤ index < tokenCount) in text coordinates.
  MarkdownToken token(qsizetype index) const;
  // Block `index` as stored, relative to its start.
  const ParsedBlock& parsedBlock(qsizetype index) const;
  // Where block `index` sits; `index` may be blockCount (just past the end).
  Position position(qsizetype index) const;
  // The last block starting at or before `offset`; 0 when none does.
  qsizetype blockHolding(qsizetype offset) const;
  // The block holding token `index`.
  qsizetype blockOfToken(qsizetype index) const;

  // A table with blocks [first, first + count) replaced by `blocks`; this
  // one is left as it is and shares everything else with the result.
  BlockTokenTable replacing(qsizetype first, qsizetype count, std::vector<ParsedBlock> blocks) const;

  // Every block and every token, in text coordinates.
  Blocks blocks() const;
  TokenList tokens() const;

  // Whether both are the same stored table (two empty tables are).
  bool isSharedWith(const BlockTokenTable& other) const { return data_ == other.data_; }

  // How many blocks at the start and at the end this table has in common
  // with `before` (equal blocks, in the same order), found through the parts
  // an edit left shared; the two counts never overlap in either table.
  struct CommonBlocks {
    qsizetype leading = 0;
    qsizetype trailing = 0;
  };
  CommonBlocks commonBlocks(const BlockTokenTable& before) const;

  class BlockIterator;
  class TokenIterator;

 private:
  template <typename Derived, typename Value>
  class IteratorBase;

 public:
 private:
  struct Chunk {
    std::vector<ParsedBlock> blocks;
    // Each block's start from the chunk's start, then the chunk's length.
    std::vector<qsizetype> starts;
    // Each block's first token from the chunk's first, then the chunk's count.
    std::vector<qsizetype> firstTokens;
  };
  // A chunk or a group with its sizes, and where it begins in what holds it.
  template <typename Part>
  struct PartRef {
    std::shared_ptr<const Part> part;
    qsizetype blockCount = 0;
    qsizetype tokenCount = 0;
    qsizetype length = 0;
    qsizetype start = 0;
    qsizetype firstBlock = 0;
    qsizetype firstToken = 0;
  };
  using ChunkRef = PartRef<Chunk>;
  struct Group {
    // Starts and first indices from the group's own.
    std::vector<ChunkRef> chunks;
  };
  using GroupRef = PartRef<Group>;
  struct Data {
    std::vector<GroupRef> groups;
    qsizetype blockCount = 0;
    qsizetype tokenCount = 0;
    qsizetype length = 0;
  };

  static ChunkRef makeChunk(std::vector<ParsedBlock> blocks);
  static GroupRef makeGroup(std::vector<ChunkRef> chunks);
  // Appends `part` to `parts`, placed after those already there.
  template <typename Part>
  static void place(std::vector<PartRef<Part>>& parts, PartRef<Part> part);
  static std::shared_ptr<const Data> build(std::vector<GroupRef> groups);
  static std::vector<ChunkRef> chunksOf(std::vector<ParsedBlock> blocks);
  static std::vector<GroupRef> groupsOf(std::vector<ChunkRef> chunks);
  template <typename Key, typename Within>
  static Position descend(const Data& data, qsizetype value, Key key, Within within);
  static Position positionIn(const Data& data, qsizetype index);
  static qsizetype indexOf(const Data& data, const Position& at);
  static Position positionOfToken(const Data& data, qsizetype index);
  static const ParsedBlock& blockAt(const Data& data, const Position& at);

  std::shared_ptr<const Data> data_;
};

// What both iterators share: an index into the table, and the arithmetic
// and comparisons of a random-access iterator over it. `Derived` builds
// itself from (data, index) and steps forward in constant time.
template <typename Derived, typename Value>
class BlockTokenTable::IteratorBase {
 public:
  using iterator_category = std::random_access_iterator_tag;
  using value_type = Value;
  using difference_type = qsizetype;
  using pointer = void;
  using reference = Value;

  qsizetype index() const { return index_; }
  Value operator[](qsizetype n) const { return *(self() + n); }

  Derived operator++(int) {
    Derived old = self();
    ++self();
    return old;
  }
  Derived& operator--() { return self() = Derived(data_, index_ - 1); }
  Derived operator--(int) {
    Derived old = self();
    --self();
    return old;
  }
  Derived& operator+=(qsizetype n) { return self() = Derived(data_, index_ + n); }
  Derived& operator-=(qsizetype n) { return self() = Derived(data_, index_ - n); }
  friend Derived operator+(Derived it, qsizetype n) { return it += n; }
  friend Derived operator+(qsizetype n, Derived it) { return it += n; }
  friend Derived operator-(Derived it, qsizetype n) { return it -= n; }
  friend qsizetype operator-(const Derived& a, const Derived& b) { return a.index_ - b.index_; }
  friend bool operator==(const Derived& a, const Derived& b) { return a.index_ == b.index_; }
  friend auto operator<=>(const Derived& a, const Derived& b) { return a.index_ <=> b.index_; }

 protected:
  IteratorBase() = default;
  IteratorBase(const Data* data, qsizetype index) : data_(data), index_(index) {}

  const Data* data_ = nullptr;
  qsizetype index_ = 0;

 private:
  Derived& self() { return static_cast<Derived&>(*this); }
  const Derived& self() const { return static_cast<const Derived&>(*this); }
};

// Walks the blocks of a table in order, giving each in text coordinates.
class BlockTokenTable::BlockIterator : public IteratorBase<BlockIterator, Block> {
 public:
  using IteratorBase::operator++;

  BlockIterator() = default;
  BlockIterator(const BlockTokenTable& table, qsizetype index) : BlockIterator(table.data_.get(), index) {}
  BlockIterator(const Data* data, qsizetype index);

  Block operator*() const;
  BlockIterator& operator++();
  // The block as stored: its tokens relative to its start.
  const ParsedBlock& parsedBlock() const;

 private:
  Position at_;
};

// Walks the tokens of a table in order, giving each in text coordinates.
class BlockTokenTable::TokenIterator : public IteratorBase<TokenIterator, MarkdownToken> {
 public:
  using IteratorBase::operator++;

  TokenIterator() = default;
  TokenIterator(const BlockTokenTable& table, qsizetype index) : TokenIterator(table.data_.get(), index) {}
  TokenIterator(const Data* data, qsizetype index);

  MarkdownToken operator*() const;
  // The kind of the token `*this` would give, without making the token.
  const MarkdownTokenKind& kind() const;
  // The token as stored, relative to its block, and where the block starts:
  // `*this` is `stored()` moved by `blockStart()`.
  const MarkdownToken& stored() const;
  qsizetype blockStart() const { return at_.start; }
  TokenIterator& operator++();

 private:
  // The block holding the token and the token's place in it.
  Position at_;
  qsizetype inBlock_ = 0;
};

}  // namespace nv
