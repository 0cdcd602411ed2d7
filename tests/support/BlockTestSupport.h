// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers for the block scanner tests: a registry with a front matter and a
// container fence, block lists written compactly, and the tiling check.
#include <QString>
#include <QStringList>
#include <ostream>
#include <string>

#include "MarkdownEngine/syntax/blocks/BlockParser.h"
#include "Platform/text/TextUtil.h"
#include "tests/support/SyntaxFakes.h"

namespace nv::test {

// Front matter "---" at the document start and a ":::" container.
inline const ExtensionRegistry& blockRegistry() {
  static const ExtensionRegistry registry({blockExtension("meta", "---", true), blockExtension("box", ":::")},
                                          DirectiveRegistry::empty());
  return registry;
}

inline QString kindName(const BlockKind& kind) {
  switch (kind.tag()) {
    case BlockKind::Tag::ext:
      return "ext(" + kind.extensionID() + ")";
    case BlockKind::Tag::paragraph:
      return "paragraph";
    case BlockKind::Tag::heading:
      return "heading";
    case BlockKind::Tag::blockquote:
      return "blockquote";
    case BlockKind::Tag::list:
      return "list";
    case BlockKind::Tag::fencedCode:
      return "fencedCode";
    case BlockKind::Tag::blockLatex:
      return "blockLatex";
    case BlockKind::Tag::table:
      return "table";
    case BlockKind::Tag::thematicBreak:
      return "thematicBreak";
    case BlockKind::Tag::blank:
      return "blank";
  }
  return "?";
}

// "kind:lines" per block, e.g. "paragraph:2 blank:1".
inline std::string describe(QStringView text, const Blocks& blocks) {
  QStringList parts;
  for (const Block& block : blocks) {
    const QStringView body = text.sliced(block.range.location, block.range.length);
    int lines = 0;
    for (qsizetype i = 0; i < body.size(); ++lines) {
      while (i < body.size() && !platform::textutil::isLineTerminator(body[i].unicode())) ++i;
      i += platform::textutil::lineBreakLength(body, i);
    }
    parts << kindName(block.kind) + ':' + QString::number(lines);
  }
  return parts.join(' ').toStdString();
}

// Empty when the blocks tile the text in whole lines; else what is wrong.
inline std::string tilingFault(QStringView text, const Blocks& blocks) {
  qsizetype offset = 0;
  for (const Block& block : blocks) {
    if (block.range.location != offset) return "gap or overlap at " + std::to_string(offset);
    if (block.range.length <= 0) return "empty block at " + std::to_string(offset);
    offset = block.range.end();
    const bool lineEnd = offset == text.size() || platform::textutil::isLineTerminator(text[offset - 1].unicode());
    if (!lineEnd || (text[offset - 1] == u'\r' && offset < text.size() && text[offset] == u'\n')) {
      return "block ends inside a line at " + std::to_string(offset);
    }
  }
  if (offset != text.size()) return "blocks end at " + std::to_string(offset);
  return {};
}

}  // namespace nv::test

namespace nv {
// Readable failure output for block comparisons.
inline void PrintTo(const Block& block, std::ostream* out) {
  *out << test::kindName(block.kind).toStdString() << '@' << block.range.location << '+' << block.range.length;
}
}  // namespace nv
