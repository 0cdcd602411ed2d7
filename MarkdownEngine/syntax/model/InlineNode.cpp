// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/model/InlineNode.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace nv {

using platform::Range;

InlineNode InlineNode::text(Range range) { return InlineNode(Tag::text, range); }

InlineNode InlineNode::code(Range range, Range content) {
  InlineNode node(Tag::code, range);
  node.first_ = content;
  return node;
}

InlineNode InlineNode::emphasis(EmphasisKind kind, Range range, MarkerRanges markers,
                                std::vector<InlineNode> children) {
  InlineNode node(Tag::emphasis, range);
  node.kind_ = kind;
  node.markers_ = std::move(markers);
  node.children_ = std::move(children);
  return node;
}

InlineNode InlineNode::link(Range range, Range textRange, Range url, MarkerRanges markers,
                            std::vector<InlineNode> children) {
  InlineNode node(Tag::link, range);
  node.first_ = textRange;
  node.second_ = url;
  node.markers_ = std::move(markers);
  node.children_ = std::move(children);
  return node;
}

InlineNode InlineNode::image(Range range, Range alt, Range url, MarkerRanges markers) {
  InlineNode node(Tag::image, range);
  node.first_ = alt;
  node.second_ = url;
  node.markers_ = std::move(markers);
  return node;
}

InlineNode InlineNode::wikiLink(Range range, Range name, std::optional<Range> id, MarkerRanges markers) {
  InlineNode node(Tag::wikiLink, range);
  node.first_ = name;
  if (id) {
    node.second_ = *id;
    node.hasId_ = true;
  }
  node.markers_ = std::move(markers);
  return node;
}

InlineNode InlineNode::imageEmbed(Range range, Range target, MarkerRanges markers) {
  InlineNode node(Tag::imageEmbed, range);
  node.first_ = target;
  node.markers_ = std::move(markers);
  return node;
}

InlineNode InlineNode::inlineLatex(Range range, Range content, MarkerRanges markers) {
  InlineNode node(Tag::inlineLatex, range);
  node.first_ = content;
  node.markers_ = std::move(markers);
  return node;
}

InlineNode InlineNode::escape(Range range, Range character, Range marker) {
  InlineNode node(Tag::escape, range);
  node.first_ = character;
  node.second_ = marker;
  return node;
}

InlineNode InlineNode::ext(ExtensionInlineNode extension) {
  InlineNode node(Tag::ext, extension.range);
  if (!extension.extensionID.isEmpty()) node.extensionID_ = std::make_unique<QString>(std::move(extension.extensionID));
  node.first_ = extension.contentRange;
  node.markers_ = std::move(extension.markers);
  node.children_ = std::move(extension.children);
  return node;
}

std::optional<Range> InlineNode::id() const { return hasId_ ? std::optional(second_) : std::nullopt; }

const QString& InlineNode::extensionID() const {
  if (extensionID_) return *extensionID_;
  static const QString none;
  return none;
}

ExtensionInlineNode InlineNode::extension() const {
  return ExtensionInlineNode{extensionID(), range_, first_, markers_, children_};
}

InlineNode::InlineNode(const InlineNode& other, PayloadOnly)
    : tag_(other.tag_),
      hasId_(other.hasId_),
      kind_(other.kind_),
      range_(other.range_),
      first_(other.first_),
      second_(other.second_),
      markers_(other.markers_),
      extensionID_(other.extensionID_ ? std::make_unique<QString>(*other.extensionID_) : nullptr) {}

InlineNode::InlineNode(const InlineNode& other) : InlineNode(other, PayloadOnly{}) {
  // Level by level: each copied vector is filled once and never grows again,
  // so the addresses kept in `pending` stay valid.
  std::vector<std::pair<const InlineNode*, InlineNode*>> pending{{&other, this}};
  while (!pending.empty()) {
    const auto [source, copy] = pending.back();
    pending.pop_back();
    copy->children_.reserve(source->children_.size());
    for (const InlineNode& child : source->children_) copy->children_.push_back(InlineNode(child, PayloadOnly{}));
    for (size_t i = 0; i < source->children_.size(); ++i) {
      if (!source->children_[i].children_.empty()) pending.emplace_back(&source->children_[i], &copy->children_[i]);
    }
  }
}

