// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>

#include "MarkdownEngine/syntax/blocks/BlockMarkers.h"
#include "MarkdownEngine/syntax/blocks/BlockParser.h"
#include "MarkdownEngine/syntax/scan/BlockLineRules.h"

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

// The lines of `text` that pair across other lines: code fence lines, lines
// that open display math, and lines holding "$$" (any of which closes it).
struct PairingLines {
  bool fence = false;
  bool mathOpener = false;
  bool math = false;
};

PairingLines pairingLines(QStringView text) {
  PairingLines found;
  for (qsizetype start = 0; start < text.size();) {
    const qsizetype next = BlockLineRules::nextLineStart(text, start);
    const QStringView line = text.sliced(start, next - start);
    found.fence = found.fence || BlockLineRules::isCodeFenceLine(line);
    if (line.contains(u"$$")) {
      found.math = true;
      found.mathOpener = found.mathOpener || BlockLineRules::mathOpener(line) == BlockLineRules::MathOpener::open;
    }
    start = next;
  }
  return found;
}

std::optional<ReparseWindow> windowAround(QStringView oldText, const OldBlocks& oldBlocks, QStringView newText,
                                          const TextDifference& edit, const ExtensionRegistry& registry,
                                          bool widening) {
  const qsizetype k = oldBlocks.count;
  if (k == 0 || oldText.isEmpty() || newText.isEmpty()) return std::nullopt;
  if (edit.start < 0 || edit.start > edit.oldEnd || edit.start > edit.newEnd || edit.oldEnd > oldText.size() ||
      edit.newEnd > newText.size()) {
    return std::nullopt;
  }

  // A change near a fence, a math marker or the front matter may pair
  // markers anew anywhere. A widening window follows fences and math
  // markers for as far as they re-pair; the front matter, which pairs from
  // the document's start, needs a full parse.
  const bool nearMarkers = editMayReshapeBlocks(oldText, newText, edit, registry);
  if (nearMarkers && (!widening || frontMatterMayChange(oldText, newText, edit, registry))) return std::nullopt;

  // e: the block holding the change's start; f: the first block reaching
  // its old end (the one before the block starting there, if any).
  const qsizetype e = std::clamp<qsizetype>(oldBlocks.holding(edit.start), 0, k - 1);
  qsizetype f = std::clamp<qsizetype>(oldBlocks.holding(edit.oldEnd), 0, k - 1);
  if (f > 0 && oldBlocks.at(f).range.location >= edit.oldEnd) --f;

  // One block on each side of the change.
  const qsizetype a = std::max<qsizetype>(std::min(e, f) - 1, 0);
  qsizetype t = std::min<qsizetype>(std::max(e, f) + 1, k - 1);
  const qsizetype windowStart = oldBlocks.at(a).range.location;
  // A widening window takes in 1, 2, 4, … more old blocks each time its
  // last block may run on. Where no code fence or math marker came or went,
  // every such marker pairs as it did, and a block boundary where the old
  // parse had one, after a block that cannot run on, is one for good.
  //
  // Near markers two more things can go wrong. A fence or math opening line
  // with no partner after it stays in a paragraph; the window's parse cannot tell
  // whether a partner follows beyond its end, so the window widens while
  // one of its paragraphs holds such a line. And only the text's last such
  // line can lack a partner: when the old window held none of a kind and
  // the new one does, an unpartnered line before the window may now pair
  // with it, so only a full parse is right.
  for (qsizetype more = 1;; more *= 2) {
    const qsizetype w = oldBlocks.at(t).range.end() + edit.delta;
    if (windowStart < 0 || windowStart > w || w > newText.size()) return std::nullopt;
    const QStringView slice = newText.sliced(windowStart, w - windowStart);
    if (nearMarkers && more == 1) {
      const PairingLines before = pairingLines(oldText.sliced(windowStart, w - edit.delta - windowStart));
      const PairingLines after = pairingLines(slice);
      if ((after.fence && !before.fence) || (after.math && !before.math)) return std::nullopt;
    }

    Blocks window = parse(slice, registry, windowStart == 0);
    for (Block& block : window) block.range = block.range.shifted(windowStart);

    const bool reachesEnd = w == newText.size() || t + 1 >= k;
    bool runsOn = !reachesEnd && !window.isEmpty() && mayRunOn(window.last().kind, oldBlocks.at(t + 1).kind);
    if (nearMarkers && !reachesEnd && !runsOn) {
      for (const Block& block : window) {
        if (block.kind.tag() != BlockKind::Tag::paragraph) continue;
        const PairingLines held = pairingLines(newText.sliced(block.range.location, block.range.length));
        if (held.fence || held.mathOpener) {
          runsOn = true;
          break;
        }
      }
    }
    if (runsOn) {
      if (!widening) return std::nullopt;
      t = std::min(t + more, k - 1);
      continue;
    }
    return ReparseWindow{a, t - a + 1, std::move(window)};
  }
}

}  // namespace

std::optional<ReparseWindow> reparseWindow(QStringView oldText, const OldBlocks& oldBlocks, QStringView newText,
                                           const TextDifference& edit, const ExtensionRegistry& registry) {
  return windowAround(oldText, oldBlocks, newText, edit, registry, false);
}

std::optional<ReparseWindow> widenedReparseWindow(QStringView oldText, const OldBlocks& oldBlocks, QStringView newText,
                                                  const TextDifference& edit, const ExtensionRegistry& registry) {
  return windowAround(oldText, oldBlocks, newText, edit, registry, true);
}

std::optional<Reparse> reparse(QStringView oldText, const Blocks& oldBlocks, QStringView newText,
                               const TextDifference& edit, const ExtensionRegistry& registry) {
  const OldBlocks old{oldBlocks.size(), [&](qsizetype i) { return oldBlocks[i]; },
                      [&](qsizetype offset) {
                        const auto after =
                            std::upper_bound(oldBlocks.begin(), oldBlocks.end(), offset,
                                             [](qsizetype o, const Block& b) { return o < b.range.location; });
                        return qsizetype(after - oldBlocks.begin()) - 1;
                      }};
  const auto window = reparseWindow(oldText, old, newText, edit, registry);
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
