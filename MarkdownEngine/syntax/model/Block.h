// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One block of a text: a run of whole lines and the construct its first line
// starts. The blocks of a text tile it without gaps or overlaps.
#include <QList>
#include <QString>
#include <utility>

#include "Platform/text/Range.h"

namespace nv {

class BlockKind {
 public:
  enum class Tag { ext, paragraph, heading, blockquote, list, fencedCode, blockLatex, table, thematicBreak, blank };

  // A block of a syntax extension, named by the id of its block entry.
  static BlockKind ext(QString id) { return BlockKind(Tag::ext, std::move(id)); }
  static BlockKind paragraph() { return BlockKind(Tag::paragraph); }
  static BlockKind heading() { return BlockKind(Tag::heading); }
  static BlockKind blockquote() { return BlockKind(Tag::blockquote); }
  static BlockKind list() { return BlockKind(Tag::list); }
  static BlockKind fencedCode() { return BlockKind(Tag::fencedCode); }
  // Display math between "$$" markers.
  static BlockKind blockLatex() { return BlockKind(Tag::blockLatex); }
  static BlockKind table() { return BlockKind(Tag::table); }
  static BlockKind thematicBreak() { return BlockKind(Tag::thematicBreak); }
  // A run of blank lines.
  static BlockKind blank() { return BlockKind(Tag::blank); }

  Tag tag() const { return tag_; }
  // The extension id of an `ext` kind; empty for the others.
  const QString& extensionID() const { return id_; }

  friend bool operator==(const BlockKind&, const BlockKind&) = default;

 private:
  explicit BlockKind(Tag tag, QString id = {}) : tag_(tag), id_(std::move(id)) {}
  Tag tag_;
  QString id_;
};

struct Block {
  BlockKind kind;
  // From a line start to a line end, terminator included.
  platform::Range range;
  friend bool operator==(const Block&, const Block&) = default;
};

// Blocks in text order; shared, so a cached list is handed out without copying.
using Blocks = QList<Block>;

}  // namespace nv

// A QString and plain values: a growing list may move blocks as bytes.
Q_DECLARE_TYPEINFO(nv::BlockKind, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(nv::Block, Q_RELOCATABLE_TYPE);
