// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/coordinator/ParsedDocumentFiling.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/syntax/theme/MarkdownHighlightColor.h"
#include "MarkdownEngine/syntax/tokens/DocumentParseState.h"
#include "MarkdownEngine/tables/TableOccurrences.h"

namespace nv::parsedfiling {

namespace {

using Parsed = NativeTextViewCoordinator::ParsedDocument;

// "highlight" or "highlight." and one of the seven colour names.
bool filingIsHighlight(const QString& id) {
  static constexpr QStringView plain = u"highlight";
  if (id == plain) return true;
  // The size test runs before id.at, so position 9, just behind the nine letters of "highlight",
  // is known to exist. A bare "highlight." has 10 characters and fails that same test, while
  // "highlighter" fails on the missing dot.
  if (!id.startsWith(plain) || id.size() <= plain.size() + 1 || id.at(plain.size()) != u'.') return false;
  return highlightcolor::fromRawValue(QStringView(id).mid(plain.size() + 1)).has_value();
}

// The tokens the change replaced: [first, oldEnd) of the previous parse
// became [first, newEnd) of the new one; the tokens after them moved by
// `indexShift` places and `shift` units.
struct FilingWindow {
  // Equal in both parses, since the tokens before the window are the leading blocks the two tables
  // share.
  qsizetype first = 0;
  qsizetype oldEnd = 0;
  qsizetype newEnd = 0;
  // With [4, 6) become [4, 9) this is 3, so old token 6 is token 9 of the new parse. Negative when
  // the change left fewer tokens.
  qsizetype indexShift = 0;
  // Applied to the ranges of the tokens behind the window only; negative when the text became
  // shorter.
  qsizetype shift = 0;
};

// Finds the window by asking the two block tables which blocks they share at the front and at the
// back, then turning those block counts into token indices. The edges are therefore block edges,
// and a changed block is filed again as a whole, even if just one of its tokens differs.
FilingWindow filingWindowOf(const Parsed& parsed, const Parsed* previous) {
  const BlockTokenTable& table = parsed.tokens.table();
  // Without an earlier parse the old side is empty and the new side is every token, so filing the
  // window files the whole document. The shifts have no entries to act on here.
  if (!previous) return {0, 0, table.tokenCount(), table.tokenCount(), 0};
  const BlockTokenTable& before = previous->tokens.table();
  const BlockTokenTable::CommonBlocks common = table.commonBlocks(before);
  FilingWindow window;
  window.first = table.position(common.leading).firstToken;
  // The shared trailing blocks are counted from the back in each table separately, because the two
  // block counts may differ.
  window.newEnd = table.position(table.blockCount() - common.trailing).firstToken;
  window.oldEnd = before.position(before.blockCount() - common.trailing).firstToken;
  window.indexShift = window.newEnd - window.oldEnd;
  // The blocks in front of and behind the window are shared, so the whole difference in length
  // arises inside it and is exactly how far the text behind it moved.
  window.shift = table.length() - before.length();
  return window;
}

// The lists by kind of a parse, those without indices paired with theirs;
// read-only when `Doc` is const. The chunked lists of code, which keep their
// indices and move by chunks, are carried over on their own
// (filingCarryChunked).
template <typename Doc>
struct FilingLists {
  // The pointers refer into the document given to filingListsOf, so that document must stay in
  // place while they are used.
  std::vector<std::pair<decltype(&std::declval<Doc&>().latexTokens), decltype(&std::declval<Doc&>().indices.latex)>>
      plain;
  std::vector<decltype(&std::declval<Doc&>().classified.codeBlock)> indexed;
};

// Lists every kind in one fixed order, so that position l names the same kind in a source and in a
// target. The functions that carry, swap and splice pair lists by that position alone. A new list
// by kind has to be added here as well as in filingFileWindow, or its entries outside the window
// are lost on an incremental parse.
template <typename Doc>
FilingLists<Doc> filingListsOf(Doc& parsed) {
  auto& at = parsed.indices;
  auto& classified = parsed.classified;
  return {{{&parsed.latexTokens, &at.latex},
           {&parsed.blockLatexTokens, &at.blockLatex},
           {&parsed.wikiLinkTokens, &at.wikiLink},
           {&parsed.imageEmbedTokens, &at.imageEmbed},
           {&parsed.tableTokens, &at.table},
           {&parsed.highlightTokens, &at.highlight}},
          {&classified.codeBlock, &classified.blockLatex, &classified.inlineLatex, &classified.imageEmbed,
           &classified.imageLink, &classified.table}};
}

using FilingSource = FilingLists<const Parsed>;
using FilingTarget = FilingLists<Parsed>;

// Room for the previous parse's entries and a few more, so that carrying
// them over never grows a list step by step.
void filingReserve(const FilingSource& from, const FilingTarget& to) {
  constexpr qsizetype slack = 64;
  for (std::size_t l = 0; l < from.plain.size(); ++l) {
    to.plain[l].first->reserve(from.plain[l].first->size() + slack);
    to.plain[l].second->reserve(from.plain[l].second->size() + slack);
  }
  for (std::size_t l = 0; l < from.indexed.size(); ++l) to.indexed[l]->reserve(from.indexed[l]->size() + slack);
}

// The previous parse's entries before the window.
void filingCarryLeading(const FilingSource& from, const FilingTarget& to, const FilingWindow& window) {
  for (std::size_t l = 0; l < from.plain.size(); ++l) {
    const std::vector<qsizetype>& indices = *from.plain[l].second;
    // The search needs the entries below window.first to stand before all others, but not a full
    // sort by index. That matters for highlights, which are ordered by start. The count found in
    // the indices also cuts the token list, as the two run in parallel.
    const auto count =
        std::partition_point(indices.begin(), indices.end(), [&](qsizetype index) { return index < window.first; }) -
        indices.begin();
    // This appends while the indices are assigned, so the target token list has to be empty for
    // both to stay the same length.
    to.plain[l].first->append(from.plain[l].first->first(count));
    to.plain[l].second->assign(indices.begin(), indices.begin() + count);
  }
  for (std::size_t l = 0; l < from.indexed.size(); ++l) {
    const std::vector<IndexedToken>& list = *from.indexed[l];
    const auto end =
        std::partition_point(list.begin(), list.end(), [&](const IndexedToken& t) { return t.first < window.first; });
    to.indexed[l]->assign(list.begin(), end);
  }
}

// The previous parse's entries after the window, moved.
void filingCarryTrailing(const FilingSource& from, const FilingTarget& to, const FilingWindow& window) {
  for (std::size_t l = 0; l < from.plain.size(); ++l) {
    const std::vector<qsizetype>& indices = *from.plain[l].second;
    const TokenList& tokens = *from.plain[l].first;
    // Starting at oldEnd skips the entries of replaced tokens, whose successors filingFileWindow
    // has filed. As entries are appended, this must run after that step to keep the lists in token
    // order.
    auto i =
        std::partition_point(indices.begin(), indices.end(), [&](qsizetype index) { return index < window.oldEnd; }) -
        indices.begin();
    for (; i < qsizetype(indices.size()); ++i) {
      // The range moves by text units and the index below by token places. The two are
      // independent: typing a plain letter can give a shift of 1 with an indexShift of 0.
      to.plain[l].first->append(window.shift ? tokens.at(i).shifted(window.shift) : tokens.at(i));
      to.plain[l].second->push_back(indices[i] + window.indexShift);
    }
  }
  for (std::size_t l = 0; l < from.indexed.size(); ++l) {
    const std::vector<IndexedToken>& list = *from.indexed[l];
    auto it =
        std::partition_point(list.begin(), list.end(), [&](const IndexedToken& t) { return t.first < window.oldEnd; });
    for (; it != list.end(); ++it)
      to.indexed[l]->emplace_back(it->first + window.indexShift,
                                  window.shift ? it->second.shifted(window.shift) : it->second);
  }
}

void filingAdd(TokenList& tokens, std::vector<qsizetype>& indices, qsizetype index, const MarkdownToken& token) {
  tokens.append(token);
  indices.push_back(index);
}

// Whether the token at `token` goes in a list: most (emphasis, links,
// headings, lists) go in none, and are not made.
bool filingFiles(const BlockTokenTable::TokenIterator& token) {
  using Tag = MarkdownTokenKind::Tag;
  switch (token.kind().tag()) {
    case Tag::extensionSpan:
      // Other extension spans are in no list, so the tag alone does not decide.
      return filingIsHighlight(token.kind().extensionID());
    case Tag::wikiLink:
    case Tag::codeBlock:
    case Tag::inlineCode:
    case Tag::blockLatex:
    case Tag::inlineLatex:
    case Tag::imageEmbed:
    case Tag::imageLink:
    case Tag::table:
      return true;
    default:
      return false;
  }
}

// Room for the window's entries in every list, counted first, so that a
// whole document's lists are not grown step by step.
void filingReserveWindow(Parsed& parsed, const FilingWindow& window) {
  using Tag = MarkdownTokenKind::Tag;
  // Indexed by the tag's numeric value, so every tag that filingFiles accepts must be no greater
  // than backslashEscape.
  std::array<qsizetype, std::size_t(Tag::backslashEscape) + 1> counts{};
  const auto count = [&](Tag tag) -> qsizetype& { return counts[std::size_t(tag)]; };
  auto token = parsed.tokens.begin() + window.first;
  // The same test as in filingFileWindow, so the counts match what is filed there.
  for (qsizetype i = window.first; i < window.newEnd; ++i, ++token)
    if (filingFiles(token)) ++count(token.kind().tag());
  const auto reserve = [](auto& list, qsizetype more) { list.reserve(list.size() + more); };
  Parsed::TokenIndices& at = parsed.indices;
  MarkdownStyler::ClassifiedStyleTokens& classified = parsed.classified;
  reserve(parsed.highlightTokens, count(Tag::extensionSpan));
  reserve(at.highlight, count(Tag::extensionSpan));
  reserve(parsed.wikiLinkTokens, count(Tag::wikiLink));
  reserve(at.wikiLink, count(Tag::wikiLink));
  // Code blocks also go in the two chunked lists, and inline code in one of them; no room is
  // reserved for those here.
  reserve(classified.codeBlock, count(Tag::codeBlock));
  reserve(parsed.blockLatexTokens, count(Tag::blockLatex));
  reserve(at.blockLatex, count(Tag::blockLatex));
  reserve(classified.blockLatex, count(Tag::blockLatex));
  reserve(parsed.latexTokens, count(Tag::inlineLatex));
  reserve(at.latex, count(Tag::inlineLatex));
  reserve(classified.inlineLatex, count(Tag::inlineLatex));
  reserve(parsed.imageEmbedTokens, count(Tag::imageEmbed));
  reserve(at.imageEmbed, count(Tag::imageEmbed));
  reserve(classified.imageEmbed, count(Tag::imageEmbed));
  reserve(classified.imageLink, count(Tag::imageLink));
  reserve(parsed.tableTokens, count(Tag::table));
  reserve(at.table, count(Tag::table));
  reserve(classified.table, count(Tag::table));
}

// Files the tokens [window.first, window.newEnd) of `parsed`.
void filingFileWindow(Parsed& parsed, const FilingWindow& window) {
  Parsed::TokenIndices& at = parsed.indices;
  MarkdownStyler::ClassifiedStyleTokens& classified = parsed.classified;
  using Tag = MarkdownTokenKind::Tag;
  auto token = parsed.tokens.begin() + window.first;
  for (qsizetype i = window.first; i < window.newEnd; ++i, ++token) {
    if (!filingFiles(token)) continue;
    // The token is built from the table only once it is known to be filed; the test above reads
    // just its kind.
    const MarkdownToken value = *token;
    switch (value.kind.tag()) {
      case Tag::extensionSpan:
        filingAdd(parsed.highlightTokens, at.highlight, i, value);
        break;
      case Tag::wikiLink:
        filingAdd(parsed.wikiLinkTokens, at.wikiLink, i, value);
        break;
      case Tag::codeBlock:
        // The index i belongs to the new parse already, so window entries need no shifting later.
        parsed.codeTokens.append(i, value);
        parsed.codeBlockTokensWithIndices.append(i, value);
        classified.codeBlock.emplace_back(i, value);
        break;
      case Tag::inlineCode:
        parsed.codeTokens.append(i, value);
        break;
      case Tag::blockLatex:
        filingAdd(parsed.blockLatexTokens, at.blockLatex, i, value);
        classified.blockLatex.emplace_back(i, value);
        break;
      case Tag::inlineLatex:
        filingAdd(parsed.latexTokens, at.latex, i, value);
        classified.inlineLatex.emplace_back(i, value);
        break;
      case Tag::imageEmbed:
        filingAdd(parsed.imageEmbedTokens, at.imageEmbed, i, value);
        classified.imageEmbed.emplace_back(i, value);
        break;
      case Tag::imageLink:
        classified.imageLink.emplace_back(i, value);
        break;
      case Tag::table:
        filingAdd(parsed.tableTokens, at.table, i, value);
        classified.table.emplace_back(i, value);
        break;
      default:
        break;
    }
  }
}

// Highlights go by their start, those starting together in token order.
void filingSortHighlights(Parsed& parsed) {
  TokenList& tokens = parsed.highlightTokens;
  const auto byStart = [](const MarkdownToken& a, const MarkdownToken& b) {
    return a.range.location < b.range.location;
  };
  // Leaves the usual case without building the pairs below.
  if (std::is_sorted(tokens.cbegin(), tokens.cend(), byStart)) return;
  // Each token travels with its index, so both lists get the same new order. If token 3 starts at
  // 20 and token 4 at 12, the lists end up as starts 12, 20 and indices 4, 3.
  std::vector<std::pair<qsizetype, MarkdownToken>> pairs;
  pairs.reserve(tokens.size());
  for (qsizetype i = 0; i < tokens.size(); ++i) pairs.emplace_back(parsed.indices.highlight[i], tokens.at(i));
  std::stable_sort(pairs.begin(), pairs.end(),
                   [&](const auto& a, const auto& b) { return byStart(a.second, b.second); });
  for (qsizetype i = 0; i < tokens.size(); ++i) {
    parsed.indices.highlight[i] = pairs[i].first;
    tokens[i] = std::move(pairs[i].second);
  }
}

// The entries of `list` whose token index lies in the window's old tokens.
template <typename List, typename IndexOf>
std::pair<qsizetype, qsizetype> filingSpan(const List& list, const FilingWindow& window, IndexOf indexOf) {
  using Entry = typename List::value_type;
  // The result is a pair of positions in `list`, not token indices. For indices 1, 5, 7, 12 and a
  // window with first 4 and oldEnd 8 it is {1, 3}, covering 5 and 7.
  const auto first =
      std::partition_point(list.begin(), list.end(), [&](const Entry& e) { return indexOf(e) < window.first; });
  const auto end = std::partition_point(first, list.end(), [&](const Entry& e) { return indexOf(e) < window.oldEnd; });
  return {qsizetype(first - list.begin()), qsizetype(end - list.begin())};
}

// `list` with [first, end) replaced by `fresh`, in place.
template <typename List>
void filingSplice(List& list, qsizetype first, qsizetype end, const List& fresh) {
  const qsizetype count = qsizetype(fresh.size());
  const qsizetype common = std::min(end - first, count);
  // Overwrites as many old entries as there are new ones, after which at most one of the next two
  // steps has work. Replacing [1, 3) by three entries overwrites 1 and 2 and inserts at 3;
  // replacing it by one overwrites 1 and erases 2.
  for (qsizetype i = 0; i < common; ++i) list[first + i] = fresh[i];
  if (end - first > common) list.erase(list.begin() + first + common, list.begin() + end);
  for (qsizetype i = common; i < count; ++i) list.insert(list.begin() + first + i, fresh[i]);
}

// The chunked lists of `parsed`, which hold the window's entries, made the
// whole lists from those of `previous`: only the chunks around the window
// are rebuilt, the others shared and moved as a whole.
void filingCarryChunked(Parsed& parsed, const Parsed& previous, const FilingWindow& window) {
  // On entry each list of `parsed` holds the window's entries alone, and they are the replacement
  // for the old ones.
  for (ChunkedTokenList Parsed::*list : {&Parsed::codeTokens, &Parsed::codeBlockTokensWithIndices})
    parsed.*list =
        (previous.*list).replacing(window.first, window.oldEnd, parsed.*list, window.indexShift, window.shift);
}

// The lists by kind of `a` and `b` exchanged.
void filingSwapLists(Parsed& a, Parsed& b) {
  // The chunked lists, the tokens and the blocks stay where they are, which fileTokensTakingOver
  // relies on when it swaps before carrying the chunked lists.
  const FilingTarget one = filingListsOf(a);
  const FilingTarget other = filingListsOf(b);
  for (std::size_t l = 0; l < one.plain.size(); ++l) {
    one.plain[l].first->swap(*other.plain[l].first);
    one.plain[l].second->swap(*other.plain[l].second);
  }
  for (std::size_t l = 0; l < one.indexed.size(); ++l) one.indexed[l]->swap(*other.indexed[l]);
}

// The steps both ways of filing end with. They need complete lists: highlights can be ordered only
// once all are in, and classified.code is copied from codeTokens, which holds just the window's
// entries until filingCarryChunked has run.
void filingFinish(Parsed& parsed) {
  filingSortHighlights(parsed);
  MarkdownStyler::ClassifiedStyleTokens& classified = parsed.classified;
  // Each parse gets an object of its own, so nothing held for the previous tables carries over.
  classified.tableOccurrences = std::make_shared<TableOccurrences>();
  classified.code = parsed.codeTokens;
}

}  // namespace

// Fills the empty lists of `parsed` from its tokens, which must be set already. With a previous
// parse, its entries outside the window are copied and `previous` is left as it was; otherwise
// every token is filed.
void fileTokens(Parsed& parsed, const Parsed* previous) {
  const FilingWindow window = filingWindowOf(parsed, previous);
  if (previous) {
    const FilingSource from = filingListsOf(*previous);
    const FilingTarget to = filingListsOf(parsed);
    filingReserve(from, to);
    // Leading, window, trailing: each step appends, so this order is what keeps the entries in
    // token order.
    filingCarryLeading(from, to, window);
    filingFileWindow(parsed, window);
    filingCarryTrailing(from, to, window);
    filingCarryChunked(parsed, *previous, window);
  } else {
    filingReserveWindow(parsed, window);
    filingFileWindow(parsed, window);
  }
  filingFinish(parsed);
}

// Gives the same lists as fileTokens, but edits the previous parse's lists in place instead of
// copying them. Afterwards the lists by kind of `previous` are empty, though its tokens and blocks
// remain, so it can no longer serve as a filed parse. The lists of `parsed` must be empty on
// entry.
void fileTokensTakingOver(Parsed& parsed, Parsed& previous) {
  const FilingWindow window = filingWindowOf(parsed, &previous);
  // The window's own entries, then the previous lists with them in place of the old ones.
  filingFileWindow(parsed, window);
  Parsed fresh;
  // `fresh` now holds the window's entries and the lists of `parsed` are empty, ready to be
  // exchanged with the previous ones.
  filingSwapLists(parsed, fresh);
  filingCarryChunked(parsed, previous, window);
  // Must follow filingCarryChunked, which reads these lists. Emptying them ends the previous
  // parse's share in the chunks.
  previous.codeTokens = previous.codeBlockTokensWithIndices = previous.classified.code = ChunkedTokenList();
  filingSwapLists(parsed, previous);
  const FilingTarget to = filingListsOf(parsed);
  const FilingSource entries = filingListsOf(std::as_const(fresh));
  for (std::size_t l = 0; l < to.plain.size(); ++l) {
    TokenList& tokens = *to.plain[l].first;
    std::vector<qsizetype>& indices = *to.plain[l].second;
    // Taken once, before either splice, as the token list has to be cut at the same positions as
    // its indices.
    const auto [first, end] = filingSpan(indices, window, [](qsizetype index) { return index; });
    filingSplice(tokens, first, end, *entries.plain[l].first);
    filingSplice(indices, first, end, *entries.plain[l].second);
    // The first entry behind the new ones. From here on entries still carry their old index and
    // place, while those before it are right already; shifting them too would count the move
    // twice.
    const qsizetype moved = first + qsizetype(entries.plain[l].second->size());
    if (window.indexShift) {
      for (qsizetype i = moved; i < qsizetype(indices.size()); ++i) indices[std::size_t(i)] += window.indexShift;
    }
    if (window.shift) {
      for (qsizetype i = moved; i < tokens.size(); ++i) tokens[i].shift(window.shift);
    }
  }
  for (std::size_t l = 0; l < to.indexed.size(); ++l) {
    std::vector<IndexedToken>& list = *to.indexed[l];
    const auto [first, end] = filingSpan(list, window, [](const IndexedToken& t) { return t.first; });
    filingSplice(list, first, end, *entries.indexed[l]);
    // With both shifts zero, as when one letter replaces another and the tokens stay as many, the
    // entries behind the window are already correct.
    if (!window.indexShift && !window.shift) continue;
    for (auto it = list.begin() + first + qsizetype(entries.indexed[l]->size()); it != list.end(); ++it) {
      it->first += window.indexShift;
      if (window.shift) it->second.shift(window.shift);
    }
  }
  filingFinish(parsed);
}

// Files a finished parse from scratch. The result is a ParsedDocument behind a void pointer, which
// the receiver has to cast back to that type; its version is left at 0. An invalid state gives
// null.
std::shared_ptr<const void> fileParse(const DocumentParseState& state) {
  DocumentParseState::Snapshot snapshot = state.snapshot();
  if (!snapshot.valid) return nullptr;
  auto parsed = std::make_shared<NativeTextViewCoordinator::ParsedDocument>();
  // Set before fileTokens, which reads the block table through these tokens.
  parsed->tokens = std::move(snapshot.tokens);
  parsed->blocks = std::move(snapshot.blocks);
  fileTokens(*parsed, nullptr);
  return parsed;
}

}  // namespace nv::parsedfiling
