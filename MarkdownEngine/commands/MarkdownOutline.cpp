// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/commands/MarkdownOutline.h"

#include <QRegularExpression>
#include <algorithm>

#include "MarkdownEngine/syntax/model/MarkdownTokens.h"

namespace nv {

using platform::Range;

namespace {

// The inline kinds whose markers a title leaves out.
bool isStrippedFromOutlineTitle(const MarkdownTokenKind& kind) {
  using Tag = MarkdownTokenKind::Tag;
  switch (kind.tag()) {
    case Tag::extensionSpan:
    case Tag::italic:
    case Tag::boldItalic:
    case Tag::bold:
    case Tag::link:
    case Tag::wikiLink:
    case Tag::inlineCode:
    case Tag::inlineLatex:
    case Tag::imageLink:
    case Tag::backslashEscape:
      return true;
    default:
      return false;
  }
}

bool isOutlineSpace(QChar c) {
  // isSpace() is true for line breaks too; they are taken out here, so trimming a title stops at
  // one.
  return c.isSpace() && c != u'\n' && c != u'\r' && c != QChar(0x2028) && c != QChar(0x2029) && c != QChar(0x85);
}

const QRegularExpression& closingHashRun() {
  // Needs white space before the signs: "Notes ##" matches from the space on, "C#" does not match.
  static const QRegularExpression expression(QStringLiteral("\\s+#+$"));
  return expression;
}

}  // namespace

// Walks the blocks once and turns block-relative token offsets into text offsets with a running
// start. In each block with headings, the inline tokens hand their marker ranges to the heading
// that contains them, and outlineTitle then cuts these out. Earlier contents of `entries` are
// kept.
void appendOutlineEntries(const BlockTokenTable& table, qsizetype firstBlock, qsizetype endBlock, QStringView text,
                          QList<OutlineEntry>& entries, std::vector<qsizetype>* lineLengths) {
  // Only the blocks holding a heading, one at a time: a title's markers lie
  // in its own block, and most blocks of a long text hold none.
  std::vector<MarkdownToken> headings;
  std::vector<std::vector<Range>> stripped;
  // Must come before position(), which would otherwise be asked for a block that need not exist,
  // as in an empty table.
  if (firstBlock >= endBlock) return;
  qsizetype start = table.position(firstBlock).start;
  for (auto block = BlockTokenTable::BlockIterator(table, firstBlock); block.index() < endBlock; ++block) {
    const ParsedBlock& stored = block.parsedBlock();
    const qsizetype blockStart = start;
    // Advanced before the `continue` below, so that blocks without headings count too: lengths 10
    // and 7 put the third block 17 after the first.
    start += stored.length;
    headings.clear();
    for (const MarkdownToken& token : stored.tokens) {
      if (token.kind.tag() == MarkdownTokenKind::Tag::heading) headings.push_back(token.shifted(blockStart));
    }
    if (headings.empty()) continue;
    // The binary search below relies on this order, and the entries are appended in it.
    std::stable_sort(headings.begin(), headings.end(), [](const MarkdownToken& a, const MarkdownToken& b) {
      return a.range.location < b.range.location;
    });
    // Also clears the ranges left over from the previous block.
    stripped.assign(headings.size(), {});
    for (const MarkdownToken& blockToken : stored.tokens) {
      if (!isStrippedFromOutlineTitle(blockToken.kind)) continue;
      const MarkdownToken token = blockToken.shifted(blockStart);
      // The last heading whose content starts at or before the token.
      const auto after = std::upper_bound(
          headings.begin(), headings.end(), token.range.location,
          [](qsizetype location, const MarkdownToken& heading) { return location < heading.contentRange.location; });
      if (after == headings.begin()) continue;
      const auto heading = std::prev(after);
      // A token that runs past the heading's content is not stripped, so its markers stay in the
      // title.
      if (token.range.end() > heading->contentRange.end()) continue;
      std::vector<Range>& ranges = stripped[size_t(heading - headings.begin())];
      const Range content = token.contentRange;
      if (content.location >= token.range.location && content.end() <= token.range.end()) {
        // All of the token outside its content goes: a token 10 to 16 with content 12 to 14 strips
        // 10 to 12 and 14 to 16.
        ranges.push_back(Range::fromBounds(token.range.location, content.location));
        ranges.push_back(Range::fromBounds(content.end(), token.range.end()));
      } else {
        ranges.insert(ranges.end(), token.markerRanges.begin(), token.markerRanges.end());
      }
    }
    for (size_t i = 0; i < headings.size(); ++i) {
      const MarkdownToken& heading = headings[i];
      // The first marker's length gives the level, 1 when there is no marker; the clamp below
      // turns 7 into 6.
      const qsizetype signs = heading.markerRanges.empty() ? 1 : heading.markerRanges.front().length;
      entries.push_back(OutlineEntry{int(std::clamp<qsizetype>(signs, 1, 6)), heading.range.location,
                                     heading.contentRange.location,
                                     outlineTitle(heading.contentRange, std::move(stripped[i]), text)});
      // Pushed together with the entry, so the lengths stay in step with the entries added here.
      if (lineLengths) lineLengths->push_back(heading.range.length);
    }
  }
}

QList<OutlineEntry> makeOutlineEntries(const MarkdownTokens& all, QStringView text) {
  QList<OutlineEntry> entries;
  appendOutlineEntries(all.table(), 0, all.table().blockCount(), text, entries, nullptr);
  return entries;
}

QString outlineTitle(Range contentRange, std::vector<Range> strippedRanges, QStringView text) {
  if (contentRange.length <= 0 || contentRange.end() > text.size()) return {};
  // The copying loop moves `cursor` only forwards and so needs the ranges in order.
  std::stable_sort(strippedRanges.begin(), strippedRanges.end(),
                   [](Range a, Range b) { return a.location < b.location; });
  const qsizetype contentEnd = contentRange.end();
  QString result;
  qsizetype cursor = contentRange.location;
  for (const Range range : strippedRanges) {
    // A range that starts before the content or inside a range already cut is skipped whole.
    if (range.location < cursor) continue;
    const qsizetype upTo = std::min(range.location, contentEnd);
    if (upTo > cursor) result += text.mid(cursor, upTo - cursor);
    cursor = std::max(cursor, std::min(range.end(), contentEnd));
  }
  if (contentEnd > cursor) result += text.mid(cursor, contentEnd - cursor);

  // Trimming comes before the closing run is sought, because that pattern is anchored at the end:
  // "Notes ## " must first become "Notes ##".
  qsizetype first = 0, last = result.size();
  while (first < last && isOutlineSpace(result[first])) ++first;
  while (last > first && isOutlineSpace(result[last - 1])) --last;
  result = result.mid(first, last - first);

  if (result.contains(u'#')) {  // the closing run needs one
    const QRegularExpressionMatch match = closingHashRun().match(result);
    if (match.hasMatch()) return result.left(match.capturedStart());
  }
  // Also true for an empty title; "##" becomes empty, while "C#" stays.
  if (std::all_of(result.cbegin(), result.cend(), [](QChar c) { return c == u'#'; })) return {};
  return result;
}

}  // namespace nv
