// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/model/BlockNode.h"

#include <utility>

namespace nv {

// Builds syntax tree blocks and reads them back through one payload type that serves every tag.
// Each factory fills only the fields its case needs and leaves the rest at their defaults, which
// is why an accessor asked about another case answers 0 or something empty without looking at the
// tag. Once built, the payload is held through a pointer to const, so copies of a node can share
// it and none can change it for the others.
struct BlockNode::Payload {
  platform::Range range;
  qint64 level = 0;
  std::vector<platform::Range> markers;
  std::vector<InlineNode> inlines;
  std::vector<ListItem> items;
  ExtensionBlockNode extension;

  friend bool operator==(const Payload&, const Payload&) = default;
};

BlockNode BlockNode::paragraph(platform::Range range, std::vector<InlineNode> inlines) {
  auto p = std::make_shared<Payload>();
  p->range = range;
  p->inlines = std::move(inlines);
  return BlockNode(Tag::paragraph, std::move(p));
}

BlockNode BlockNode::heading(qint64 level, platform::Range range, std::vector<platform::Range> markers,
                             std::vector<InlineNode> inlines) {
  auto p = std::make_shared<Payload>();
  p->range = range;
  p->level = level;
  p->markers = std::move(markers);
  p->inlines = std::move(inlines);
  return BlockNode(Tag::heading, std::move(p));
}

BlockNode BlockNode::blockquote(platform::Range range, std::vector<InlineNode> inlines) {
  auto p = std::make_shared<Payload>();
  p->range = range;
  p->inlines = std::move(inlines);
  return BlockNode(Tag::blockquote, std::move(p));
}

BlockNode BlockNode::list(platform::Range range, std::vector<ListItem> items) {
  auto p = std::make_shared<Payload>();
  p->range = range;
  p->items = std::move(items);
  return BlockNode(Tag::list, std::move(p));
}

// The tag alone tells these blocks apart; their payloads differ only in the range.
BlockNode BlockNode::rangeOnly(Tag tag, platform::Range range) {
  auto p = std::make_shared<Payload>();
  p->range = range;
  return BlockNode(tag, std::move(p));
}

BlockNode BlockNode::codeBlock(platform::Range range) { return rangeOnly(Tag::codeBlock, range); }
BlockNode BlockNode::blockLatex(platform::Range range) { return rangeOnly(Tag::blockLatex, range); }
BlockNode BlockNode::table(platform::Range range) { return rangeOnly(Tag::table, range); }
BlockNode BlockNode::thematicBreak(platform::Range range) { return rangeOnly(Tag::thematicBreak, range); }
BlockNode BlockNode::blank(platform::Range range) { return rangeOnly(Tag::blank, range); }

BlockNode BlockNode::ext(ExtensionBlockNode node) {
  auto p = std::make_shared<Payload>();
  // Read before `node` is moved from on the next line, so that the block and its extension node
  // carry the same range.
  p->range = node.range;
  p->extension = std::move(node);
  return BlockNode(Tag::ext, std::move(p));
}

// The accessors dereference the payload unchecked, so a moved-from node must not be asked.
platform::Range BlockNode::range() const { return payload_->range; }
qint64 BlockNode::level() const { return payload_->level; }
const std::vector<platform::Range>& BlockNode::markers() const { return payload_->markers; }
const std::vector<InlineNode>& BlockNode::inlines() const { return payload_->inlines; }
const std::vector<ListItem>& BlockNode::items() const { return payload_->items; }
const ExtensionBlockNode& BlockNode::extension() const { return payload_->extension; }

bool operator==(const BlockNode& a, const BlockNode& b) {
  if (a.tag_ != b.tag_) return false;
  // Copies share a payload and match by pointer at once; separately built nodes are compared field
  // by field, inlines and items included.
  return a.payload_ == b.payload_ || *a.payload_ == *b.payload_;
}

}  // namespace nv
