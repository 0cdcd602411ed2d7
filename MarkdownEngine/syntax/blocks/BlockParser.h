// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The block scanner: divides a text into a flat list of blocks that tile it
// line by line. Also the process-wide cache of the last parse and the
// incremental reparse that re-scans only the blocks around an edit.
//
// The dialect: ATX headings only, backtick fences at column 0 only, no
// indented code, no lazy continuation, pipe tables, display math between
// "$$" lines, fenced extension blocks and an optional front matter.
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

#include "MarkdownEngine/syntax/extensions/ExtensionRegistry.h"
#include "MarkdownEngine/syntax/model/Block.h"
#include "MarkdownEngine/syntax/scan/TextDifference.h"

namespace nv {
class BlockList;
}

namespace nv::BlockParser {

// What the scanner looks at first on each line (terminator included).
struct LineShape {
  // The scalar at the line's first unit.
  std::optional<char32_t> first;
  // The first scalar that is neither a space nor a tab.
  std::optional<char32_t> afterIndent;
  // The first scalar outside the whitespace-and-newline set; absent on a
  // blank line.
  std::optional<char32_t> afterWhitespace;
  friend bool operator==(const LineShape&, const LineShape&) = default;
};

// The blocks of `text`. `atDocumentStart` says whether the text begins the
// document, where a front matter may open. An empty text has no blocks.
Blocks parse(QStringView text, const ExtensionRegistry& registry, bool atDocumentStart = true);
// The scanner proper, for a non-empty text.
Blocks scan(QStringView text, const ExtensionRegistry& registry, bool atDocumentStart);

// The blocks of a whole document, as `parse` gives them, through the
// one-entry process-wide cache: an unchanged text costs one comparison, a
// changed one an incremental reparse against the cached text when it
// succeeds. Callable from any thread.
Blocks blocks(const QString& text, const ExtensionRegistry& registry);
// Replaces the cache entry, so that later calls for this text hit it.
void storeCache(const QString& chars, const Blocks& blocks, const QString& fingerprint);
// The same with a parse state's blocks, kept as they are until first read.
void storeCache(const QString& chars, const BlockList& blocks, const QString& fingerprint);

struct Reparse {
  // The new text's complete block list.
  Blocks blocks;
  // How many of them were re-scanned; the rest were carried over.
  qsizetype reparsedCount = 0;
  friend bool operator==(const Reparse&, const Reparse&) = default;
};

// The blocks of `newText`, re-scanning only a window of one block on each
// side of the change from `oldText` (whose blocks are `oldBlocks`). Absent
// whenever the window might differ from a full parse: the caller then parses
// in full.
std::optional<Reparse> reparse(QStringView oldText, const Blocks& oldBlocks, QStringView newText,
                               const TextDifference& edit, const ExtensionRegistry& registry);

// Old blocks as the reparse reads them, so that any store of them can be
// reparsed: their count, block `i`, and the last block starting at or before
// an offset (-1 or 0 when none does).
struct OldBlocks {
  qsizetype count = 0;
  std::function<Block(qsizetype)> at;
  std::function<qsizetype(qsizetype)> holding;
};

// The part of a reparse that re-scans: which old blocks the window covers
// and the new blocks in their place (in new-text coordinates); the blocks
// outside the window carry over, those after it moved by the change in length.
struct ReparseWindow {
  qsizetype first = 0;
  qsizetype count = 0;
  Blocks blocks;
};
std::optional<ReparseWindow> reparseWindow(QStringView oldText, const OldBlocks& oldBlocks, QStringView newText,
                                           const TextDifference& edit, const ExtensionRegistry& registry);
// Where that window gives up because its last block may run on or the change
// is near a code fence or math marker, this one re-scans on, taking in more
// old blocks until the last one found cannot run on into the next old block
// and every marker in it has its partner (or the text ends): after such a
// place both parses agree. Absent when the change may touch the front matter
// or brings a first marker of a kind near an unpartnered one further up, or
// does not fit the texts.
std::optional<ReparseWindow> widenedReparseWindow(QStringView oldText, const OldBlocks& oldBlocks, QStringView newText,
                                                  const TextDifference& edit, const ExtensionRegistry& registry);

}  // namespace nv::BlockParser
