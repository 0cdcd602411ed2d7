// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The nodes of parsed inline Markdown: plain text, code spans, emphasis,
// links, images, wiki links, image embeds, inline math, backslash escapes and
// the spans of syntax extensions and inline directives. Every range is in
// UTF-16 units of the text that was parsed.
//
// One line may nest emphasis a hundred thousand levels deep, so copying,
// comparing, shifting and destroying a tree walk it with an explicit stack
// instead of recursing.
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "MarkdownEngine/syntax/model/EmphasisKind.h"
#include "MarkdownEngine/syntax/model/MarkerRanges.h"
#include "Platform/text/Range.h"

namespace nv {

struct ExtensionInlineNode;

class InlineNode {
 public:
  enum class Tag : uint8_t { text, code, emphasis, link, image, wikiLink, imageEmbed, inlineLatex, escape, ext };

  static InlineNode text(platform::Range range);
  // `range` covers the backtick runs, `content` the trimmed text between them.
  static InlineNode code(platform::Range range, platform::Range content);
  // `markers`: the opening and the closing delimiter characters.
  static InlineNode emphasis(EmphasisKind kind, platform::Range range, MarkerRanges markers,
                             std::vector<InlineNode> children);
  // "[text](url)"; `markers`: "[", "]", "(", ")".
  static InlineNode link(platform::Range range, platform::Range textRange, platform::Range url, MarkerRanges markers,
                         std::vector<InlineNode> children);
  // "![alt](url)"; `markers`: "![", "]", "(", ")".
  static InlineNode image(platform::Range range, platform::Range alt, platform::Range url, MarkerRanges markers);
  // "[[name]]" or "[[name|id]]"; `markers`: "[[" and "]]".
  static InlineNode wikiLink(platform::Range range, platform::Range name, std::optional<platform::Range> id,
                             MarkerRanges markers);
  // "![[target]]"; `markers`: "![[" and "]]".
  static InlineNode imageEmbed(platform::Range range, platform::Range target, MarkerRanges markers);
  // "$content$"; `markers`: the two "$".
  static InlineNode inlineLatex(platform::Range range, platform::Range content, MarkerRanges markers);
  // A backslash and the punctuation unit it escapes.
  static InlineNode escape(platform::Range range, platform::Range character, platform::Range marker);
  static InlineNode ext(ExtensionInlineNode node);

  InlineNode(const InlineNode& other);
  InlineNode(InlineNode&& other) noexcept = default;
  InlineNode& operator=(const InlineNode& other);
  InlineNode& operator=(InlineNode&& other) noexcept;
  // Inline: most nodes have no children, and lists of them are freed often.
  ~InlineNode() {
    if (!children_.empty()) releaseChildren();
  }

  Tag tag() const { return tag_; }
  // The whole node, every case.
  platform::Range range() const { return box_ && box_->wide ? box_->wide->range : platform::Range(location_, length_); }

  // Each payload below belongs to the cases named with it; other cases
  // answer an empty range, no id, no markers or no children.
  EmphasisKind kind() const { return kind_; }               // emphasis
  platform::Range content() const { return first(); }       // code, inlineLatex
  platform::Range textRange() const { return first(); }     // link
  platform::Range alt() const { return first(); }           // image
  platform::Range name() const { return first(); }          // wikiLink
  platform::Range target() const { return first(); }        // imageEmbed
  platform::Range character() const { return first(); }     // escape
  platform::Range contentRange() const { return first(); }  // ext
  platform::Range url() const { return second(); }          // link, image
  platform::Range marker() const { return second(); }       // escape
  std::optional<platform::Range> id() const;                // wikiLink
  const QString& extensionID() const;                       // ext
  MarkerRanges markers() const;
  // emphasis, link, ext
  const std::vector<InlineNode>& children() const { return children_; }
  // The ext payload as a value (its children copied).
  ExtensionInlineNode extension() const;

