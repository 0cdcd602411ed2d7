// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tokens of one kind taken from a parse, in text order and none inside
// another, each with its index among the parse's tokens. Entries sit in
// chunks of up to 128, and each chunk carries an offset in units and one in
// indices that reading adds: moving every entry after an edit by its change
// in length costs one addition per chunk, not a rewrite of every token.
// Copies share the chunks; reads give tokens by value in text coordinates.
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "MarkdownEngine/syntax/model/MarkdownToken.h"
#include "Platform/text/Range.h"

namespace nv {

class ChunkedTokenList {
 public:
  // A chunk holds at most this many entries; a rebuilt one at least half as
  // many unless it is the last.
  static constexpr qsizetype chunkLimit = 128;

  class const_iterator;
  class IndexedView;
  using value_type = MarkdownToken;
  using iterator = const_iterator;

  ChunkedTokenList() = default;

  qsizetype size() const { return data_ ? data_->size : 0; }
  bool isEmpty() const { return size() == 0; }
  bool empty() const { return isEmpty(); }

  // Entry `i` (0 ≤ i < size): its token, its range and its index in the parse.
  MarkdownToken at(qsizetype i) const;
  MarkdownToken operator[](qsizetype i) const { return at(i); }
  platform::Range rangeAt(qsizetype i) const;
  qsizetype indexAt(qsizetype i) const;

  const_iterator begin() const;
  const_iterator end() const;
  const_iterator cbegin() const;
  const_iterator cend() const;

  // The entries as pairs of their index and their token, in order.
  IndexedView indexed() const;

  // Whether a non-empty `range` overlaps an entry, or an empty one lies in
  // one, both ends included; a binary search.
  bool meets(platform::Range range) const;
  // The last entry starting at or before `location`; -1 when none does.
  qsizetype lastStartingAtOrBefore(qsizetype location) const;

  // Adds an entry after the others: its index and its range come after
  // theirs.
  void append(qsizetype index, const MarkdownToken& token);

  // This list after an edit of its parse: the entries whose index lies in
  // [first, oldEnd) replaced by those of `fresh`, and every entry after
  // them moved by `indexShift` places and `shift` units. Only the chunks
  // around the change are rebuilt; this list is left as it is.
  ChunkedTokenList replacing(qsizetype first, qsizetype oldEnd, const ChunkedTokenList& fresh, qsizetype indexShift,
                             qsizetype shift) const;

  // Every token, in order.
  TokenList toList() const;
  // How many chunks hold the entries.
  qsizetype chunkCount() const { return data_ ? qsizetype(data_->chunks.size()) : 0; }

  friend bool operator==(const ChunkedTokenList& a, const ChunkedTokenList& b);

 private:
  // Entries as stored: reading adds the offsets of the chunk's reference.
  struct Chunk {
    std::vector<MarkdownToken> tokens;
    std::vector<qsizetype> indices;
  };
  struct ChunkRef {
    std::shared_ptr<Chunk> chunk;
    qsizetype firstEntry = 0;
    qsizetype shift = 0;
    qsizetype indexShift = 0;
  };
  struct Data {
    std::vector<ChunkRef> chunks;
    qsizetype size = 0;
  };
  struct Entry {
    qsizetype index = 0;
    MarkdownToken token;
  };

  // The chunk holding entry `i` (0 ≤ i < size).
  qsizetype chunkOf(qsizetype i) const;
  // The same, tried first at `hint` and the chunk after it, as a walk in
  // order finds it; `hint` is set to the chunk found.
  qsizetype chunkOf(qsizetype i, qsizetype& hint) const;
  MarkdownToken at(qsizetype i, qsizetype& hint) const;
  qsizetype indexAt(qsizetype i, qsizetype& hint) const;
  // The first entry whose key is at least `value`; keys grow along the entries.
  template <typename Key>
  qsizetype firstAtLeast(qsizetype value, Key key) const;
  // Entries [from, to) of the chunks [firstChunk, …) read in text coordinates
  // and moved by the given offsets, appended to `entries`.
  void collect(qsizetype from, qsizetype to, qsizetype indexShift, qsizetype shift, std::vector<Entry>& entries) const;
  // Appends `entries` to `data` in chunks of even size.
  static void appendChunks(Data& data, std::vector<Entry> entries);
  Data& mutableData();

