// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/model/InlineNode.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace nv {

using platform::Range;

// Builds, copies, compares, moves and destroys the nodes of a parsed inline tree. A factory makes
// a node from its case and range, stores the inner ranges through setPayload, then moves the
// children in. Inner ranges are kept as 32-bit slots counted from the node's start, or in a boxed
// full-width copy when a value does not fit; the accessors hide which form is in use. Whole-tree
// work runs on an explicit stack called `pending`, so nesting depth does not use up the call
// stack. Case and id flag must be set before setPayload, which reads them to decide which ranges
// count.
void InlineNode::makeWide(Range range) {
  if (!box_) box_ = std::make_unique<Box>();
  box_->wide = std::make_unique<Wide>(Wide{range, {}, {}, {}});
}

// Inline in each factory below, where the case and the markers' number are
// known.
[[gnu::always_inline]] inline void InlineNode::setPayload(Range range, Range first, Range second,
                                                          const MarkerRanges& markers) {
  // For "[ab](cd)" starting at 10, the text range (11, 2) becomes slot {1, 2}, the url (15, 2)
  // becomes {5, 2}, and the markers get offsets 0, 3, 4 and 7.
  const size_t count = markers.size();
  // Every slot's start and length in 32 bits, tested together.
  const qsizetype base = location_;
  // The constructor cut the length to 32 bits, so a difference here means the node is too long for
  // the compact form. More than four markers also rules it out, which keeps the loop below inside
  // the array.
  bool fits = length_ == range.length && count <= markers_.size();
  const auto slot = [base, &fits](Range inner) {
    const qsizetype offset = inner.location - base;
    fits &= offset == int32_t(offset) && inner.length == int32_t(inner.length);
    return Slot{int32_t(offset), int32_t(inner.length)};
  };
  // A range the case does not use is skipped, not tested: an empty range at 0 in a node that
  // starts past 2^31 would give an offset that does not fit and force a box for nothing.
  const Slot firstSlot = usesFirst() ? slot(first) : Slot{};
  const Slot secondSlot = usesSecond() ? slot(second) : Slot{};
  std::array<Slot, 4> markerSlots{};
  for (size_t k = 0; k < count && fits; ++k) markerSlots[k] = slot(markers[k]);
  if (fits) [[likely]] {
    first_ = firstSlot;
    second_ = secondSlot;
    markers_ = markerSlots;
    markerCount_ = uint8_t(count);
    return;
  }
  // One misfit sends the whole payload to the box. No slot has been written by then, so the two
  // forms never mix.
  makeWide(range);
  box_->wide->first = usesFirst() ? first : Range();
  box_->wide->second = usesSecond() ? second : Range();
  box_->wide->markers = markers;
}

// Text has no inner ranges, so setPayload is not needed; the length is the one value that may not
// fit.
InlineNode InlineNode::text(Range range) {
  InlineNode node(Tag::text, range);
  if (node.length_ != range.length) [[unlikely]]
    node.makeWide(range);
  return node;
}

// The backtick runs are not stored: markers() is empty for a code span.
InlineNode InlineNode::code(Range range, Range content) {
  InlineNode node(Tag::code, range);
  node.setPayload(range, content, {}, {});
  return node;
}

InlineNode InlineNode::emphasis(EmphasisKind kind, Range range, MarkerRanges markers,
                                std::vector<InlineNode> children) {
  InlineNode node(Tag::emphasis, range);
  node.kind_ = kind;
  node.setPayload(range, {}, {}, markers);
  node.children_ = std::move(children);
  return node;
}

InlineNode InlineNode::link(Range range, Range textRange, Range url, MarkerRanges markers,
                            std::vector<InlineNode> children) {
  InlineNode node(Tag::link, range);
  node.setPayload(range, textRange, url, markers);
  node.children_ = std::move(children);
  return node;
}

InlineNode InlineNode::image(Range range, Range alt, Range url, MarkerRanges markers) {
  InlineNode node(Tag::image, range);
  node.setPayload(range, alt, url, markers);
  return node;
}

InlineNode InlineNode::wikiLink(Range range, Range name, std::optional<Range> id, MarkerRanges markers) {
  InlineNode node(Tag::wikiLink, range);
  // Must come before setPayload: usesSecond() looks at this flag for a wiki link, and the id's
  // range would be dropped without it.
  node.hasId_ = id.has_value();
  node.setPayload(range, name, id.value_or(Range()), markers);
  return node;
}

InlineNode InlineNode::imageEmbed(Range range, Range target, MarkerRanges markers) {
  InlineNode node(Tag::imageEmbed, range);
  node.setPayload(range, target, {}, markers);
  return node;
}

InlineNode InlineNode::inlineLatex(Range range, Range content, MarkerRanges markers) {
  InlineNode node(Tag::inlineLatex, range);
  node.setPayload(range, content, {}, markers);
  return node;
}

// The backslash goes into the second range, not the marker list, so marker() returns it and
// markers() is empty.
InlineNode InlineNode::escape(Range range, Range character, Range marker) {
  InlineNode node(Tag::escape, range);
  node.setPayload(range, character, marker, {});
  return node;
}

InlineNode InlineNode::ext(ExtensionInlineNode extension) {
  InlineNode node(Tag::ext, extension.range);
  // The id goes in before setPayload; makeWide keeps an existing box, so a node that turns wide
  // still has its id. A node with an empty id and fitting ranges needs no box.
  if (!extension.extensionID.isEmpty()) {
    if (!node.box_) node.box_ = std::make_unique<Box>();
    node.box_->extensionID = std::move(extension.extensionID);
  }
  node.setPayload(extension.range, extension.contentRange, {}, extension.markers);
  node.children_ = std::move(extension.children);
  return node;
}

