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
  platform::Range range() const { return range_; }

  // Each payload below belongs to the cases named with it; other cases
  // answer an empty range, no id, no markers or no children.
  EmphasisKind kind() const { return kind_; }              // emphasis
  platform::Range content() const { return first_; }       // code, inlineLatex
  platform::Range textRange() const { return first_; }     // link
  platform::Range alt() const { return first_; }           // image
  platform::Range name() const { return first_; }          // wikiLink
  platform::Range target() const { return first_; }        // imageEmbed
  platform::Range character() const { return first_; }     // escape
  platform::Range contentRange() const { return first_; }  // ext
  platform::Range url() const { return second(); }         // link, image
  platform::Range marker() const { return second(); }      // escape
  std::optional<platform::Range> id() const;               // wikiLink
  const QString& extensionID() const;                      // ext
  const MarkerRanges& markers() const { return markers_; }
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

  InlineNode(Tag tag, platform::Range range) : tag_(tag), range_(range) {}
  // Copies everything but the children.
  InlineNode(const InlineNode& other, PayloadOnly);
  // The second range, which a wiki link fills with its id.
  platform::Range second() const { return tag_ == Tag::wikiLink ? platform::Range() : second_; }
  void shiftInPlace(qsizetype delta);
  // Takes the tree below this node down without recursing.
  void releaseChildren();
  bool samePayload(const InlineNode& other) const;

  // 160 bytes: a long line holds hundreds of thousands of nodes, so the
  // payloads of the rarer cases share slots. A wiki link's id takes the
  // second range (its flag beside the tag); an extension's id, the rarest
  // payload, is kept apart.
  Tag tag_;
  bool hasId_ = false;
  EmphasisKind kind_ = EmphasisKind::italic;
  platform::Range range_;
  platform::Range first_;
  platform::Range second_;
  MarkerRanges markers_;
  std::unique_ptr<QString> extensionID_;
  std::vector<InlineNode> children_;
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
