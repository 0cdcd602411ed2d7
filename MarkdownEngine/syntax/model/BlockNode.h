// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One block of the syntax tree. The tree is flat: quotes and lists are single
// nodes, and code, math, tables, breaks and blank runs carry only their range.
// The payload is shared between copies, so nodes copy cheaply.
#include <QtGlobal>
#include <memory>
#include <vector>

#include "MarkdownEngine/syntax/model/ExtensionBlockNode.h"
#include "MarkdownEngine/syntax/model/InlineNode.h"
#include "MarkdownEngine/syntax/model/ListItem.h"
#include "Platform/text/Range.h"

namespace nv {

class BlockNode {
 public:
  enum class Tag { paragraph, heading, blockquote, list, codeBlock, blockLatex, table, thematicBreak, blank, ext };

  static BlockNode paragraph(platform::Range range, std::vector<InlineNode> inlines);
  // `markers`: one range over the "#" run and the spaces after it.
  static BlockNode heading(qint64 level, platform::Range range, std::vector<platform::Range> markers,
                           std::vector<InlineNode> inlines);
  // The inlines cover every line, quote markers included.
  static BlockNode blockquote(platform::Range range, std::vector<InlineNode> inlines);
  // One item per line.
  static BlockNode list(platform::Range range, std::vector<ListItem> items);
  static BlockNode codeBlock(platform::Range range);
  static BlockNode blockLatex(platform::Range range);
  static BlockNode table(platform::Range range);
  static BlockNode thematicBreak(platform::Range range);
  static BlockNode blank(platform::Range range);
  static BlockNode ext(ExtensionBlockNode node);

  Tag tag() const { return tag_; }
  // The block's range (whole lines), every case.
  platform::Range range() const;

  // Payloads; each belongs to the cases named with it, the others answer
  // 0 or an empty list.
  qint64 level() const;                                 // heading
  const std::vector<platform::Range>& markers() const;  // heading
  const std::vector<InlineNode>& inlines() const;       // paragraph, heading, blockquote
  const std::vector<ListItem>& items() const;           // list
  // The ext payload; for other cases an empty node.
  const ExtensionBlockNode& extension() const;

  // Same case with equal payloads.
  friend bool operator==(const BlockNode& a, const BlockNode& b);

 private:
  struct Payload;
  BlockNode(Tag tag, std::shared_ptr<const Payload> payload) : tag_(tag), payload_(std::move(payload)) {}
  static BlockNode rangeOnly(Tag tag, platform::Range range);

  Tag tag_;
  std::shared_ptr<const Payload> payload_;
};

}  // namespace nv
