// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers for the tokenizer tests: tokens written compactly and the full
// tokenization that incremental paths are checked against.
#include <QString>
#include <QStringList>
#include <ostream>
#include <string>

#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "tests/support/BlockTestSupport.h"

namespace nv::test {

// Turns tokens into plain text, so that two tokenizations can be compared as strings and a failed
// test shows which token differs. `describe` builds one line per token from the kind name and the
// ranges, using the two helpers above it. `fullTokens` supplies the reference side: it parses the
// blocks and then tokenizes them, with the same text and registry for both steps.
inline QString tokenKindName(const MarkdownTokenKind& kind) {
  using Tag = MarkdownTokenKind::Tag;
  switch (kind.tag()) {
    case Tag::extensionSpan:
      return "extensionSpan(" + kind.extensionID() + ")";
    case Tag::extensionBlock:
      return "extensionBlock(" + kind.extensionID() + ")";
    case Tag::italic:
      return "italic";
    case Tag::boldItalic:
      return "boldItalic";
    case Tag::bold:
      return "bold";
    case Tag::link:
      return "link";
    case Tag::wikiLink:
      return "wikiLink";
    case Tag::heading:
      return "heading";
    case Tag::blockquote:
      return "blockquote";
    case Tag::codeBlock:
      return "codeBlock";
    case Tag::inlineCode:
      return "inlineCode";
    case Tag::blockLatex:
      return "blockLatex";
    case Tag::inlineLatex:
      return "inlineLatex";
    case Tag::imageEmbed:
      return "imageEmbed";
    case Tag::imageLink:
      return "imageLink";
    case Tag::table:
      return "table";
    case Tag::backslashEscape:
      return "backslashEscape";
  }
  // The switch has no default, so a compiler that warns about unhandled enum values can point out
  // a new tag; such a kind prints as "?".
  return "?";
}

// The second number is a length, not an end: location 4 with length 3 gives "4+3", covering
// offsets 4 to 6.
inline QString rangeText(platform::Range range) {
  return QString::number(range.location) + '+' + QString::number(range.length);
}

// "kind range c=content m=[markers] d=destination", one token per line.
inline std::string describe(const MarkdownTokens& tokens) {
  QStringList lines;
  for (const MarkdownToken& token : tokens) {
    QStringList markers;
    for (const auto& marker : token.markerRanges) markers << rangeText(marker);
    // A bold token with range (0, 5), content (2, 1) and markers (0, 2) and (3, 2) gives "bold 0+5
    // c=2+1 m=[0+2,3+2]".
    QString line = tokenKindName(token.kind) + ' ' + rangeText(token.range) + " c=" + rangeText(token.contentRange) +
                   " m=[" + markers.join(',') + ']';
    // Left out when there is no destination, so a missing one differs from an empty one, which
    // still prints, as in "d=7+0".
    if (token.linkDestinationRange) line += " d=" + rangeText(*token.linkDestinationRange);
    lines << line;
  }
  return lines.join('\n').toStdString();
}

// Blocks and tokens computed afresh, without the whole-text caches.
inline MarkdownTokens fullTokens(const QString& text, const ExtensionRegistry& registry) {
  return MarkdownTokenizer::tokens(BlockParser::parse(text, registry), text, registry);
}

}  // namespace nv::test
