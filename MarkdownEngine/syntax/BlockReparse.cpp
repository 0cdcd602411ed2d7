#include <algorithm>

#include "MarkdownEngine/syntax/BlockMarkers.h"
#include "MarkdownEngine/syntax/BlockParser.h"

namespace nv::BlockParser {

namespace {

using Tag = BlockKind::Tag;

// Whether the window's last block, ending where `next` (the first block
// carried over after the window) begins, might run on into `next` in a full
// parse. A block stops at the first line that cannot continue it; `next`
// starts with such a line exactly when its kind shows that line to be one
// this block could not take.
bool mayRunOn(const BlockKind& last, const BlockKind& next) {
  switch (last.tag()) {
    // These may end where the window was cut: an unclosed fence inside the
    // window would be closed further on.
    case Tag::fencedCode:
    case Tag::blockLatex:
    case Tag::ext:
      return true;
    // A paragraph takes every line that starts no block and is not blank.
    case Tag::paragraph:
      return next.tag() == Tag::paragraph;
    // Runs of item, quote and blank lines: such a line always starts a block
    // of the same kind.
    case Tag::list:
    case Tag::blockquote:
    case Tag::blank:
      return next.tag() == last.tag();
    // A table takes every following row, and a row may also start a table, a
    // paragraph or an extension block.
    case Tag::table:
      return next.tag() == Tag::table || next.tag() == Tag::paragraph || next.tag() == Tag::ext;
    case Tag::heading:
    case Tag::thematicBreak:
      return false;
  }
  return true;
}

}  // namespace

std::optional<Reparse> reparse(QStringView oldText, const Blocks& oldBlocks, QStringView newText,
                               const TextDifference& edit, const ExtensionRegistry& registry) {
  const qsizetype k = oldBlocks.size();
  if (k == 0 || oldText.isEmpty() || newText.isEmpty()) return std::nullopt;
  if (edit.start < 0 || edit.start > edit.oldEnd || edit.start > edit.newEnd || edit.oldEnd > oldText.size() ||
      edit.newEnd > newText.size()) {
    return std::nullopt;
  }

  // A change near a fence, a math marker or the front matter may pair
  // markers anew anywhere.
  if (editMayReshapeBlocks(oldText, newText, edit, registry)) return std::nullopt;

  // e: the block holding the change's start; f: the first block reaching its old end.
  const auto startAfter = std::upper_bound(oldBlocks.begin(), oldBlocks.end(), edit.start,
                                           [](qsizetype offset, const Block& b) { return offset < b.range.location; });
  const qsizetype e = std::max<qsizetype>(startAfter - oldBlocks.begin() - 1, 0);
  const auto reaching = std::lower_bound(oldBlocks.begin(), oldBlocks.end(), edit.oldEnd,
                                         [](const Block& b, qsizetype offset) { return b.range.end() < offset; });
  const qsizetype f = std::min<qsizetype>(reaching - oldBlocks.begin(), k - 1);

  // One block on each side of the change.
  const qsizetype a = std::max<qsizetype>(std::min(e, f) - 1, 0);
  const qsizetype t = std::min<qsizetype>(std::max(e, f) + 1, k - 1);
  const qsizetype windowStart = oldBlocks[a].range.location;
  const qsizetype w = oldBlocks[t].range.end() + edit.delta;
  if (windowStart < 0 || windowStart > w || w > newText.size()) return std::nullopt;

  Blocks window = parse(newText.sliced(windowStart, w - windowStart), registry, windowStart == 0);
  for (Block& block : window) block.range = block.range.shifted(windowStart);

  if (w < newText.size() && !window.isEmpty() && t + 1 < k &&
      mayRunOn(window.last().kind, oldBlocks[t + 1].kind)) {
    return std::nullopt;
  }

  Blocks assembled;
  assembled.reserve(k - (t - a + 1) + window.size());
  assembled.append(oldBlocks.sliced(0, a));
  assembled.append(window);
  for (qsizetype i = t + 1; i < k; ++i) {
    assembled.append(Block{oldBlocks[i].kind, oldBlocks[i].range.shifted(edit.delta)});
  }

  // The carried-over blocks must still tile the new text exactly.
  qsizetype offset = 0;
  for (const Block& block : assembled) {
    if (block.range.location != offset || block.range.length <= 0) return std::nullopt;
    offset += block.range.length;
  }
  if (offset != newText.size()) return std::nullopt;
  return Reparse{std::move(assembled), window.size()};
}

}  // namespace nv::BlockParser
