// SPDX-License-Identifier: GPL-3.0-or-later
// Block-level tokens: one small scanner per block kind. Lines end where the
// block scanner ends them, and the table test is the scanner's own, so a
// token never disagrees with the block it comes from.
#include "MarkdownEngine/syntax/scan/BlockLineRules.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "Platform/text/CharacterSets.h"
#include "Platform/text/TextUtil.h"

namespace nv::MarkdownTokenizer {

namespace {

using platform::Range;
using namespace BlockLineRules;

using platform::charset::isSpaceOrTab;

// "#" run, one space, content to the end of the first line.
void headingTokens(QStringView text, TokenList& tokens) {
  qsizetype i = 0;
  while (i < text.size() && isSpaceOrTab(text[i].unicode())) ++i;
  qsizetype j = i;
  while (j < text.size() && text[j] == u'#') ++j;
  if (j == i || j - i > 6 || j >= text.size() || text[j] != u' ') return;
  qsizetype k = j;
  while (k < text.size() && text[k] == u' ') ++k;
  const qsizetype b = lineContentsEnd(text, 0);
  const Range content = k < b ? Range::fromBounds(k, b) : Range(b, 0);
  tokens.append(MarkdownToken{MarkdownTokenKind::heading(),
                              Range::fromBounds(i, b),
                              content,
                              {Range::fromBounds(i, j), Range(j, 1)},
                              std::nullopt});
}

// One token per quote line: up to three spaces or tabs, then a run of ">",
// each with at most one space or tab after it.
void blockquoteTokens(QStringView text, TokenList& tokens) {
  for (qsizetype start = 0; start < text.size(); start = nextLineStart(text, start)) {
    const qsizetype end = lineContentsEnd(text, start);
    qsizetype i = start;
    while (i < end && i - start < 3 && isSpaceOrTab(text[i].unicode())) ++i;
    if (i >= end || text[i] != u'>') continue;
    const qsizetype markerStart = i;
    while (i < end && text[i] == u'>') {
      ++i;
      if (i < end && isSpaceOrTab(text[i].unicode())) ++i;
    }
    tokens.append(MarkdownToken{MarkdownTokenKind::blockquote(),
                                Range::fromBounds(start, end),
                                Range::fromBounds(i, end),
                                {Range::fromBounds(markerStart, i)},
                                std::nullopt});
  }
}

// The opening line, the body, and the closing backticks (what follows them
// on the closing line stays outside).
void codeBlockTokens(QStringView text, TokenList& tokens) {
  if (text.size() <= 2) return;
  const qsizetype a = nextLineStart(text, 0);
  for (qsizetype b = a; b < text.size(); b = nextLineStart(text, b)) {
    if (!isCodeFenceLine(text.sliced(b))) continue;
    tokens.append(MarkdownToken{MarkdownTokenKind::codeBlock(),
                                Range(0, b + 3),
                                Range::fromBounds(a, b),
                                {Range(0, a), Range(b, 3)},
                                std::nullopt});
    return;
  }
}

// "$$" pairs with at least one unit between them.
void blockLatexTokens(QStringView text, TokenList& tokens) {
  for (qsizetype i = 0; i + 1 < text.size();) {
    if (text[i] != u'$' || text[i + 1] != u'$' || (i > 0 && text[i - 1] == u'$')) {
      ++i;
      continue;
    }
    const qsizetype k = text.indexOf(u"$$", i + 3);
    if (k < 0) {
      ++i;
      continue;
    }
    tokens.append(MarkdownToken{MarkdownTokenKind::blockLatex(),
                                Range::fromBounds(i, k + 2),
                                Range::fromBounds(i + 2, k),
                                {Range(i, 2), Range(k, 2)},
                                std::nullopt});
    i = k + 2;
  }
}

// The whole block, its opening line and its closing line when the last line
// begins with the fence.
void extensionBlockTokens(const QString& id, QStringView text, const ExtensionRegistry& registry, TokenList& tokens) {
  if (text.isEmpty()) return;
  const auto entry = registry.blockEntry(id);
  const QStringView fence = entry ? QStringView(entry->fence) : QStringView();
  const qsizetype e = nextLineStart(text, 0);
  std::optional<Range> closing;
  if (e < text.size() && !fence.isEmpty()) {
    // The last line: back from the end over its terminator, then to its start.
    qsizetype lastEnd = text.size();
    if (lastEnd > 0 && platform::textutil::isLineTerminator(text[lastEnd - 1].unicode())) {
      --lastEnd;
      if (text[lastEnd] == u'\n' && lastEnd > 0 && text[lastEnd - 1] == u'\r') --lastEnd;
    }
    qsizetype lastStart = lastEnd;
    while (lastStart > 0 && !platform::textutil::isLineTerminator(text[lastStart - 1].unicode())) --lastStart;
    if (lastStart >= e && beginsWith(text.sliced(lastStart, lastEnd - lastStart), fence)) {
      closing = Range::fromBounds(lastStart, lastEnd);
    }
  }
  const qsizetype contentEnd = closing ? closing->location : text.size();
  std::vector<Range> markers{Range(0, e)};
  if (closing) markers.push_back(*closing);
  tokens.append(MarkdownToken{MarkdownTokenKind::extensionBlock(id), Range(0, text.size()),
                              Range(e, std::max<qsizetype>(contentEnd - e, 0)), std::move(markers), std::nullopt});
}

// A table row, a delimiter row and the rows after it, by the block
// scanner's own row tests.
void tableTokens(QStringView text, TokenList& tokens) {
  // Every table line starts with "|"; most blocks hold none.
  if (!text.contains(u'|')) return;
  const auto line = [&](qsizetype start) { return text.sliced(start, nextLineStart(text, start) - start); };
  for (qsizetype start = 0; start < text.size();) {
    const qsizetype next = nextLineStart(text, start);
    if (next >= text.size() || tableLine(line(start)) == TableLine::none ||
        tableLine(line(next)) != TableLine::delimiter) {
      start = next;
      continue;
    }
    qsizetype last = next;
    for (qsizetype row = nextLineStart(text, next); row < text.size() && tableLine(line(row)) != TableLine::none;
         row = nextLineStart(text, row)) {
      last = row;
    }
    const Range range = Range::fromBounds(start, lineContentsEnd(text, last));
    tokens.append(MarkdownToken{MarkdownTokenKind::table(), range, range, {}, std::nullopt});
    start = nextLineStart(text, last);
  }
}

}  // namespace

TokenList blockLevelTokens(const BlockKind& kind, QStringView text, const ExtensionRegistry& registry) {
  TokenList tokens;
  switch (kind.tag()) {
    case BlockKind::Tag::heading:
      headingTokens(text, tokens);
      break;
    case BlockKind::Tag::blockquote:
      blockquoteTokens(text, tokens);
      break;
    case BlockKind::Tag::fencedCode:
      codeBlockTokens(text, tokens);
      break;
    case BlockKind::Tag::blockLatex:
      blockLatexTokens(text, tokens);
      break;
    case BlockKind::Tag::ext:
      extensionBlockTokens(kind.extensionID(), text, registry, tokens);
      break;
    case BlockKind::Tag::paragraph:
    case BlockKind::Tag::list:
    case BlockKind::Tag::table:
    case BlockKind::Tag::thematicBreak:
    case BlockKind::Tag::blank:
      tableTokens(text, tokens);
      break;
  }
  return tokens;
}

}  // namespace nv::MarkdownTokenizer
