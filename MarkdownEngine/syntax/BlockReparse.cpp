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

std::optional<ReparseWindow> reparseWindow(QStringView oldText, qsizetype oldCount,
                                           const std::function<Block(qsizetype)>& oldBlock, QStringView newText,
                                           const TextDifference& edit, const ExtensionRegistry& registry) {
  const qsizetype k = oldCount;
  if (k == 0 || oldText.isEmpty() || newText.isEmpty()) return std::nullopt;
  if (edit.start < 0 || edit.start > edit.oldEnd || edit.start > edit.newEnd || edit.oldEnd > oldText.size() ||
      edit.newEnd > newText.size()) {
    return std::nullopt;
  }

  // A change near a fence, a math marker or the front matter may pair
  // markers anew anywhere.
  if (editMayReshapeBlocks(oldText, newText, edit, registry)) return std::nullopt;

  // The first index in [0, k) for which `past` holds (k when none does);
  // `past` is false and then true along the blocks.
  const auto firstWhere = [&](auto past) {
    qsizetype low = 0;
    qsizetype high = k;
    while (low < high) {
      const qsizetype middle = low + (high - low) / 2;
      if (past(oldBlock(middle))) {
        high = middle;
      } else {
        low = middle + 1;
      }
    }
    return low;
  };

  // e: the block holding the change's start; f: the first block reaching its old end.
  const qsizetype startAfter = firstWhere([&](const Block& b) { return edit.start < b.range.location; });
  const qsizetype e = std::max<qsizetype>(startAfter - 1, 0);
  const qsizetype f = std::min<qsizetype>(firstWhere([&](const Block& b) { return b.range.end() >= edit.oldEnd; }), k - 1);

  // One block on each side of the change.
  const qsizetype a = std::max<qsizetype>(std::min(e, f) - 1, 0);
  const qsizetype t = std::min<qsizetype>(std::max(e, f) + 1, k - 1);
  const qsizetype windowStart = oldBlock(a).range.location;
  const qsizetype w = oldBlock(t).range.end() + edit.delta;
  if (windowStart < 0 || windowStart > w || w > newText.size()) return std::nullopt;

  Blocks window = parse(newText.sliced(windowStart, w - windowStart), registry, windowStart == 0);
  for (Block& block : window) block.range = block.range.shifted(windowStart);

  if (w < newText.size() && !window.isEmpty() && t + 1 < k && mayRunOn(window.last().kind, oldBlock(t + 1).kind)) {
    return std::nullopt;
  }
  return ReparseWindow{a, t - a + 1, std::move(window)};
}

std::optional<Reparse> reparse(QStringView oldText, const Blocks& oldBlocks, QStringView newText,
                               const TextDifference& edit, const ExtensionRegistry& registry) {
  const auto window = reparseWindow(
      oldText, oldBlocks.size(), [&](qsizetype i) -> Block { return oldBlocks[i]; }, newText, edit, registry);
  if (!window) return std::nullopt;

  const qsizetype k = oldBlocks.size();
  Blocks assembled;
  assembled.reserve(k - window->count + window->blocks.size());
  assembled.append(oldBlocks.sliced(0, window->first));
  assembled.append(window->blocks);
  for (qsizetype i = window->first + window->count; i < k; ++i) {
    assembled.append(Block{oldBlocks[i].kind, oldBlocks[i].range.shifted(edit.delta)});
  }

  // The carried-over blocks must still tile the new text exactly.
  qsizetype offset = 0;
  for (const Block& block : assembled) {
    if (block.range.location != offset || block.range.length <= 0) return std::nullopt;
    offset += block.range.length;
  }
  if (offset != newText.size()) return std::nullopt;
  return Reparse{std::move(assembled), window->blocks.size()};
}

}  // namespace nv::BlockParser
