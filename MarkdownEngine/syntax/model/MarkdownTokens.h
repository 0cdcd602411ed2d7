// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tokens and the blocks of a whole text as the tokenizer hands them out:
// read-only sequences in text coordinates over one shared BlockTokenTable,
// so that copying them, and updating them after an edit, never touches the
// blocks and tokens an edit leaves alone. Elements are produced on reading
// (by value); index, iterate or search them like any random-access list.
#include <initializer_list>

#include "MarkdownEngine/syntax/model/Block.h"
#include "MarkdownEngine/syntax/model/BlockTokenTable.h"
#include "MarkdownEngine/syntax/model/MarkdownToken.h"

namespace nv {

class MarkdownTokens {
 public:
  using value_type = MarkdownToken;
  using const_iterator = BlockTokenTable::TokenIterator;
  using iterator = const_iterator;

  MarkdownTokens() = default;
  explicit MarkdownTokens(BlockTokenTable table) : table_(std::move(table)) {}
  // A plain list of tokens in text coordinates.
  MarkdownTokens(TokenList tokens);
  MarkdownTokens(std::initializer_list<MarkdownToken> tokens) : MarkdownTokens(TokenList(tokens)) {}

  qsizetype size() const { return table_.tokenCount(); }
  bool isEmpty() const { return size() == 0; }
  bool empty() const { return isEmpty(); }
  MarkdownToken operator[](qsizetype index) const { return table_.token(index); }
  MarkdownToken at(qsizetype index) const { return table_.token(index); }
  MarkdownToken first() const { return table_.token(0); }
  MarkdownToken last() const { return table_.token(size() - 1); }

  const_iterator begin() const { return const_iterator(table_, 0); }
  const_iterator end() const { return const_iterator(table_, size()); }

  TokenList toList() const { return table_.tokens(); }
  // The table behind the tokens, with their blocks when the tokenizer made them.
  const BlockTokenTable& table() const { return table_; }
  bool isSharedWith(const MarkdownTokens& other) const { return table_.isSharedWith(other.table_); }

  friend bool operator==(const MarkdownTokens& a, const MarkdownTokens& b);

 private:
  BlockTokenTable table_;
};

// The blocks of a parse state, sharing their table with its tokens.
class BlockList {
 public:
  using value_type = Block;
  using const_iterator = BlockTokenTable::BlockIterator;
  using iterator = const_iterator;

  BlockList() = default;
  explicit BlockList(BlockTokenTable table) : table_(std::move(table)) {}
  // Plain blocks that tile a text from its start, with no tokens.
  explicit BlockList(const Blocks& blocks);

  qsizetype size() const { return table_.blockCount(); }
  bool isEmpty() const { return size() == 0; }
  bool empty() const { return isEmpty(); }
  Block operator[](qsizetype index) const { return table_.block(index); }
  Block at(qsizetype index) const { return table_.block(index); }
  Block first() const { return table_.block(0); }
  Block last() const { return table_.block(size() - 1); }

  const_iterator begin() const { return const_iterator(table_, 0); }
  const_iterator end() const { return const_iterator(table_, size()); }

  Blocks toList() const { return table_.blocks(); }
  const BlockTokenTable& table() const { return table_; }
  bool isSharedWith(const BlockList& other) const { return table_.isSharedWith(other.table_); }

  friend bool operator==(const BlockList& a, const BlockList& b);
  friend bool operator==(const BlockList& a, const Blocks& b);

 private:
  BlockTokenTable table_;
};

}  // namespace nv