InlineNode& InlineNode::operator=(const InlineNode& other) {
  if (this != &other) *this = InlineNode(other);
  return *this;
}

InlineNode& InlineNode::operator=(InlineNode&& other) noexcept {
  if (this == &other) return *this;
  // Take `other` first: it may be one of this node's own descendants.
  InlineNode taken(std::move(other));
  std::swap(tag_, taken.tag_);
  std::swap(kind_, taken.kind_);
  std::swap(range_, taken.range_);
  std::swap(first_, taken.first_);
  std::swap(second_, taken.second_);
  std::swap(hasId_, taken.hasId_);
  markers_.swap(taken.markers_);
  extensionID_.swap(taken.extensionID_);
  children_.swap(taken.children_);
  return *this;  // `taken` now holds the old tree and takes it down iteratively
}

void InlineNode::releaseChildren() {
  // Children without children of their own go with the list as it is.
  const auto hasChildren = [](const InlineNode& child) { return !child.children_.empty(); };
  if (std::none_of(children_.begin(), children_.end(), hasChildren)) return;
  // Otherwise every list is detached from its node before the list dies, so
  // each destructor that runs below finds no children. The lists move, not
  // their nodes.
  std::vector<std::vector<InlineNode>> pending;
  pending.push_back(std::move(children_));
  while (!pending.empty()) {
    std::vector<InlineNode> list = std::move(pending.back());
    pending.pop_back();
    for (InlineNode& node : list) {
      if (!node.children_.empty()) pending.push_back(std::move(node.children_));
    }
  }
}

bool InlineNode::samePayload(const InlineNode& other) const {
  return tag_ == other.tag_ && kind_ == other.kind_ && range_ == other.range_ && first_ == other.first_ &&
         second_ == other.second_ && hasId_ == other.hasId_ && markers_ == other.markers_ &&
         extensionID() == other.extensionID() && children_.size() == other.children_.size();
}

bool operator==(const InlineNode& a, const InlineNode& b) {
  std::vector<std::pair<const InlineNode*, const InlineNode*>> pending{{&a, &b}};
  while (!pending.empty()) {
    const auto [x, y] = pending.back();
    pending.pop_back();
    if (!x->samePayload(*y)) return false;
    for (size_t i = 0; i < x->children_.size(); ++i) pending.emplace_back(&x->children_[i], &y->children_[i]);
  }
  return true;
}

void InlineNode::shiftInPlace(qsizetype delta) {
  if (tag_ == Tag::text) {  // the most common node: no other slot, no children
    range_ = range_.shifted(delta);
    return;
  }
  std::vector<InlineNode*> pending{this};
  while (!pending.empty()) {
    InlineNode* node = pending.back();
    pending.pop_back();
    node->range_ = node->range_.shifted(delta);
    // Only the slots the case uses: unused ones stay empty at 0 so that
    // equal nodes stay equal.
    const Tag tag = node->tag_;
    if (tag != Tag::text && tag != Tag::emphasis) node->first_ = node->first_.shifted(delta);
    if (tag == Tag::link || tag == Tag::image || tag == Tag::escape || node->hasId_) {
      node->second_ = node->second_.shifted(delta);
    }
    for (Range& marker : node->markers_) marker = marker.shifted(delta);
    for (InlineNode& child : node->children_) pending.push_back(&child);
  }
}

InlineNode InlineNode::shifted(qsizetype delta) const& {
  InlineNode copy(*this);
  copy.shiftInPlace(delta);
  return copy;
}

InlineNode InlineNode::shifted(qsizetype delta) && {
  InlineNode moved(std::move(*this));
  moved.shiftInPlace(delta);
  return moved;
}

std::vector<InlineNode> shifted(const std::vector<InlineNode>& nodes, qsizetype delta) {
  std::vector<InlineNode> result;
  result.reserve(nodes.size());
  for (const InlineNode& node : nodes) result.push_back(node.shifted(delta));
  return result;
}

std::vector<InlineNode> shifted(std::vector<InlineNode>&& nodes, qsizetype delta) {
  std::vector<InlineNode> result = std::move(nodes);
  for (InlineNode& node : result) node = std::move(node).shifted(delta);
  return result;
}

}  // namespace nv