  std::shared_ptr<Data> data_;
};

// Walks the entries in order, giving each token in text coordinates.
class ChunkedTokenList::const_iterator {
 public:
  using iterator_category = std::random_access_iterator_tag;
  using value_type = MarkdownToken;
  using difference_type = qsizetype;
  using pointer = void;
  using reference = MarkdownToken;

  const_iterator() = default;
  const_iterator(const ChunkedTokenList* list, qsizetype position) : list_(list), position_(position) {}

  MarkdownToken operator*() const { return list_->at(position_, chunk_); }
  MarkdownToken operator[](qsizetype n) const { return list_->at(position_ + n, chunk_); }
  // The entry's place in the list and its index in the parse.
  qsizetype position() const { return position_; }
  qsizetype index() const { return list_->indexAt(position_, chunk_); }

  const_iterator& operator++() { return ++position_, *this; }
  const_iterator operator++(int) {
    const_iterator old = *this;
    ++position_;
    return old;
  }
  const_iterator& operator--() { return --position_, *this; }
  const_iterator operator--(int) {
    const_iterator old = *this;
    --position_;
    return old;
  }
  const_iterator& operator+=(qsizetype n) { return position_ += n, *this; }
  const_iterator& operator-=(qsizetype n) { return position_ -= n, *this; }
  friend const_iterator operator+(const_iterator it, qsizetype n) { return it += n; }
  friend const_iterator operator+(qsizetype n, const_iterator it) { return it += n; }
  friend const_iterator operator-(const_iterator it, qsizetype n) { return it -= n; }
  friend qsizetype operator-(const const_iterator& a, const const_iterator& b) { return a.position_ - b.position_; }
  friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.position_ == b.position_; }
  friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.position_ <=> b.position_; }

 private:
  const ChunkedTokenList* list_ = nullptr;
  qsizetype position_ = 0;
  // The chunk of the last entry read.
  mutable qsizetype chunk_ = -1;
};

// The entries as (index, token) pairs: `for (const auto& [index, token] : list.indexed())`.
class ChunkedTokenList::IndexedView {
 public:
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::pair<qsizetype, MarkdownToken>;
    using difference_type = qsizetype;
    using pointer = void;
    using reference = value_type;

    iterator() = default;
    iterator(const ChunkedTokenList* list, qsizetype position) : list_(list), position_(position) {}
    value_type operator*() const { return {list_->indexAt(position_, chunk_), list_->at(position_, chunk_)}; }
    iterator& operator++() { return ++position_, *this; }
    iterator operator++(int) {
      iterator old = *this;
      ++position_;
      return old;
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.position_ == b.position_; }

   private:
    const ChunkedTokenList* list_ = nullptr;
    qsizetype position_ = 0;
    mutable qsizetype chunk_ = -1;
  };

  explicit IndexedView(const ChunkedTokenList* list) : list_(list) {}
  iterator begin() const { return {list_, 0}; }
  iterator end() const { return {list_, list_->size()}; }

 private:
  const ChunkedTokenList* list_;
};

inline ChunkedTokenList::IndexedView ChunkedTokenList::indexed() const { return IndexedView(this); }
inline ChunkedTokenList::const_iterator ChunkedTokenList::begin() const { return {this, 0}; }
inline ChunkedTokenList::const_iterator ChunkedTokenList::end() const { return {this, size()}; }
inline ChunkedTokenList::const_iterator ChunkedTokenList::cbegin() const { return begin(); }
inline ChunkedTokenList::const_iterator ChunkedTokenList::cend() const { return end(); }

}  // namespace nv