// Reads storedSecond() because second() answers an empty range for wiki links.
std::optional<Range> InlineNode::id() const { return hasId_ ? std::optional(storedSecond()) : std::nullopt; }

// Returns a reference, so nodes without a box share one static empty string. A box made just for
// wide ranges holds an empty id as well.
const QString& InlineNode::extensionID() const {
  if (box_) return box_->extensionID;
  static const QString none;
  return none;
}

MarkerRanges InlineNode::markers() const {
  if (isWide()) return box_->wide->markers;
  std::array<Range, 4> ranges;
  for (size_t k = 0; k < markerCount_; ++k) ranges[k] = at(markers_[k]);
  return MarkerRanges(ranges.data(), markerCount_);
}

ExtensionInlineNode InlineNode::extension() const {
  return ExtensionInlineNode{extensionID(), range(), first(), markers(), children_};
}

// The children are left empty here; the public copy constructor fills them level by level.
InlineNode::InlineNode(const InlineNode& other, PayloadOnly)
    : tag_(other.tag_),
      hasId_(other.hasId_),
      kind_(other.kind_),
      markerCount_(other.markerCount_),
      length_(other.length_),
      location_(other.location_),
      first_(other.first_),
      second_(other.second_),
      markers_(other.markers_) {
  if (other.box_) {
    box_ = std::make_unique<Box>();
    box_->extensionID = other.box_->extensionID;
    if (other.box_->wide) box_->wide = std::make_unique<Wide>(*other.box_->wide);
  }
}

InlineNode::InlineNode(const InlineNode& other) : InlineNode(other, PayloadOnly{}) {
  // Level by level: each copied vector is filled once and never grows again,
  // so the addresses kept in `pending` stay valid.
  std::vector<std::pair<const InlineNode*, InlineNode*>> pending{{&other, this}};
  while (!pending.empty()) {
    const auto [source, copy] = pending.back();
    pending.pop_back();
    copy->children_.reserve(source->children_.size());
    for (const InlineNode& child : source->children_) copy->children_.push_back(InlineNode(child, PayloadOnly{}));
    // Runs after the list is complete, since the addresses taken here would not survive a
    // reallocation. Childless nodes are finished already and are not queued.
    for (size_t i = 0; i < source->children_.size(); ++i) {
      if (!source->children_[i].children_.empty()) pending.emplace_back(&source->children_[i], &copy->children_[i]);
    }
  }
}

InlineNode& InlineNode::operator=(const InlineNode& other) {
  // The full copy exists before this node changes, so `other` may lie inside this node's own tree.
  // The temporary selects the move assignment below.
  if (this != &other) *this = InlineNode(other);
  return *this;
}

InlineNode& InlineNode::operator=(InlineNode&& other) noexcept {
  if (this == &other) return *this;
  // Take `other` first: it may be one of this node's own descendants.
  InlineNode taken(std::move(other));
  std::swap(tag_, taken.tag_);
  std::swap(hasId_, taken.hasId_);
  std::swap(kind_, taken.kind_);
  std::swap(markerCount_, taken.markerCount_);
  std::swap(length_, taken.length_);
  std::swap(location_, taken.location_);
  std::swap(first_, taken.first_);
  std::swap(second_, taken.second_);
  std::swap(markers_, taken.markers_);
  box_.swap(taken.box_);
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
    // Moved out and popped first, because the push_back below may reallocate `pending`. The list
    // dies at the end of each turn, when its nodes have no children left.
    std::vector<InlineNode> list = std::move(pending.back());
    pending.pop_back();
    for (InlineNode& node : list) {
      if (!node.children_.empty()) pending.push_back(std::move(node.children_));
    }
  }
}

// Compares through the accessors, so the result depends on the ranges and not on how they are
// stored. Equal child counts are part of the test, which lets operator== index both lists with one
// counter.
bool InlineNode::samePayload(const InlineNode& other) const {
  return tag_ == other.tag_ && kind_ == other.kind_ && range() == other.range() && first() == other.first() &&
         storedSecond() == other.storedSecond() && hasId_ == other.hasId_ && markers() == other.markers() &&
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
  if (children_.empty() && !isWide()) {  // most nodes: no children, no box to move
    location_ += delta;
    return;
  }
  std::vector<InlineNode*> pending{this};
  while (!pending.empty()) {
    InlineNode* node = pending.back();
    pending.pop_back();
    // The slots are kept from the node's start, so they move with it.
    node->location_ += delta;
    // A wide node's ranges are absolute, so each has to move along with the start.
    if (node->isWide()) {
      Wide& wide = *node->box_->wide;
      wide.range = wide.range.shifted(delta);
      // Only the ranges the case uses: unused ones stay empty at 0.
      if (node->usesFirst()) wide.first = wide.first.shifted(delta);
      if (node->usesSecond()) wide.second = wide.second.shifted(delta);
      wide.markers.shift(delta);
    }
    // Children store their own absolute start, so moving the parent does not move them.
    for (InlineNode& child : node->children_) pending.push_back(&child);
  }
}

InlineNode InlineNode::shifted(qsizetype delta) const& {
  InlineNode copy(*this);
  copy.shiftInPlace(delta);
  return copy;
}

InlineNode InlineNode::shifted(qsizetype delta) && {
  // Takes over the children without copying; the node called on is left without any.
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
  // Each node is moved out, shifted and moved back into its place, so the list's storage and the
  // child lists are reused.
  for (InlineNode& node : result) node = std::move(node).shifted(delta);
  return result;
}

}  // namespace nv