  // The node with every range in it, its children's included, moved by `delta`.
  InlineNode shifted(qsizetype delta) const&;
  InlineNode shifted(qsizetype delta) &&;

  // Same case, equal payloads, equal children in order.
  friend bool operator==(const InlineNode& a, const InlineNode& b);

 private:
  friend class InlineTreeAssembly;
  struct PayloadOnly {};

  // A range inside the node, from where the node starts.
  struct Slot {
    int32_t offset = 0;
    int32_t length = 0;
  };
  // The payload of a node whose ranges do not fit the slots (a text past
  // 2 GiB units, more than four markers), at full width.
  struct Wide {
    platform::Range range;
    platform::Range first;
    platform::Range second;
    MarkerRanges markers;
  };
  // What few nodes carry: an extension's id, a payload at full width.
  struct Box {
    QString extensionID;
    std::unique_ptr<Wide> wide;
  };

  // The range's length is cut to 32 bits: the factories keep a longer one
  // at full width.
  InlineNode(Tag tag, platform::Range range) : tag_(tag), length_(int32_t(range.length)), location_(range.location) {}
  // Keeps the node's range, and from then on its other ranges, in a box at
  // full width.
  void makeWide(platform::Range range);
  // Copies everything but the children.
  InlineNode(const InlineNode& other, PayloadOnly);
  // The node's range and the ranges the case uses; unused ones are empty.
  void setPayload(platform::Range range, platform::Range first, platform::Range second, const MarkerRanges& markers);
  bool usesFirst() const { return tag_ != Tag::text && tag_ != Tag::emphasis; }
  // The second range; a wiki link fills it with its id.
  bool usesSecond() const { return tag_ == Tag::link || tag_ == Tag::image || tag_ == Tag::escape || hasId_; }
  bool isWide() const { return box_ && box_->wide; }
  platform::Range at(Slot slot) const { return platform::Range(location_ + slot.offset, slot.length); }
  platform::Range first() const {
    if (!usesFirst()) return {};
    return isWide() ? box_->wide->first : at(first_);
  }
  platform::Range storedSecond() const {
    if (!usesSecond()) return {};
    return isWide() ? box_->wide->second : at(second_);
  }
  platform::Range second() const { return tag_ == Tag::wikiLink ? platform::Range() : storedSecond(); }
  void shiftInPlace(qsizetype delta);
  // Takes the tree below this node down without recursing.
  void releaseChildren();
  bool samePayload(const InlineNode& other) const;

  // 96 bytes: a long line holds hundreds of thousands of nodes, each
  // written once and read by every walk, so the ranges inside a node are
  // kept from its start in 32 bits (moving a node moves them all), the
  // fields every walk reads come first, and the rare payloads (an
  // extension's id, ranges too far apart for the slots) live in a box.
  Tag tag_;
  bool hasId_ = false;
  EmphasisKind kind_ = EmphasisKind::italic;
  uint8_t markerCount_ = 0;
  int32_t length_ = 0;
  qsizetype location_ = 0;
  std::vector<InlineNode> children_;
  Slot first_;
  Slot second_;
  std::array<Slot, 4> markers_{};
  std::unique_ptr<Box> box_;
};

// A span of a syntax extension or an inline directive.
struct ExtensionInlineNode {
  // The extension entry's id, or "directive." and the directive's id.
  QString extensionID;
  platform::Range range;
  // Between opener and closer; a directive without a body: the whole range.
  platform::Range contentRange;
  // Opener and closer; none for a directive without a body.
  MarkerRanges markers;
  // The parsed content when the extension or directive parses it.
  std::vector<InlineNode> children;

  friend bool operator==(const ExtensionInlineNode&, const ExtensionInlineNode&) = default;
};

// Each node moved by `delta`, in order.
std::vector<InlineNode> shifted(const std::vector<InlineNode>& nodes, qsizetype delta);
std::vector<InlineNode> shifted(std::vector<InlineNode>&& nodes, qsizetype delta);

}  // namespace nv
