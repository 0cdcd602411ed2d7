// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One styled construct of a text: its whole range, the range of its content
// and the ranges of its markers (the characters the editor dims or hides,
// such as "**", "#" or "```"). Ranges are in UTF-16 units of the text that
// was tokenized.
#include <QList>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "MarkdownEngine/syntax/model/MarkerRanges.h"
#include "Platform/text/Range.h"

namespace nv {

class MarkdownTokenKind {
 public:
  enum class Tag {
    extensionSpan,
    extensionBlock,
    italic,
    boldItalic,
    bold,
    link,
    wikiLink,
    heading,
    blockquote,
    codeBlock,
    inlineCode,
    blockLatex,
    inlineLatex,
    imageEmbed,
    imageLink,
    table,
    backslashEscape,
  };

  // An inline span of a syntax extension, named by the extension id.
  static MarkdownTokenKind extensionSpan(QString id) { return MarkdownTokenKind(Tag::extensionSpan, std::move(id)); }
  // A block of a syntax extension, named by its block entry's id.
  static MarkdownTokenKind extensionBlock(QString id) { return MarkdownTokenKind(Tag::extensionBlock, std::move(id)); }
  static MarkdownTokenKind italic() { return MarkdownTokenKind(Tag::italic); }
  static MarkdownTokenKind boldItalic() { return MarkdownTokenKind(Tag::boldItalic); }
  static MarkdownTokenKind bold() { return MarkdownTokenKind(Tag::bold); }
  static MarkdownTokenKind link() { return MarkdownTokenKind(Tag::link); }
  static MarkdownTokenKind wikiLink() { return MarkdownTokenKind(Tag::wikiLink); }
  static MarkdownTokenKind heading() { return MarkdownTokenKind(Tag::heading); }
  static MarkdownTokenKind blockquote() { return MarkdownTokenKind(Tag::blockquote); }
  static MarkdownTokenKind codeBlock() { return MarkdownTokenKind(Tag::codeBlock); }
  static MarkdownTokenKind inlineCode() { return MarkdownTokenKind(Tag::inlineCode); }
  static MarkdownTokenKind blockLatex() { return MarkdownTokenKind(Tag::blockLatex); }
  static MarkdownTokenKind inlineLatex() { return MarkdownTokenKind(Tag::inlineLatex); }
  static MarkdownTokenKind imageEmbed() { return MarkdownTokenKind(Tag::imageEmbed); }
  static MarkdownTokenKind imageLink() { return MarkdownTokenKind(Tag::imageLink); }
  static MarkdownTokenKind table() { return MarkdownTokenKind(Tag::table); }
  static MarkdownTokenKind backslashEscape() { return MarkdownTokenKind(Tag::backslashEscape); }

  Tag tag() const { return tag_; }
  // The id of the two extension kinds; empty for the others.
  const QString& extensionID() const { return id_; }

  friend bool operator==(const MarkdownTokenKind&, const MarkdownTokenKind&) = default;

 private:
  explicit MarkdownTokenKind(Tag tag, QString id = {}) : tag_(tag), id_(std::move(id)) {}
  Tag tag_;
  QString id_;
};

struct MarkdownToken {
  MarkdownTokenKind kind;
  // The whole construct, markers included.
  platform::Range range;
  // Between the markers: a heading's text, a code block's body, a link's label.
  platform::Range contentRange;
  // The marker runs in text order.
  MarkerRanges markerRanges;
  // The destination between the parentheses; links only.
  std::optional<platform::Range> linkDestinationRange;

  // Every range moved by `delta`.
  void shift(qsizetype delta) {
    range = range.shifted(delta);
    contentRange = contentRange.shifted(delta);
    markerRanges.shift(delta);
    if (linkDestinationRange) linkDestinationRange = linkDestinationRange->shifted(delta);
  }
  MarkdownToken shifted(qsizetype delta) const {
    MarkdownToken token = *this;
    token.shift(delta);
    return token;
  }

  friend bool operator==(const MarkdownToken&, const MarkdownToken&) = default;
};

// A plain list of tokens in text order, grouped by block; shared, so a cached
// list is handed out without copying. The tokenizer hands out whole texts'
// tokens as MarkdownTokens (MarkdownTokens.h).
using TokenList = QList<MarkdownToken>;

}  // namespace nv

// A QString, a marker list and plain values, none pointing into the token itself:
// a growing list may move tokens as bytes.
Q_DECLARE_TYPEINFO(nv::MarkdownTokenKind, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(nv::MarkdownToken, Q_RELOCATABLE_TYPE);
