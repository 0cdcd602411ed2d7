// SPDX-License-Identifier: GPL-3.0-or-later
// Queries over token lists and the marker-visibility rule.
#include <gtest/gtest.h>

#include "MarkdownEngine/syntax/tokens/DocumentParseState.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "MarkdownEngine/syntax/tokens/TokenQueries.h"
#include "tests/support/TokenTestSupport.h"

namespace nv {
namespace {

using platform::Range;

// Front matter and a ":::" container.
const ExtensionRegistry& registry() { return test::blockRegistry(); }

// The three members belong together: token ranges and blocks are offsets into exactly this text,
// so none may be replaced alone.
struct Parsed {
  QString text;
  Blocks blocks;
  MarkdownTokens tokens;
};

Parsed parsed(const QString& text) {
  const Blocks blocks = BlockParser::parse(text, registry());
  return {text, blocks, MarkdownTokenizer::tokens(blocks, text, registry())};
}

// The kinds of the tokens whose markers show, in index order.
std::vector<MarkdownTokenKind::Tag> active(const Parsed& p, Range selection, bool suppressed = false) {
  std::vector<MarkdownTokenKind::Tag> kinds;
  // The query returns indices into p.tokens, not tokens, so the list passed in must be the one
  // indexed on the next line.
  for (qsizetype i : MarkdownTokenizer::activeTokenIndices(selection, p.tokens, p.blocks, p.text, suppressed)) {
    kinds.push_back(p.tokens[i].kind.tag());
  }
  return kinds;
}

using Tag = MarkdownTokenKind::Tag;
using Tags = std::vector<Tag>;

TEST(MarkerVisibility, CaretAfterATokenShowsItOnlyOnTheSameLine) {
  // The bold covers 2 to 7. Caret 7 touches its end and still counts, while caret 1 is separated
  // from it by the space.
  const Parsed p = parsed("a **b**\nnext\n");
  EXPECT_EQ(active(p, Range(7, 0)), Tags{Tag::bold});  // before the line feed
  EXPECT_EQ(active(p, Range(3, 0)), Tags{Tag::bold});
  EXPECT_EQ(active(p, Range(1, 0)), Tags{});
  const Parsed quote = parsed("> q\nnext\n");
  EXPECT_EQ(active(quote, Range(3, 0)), Tags{Tag::blockquote});
  // A token whose last unit ends the line does not show from the next line.
  const Parsed box = parsed(":::\nx\n");
  // The unclosed container runs to the end of the text at 6, line feed included. Caret 6 equals
  // its end but already stands on the next line; caret 5 is still before the line feed.
  EXPECT_EQ(active(box, Range(6, 0)), Tags{});
  EXPECT_EQ(active(box, Range(5, 0)), Tags{Tag::extensionBlock});
}

TEST(MarkerVisibility, TablesShowInlineTokensButNeverTheTable) {
  // The italic lies at 2 to 5 and the code at 8 to 11. Offset 20 is in the delimiter row, and
  // offset 0 touches only the table itself.
  const Parsed p = parsed("| *a* | `b` |\n|---|---|\n| c | d |\n");
  EXPECT_EQ(active(p, Range(3, 0)), Tags{Tag::italic});
  EXPECT_EQ(active(p, Range(20, 0)), Tags{});
  EXPECT_EQ(active(p, Range(0, 0)), Tags{});
  // Inside a table a selection also shows inline tokens it merely reaches: 3 to 10 starts in the
  // italic and ends within the code.
  EXPECT_EQ(active(p, Range(3, 7)), (Tags{Tag::italic, Tag::inlineCode}));
}

TEST(MarkerVisibility, SelectionsShowTheTokenTheyStartInAndMathTheyOverlap) {
  // The link covers 2 to 8 and the formula 11 to 14.
  const Parsed p = parsed("x [l](u) y $m$ z\n");
  EXPECT_EQ(active(p, Range(3, 5)), (Tags{Tag::link}));  // starts inside the link
  EXPECT_EQ(active(p, Range(3, 10)), (Tags{Tag::link, Tag::inlineLatex}));
  // The selection 1 to 10 covers the whole link but starts before it, and stops short of the
  // formula at 11.
  EXPECT_EQ(active(p, Range(1, 9)), Tags{});  // covers the link from before it
  // From 9 to 12 the selection overlaps just the first dollar sign, which is enough for math.
  EXPECT_EQ(active(p, Range(9, 3)), Tags{Tag::inlineLatex});
  // The caret is inside the link, yet the suppressed flag empties the answer.
  EXPECT_EQ(active(p, Range(3, 0), true), Tags{});
}

// A parse state hands out its blocks as a list over its table; the queries
// answer the same from it as from plain blocks.
TEST(MarkerVisibility, ParseStateBlocksAnswerAsPlainBlocks) {
  const QString text = "# T\n\n| *a* | `b` |\n|---|---|\n\nx [l](u) y $m$ z\n\n> **q**\n";
  DocumentParseState state;
  // A fresh state has no earlier text to compare with, so no edit is passed.
  MarkdownTokenizer::update(state, text, std::nullopt, registry());
  const auto snapshot = state.snapshot();
  const Parsed p = parsed(text);
  // The upper bound is inclusive because a caret may stand after the last character.
  for (qsizetype at = 0; at <= text.size(); ++at) {
    for (const qsizetype length : {0, 3}) {
      // The length is clipped so that the selection ends within the text: one unit before the end,
      // 3 becomes 1, and at the end it becomes 0.
      const Range selection(at, std::min<qsizetype>(length, text.size() - at));
      EXPECT_EQ(MarkdownTokenizer::activeTokenIndices(selection, snapshot.tokens, snapshot.blocks, text, false),
                MarkdownTokenizer::activeTokenIndices(selection, p.tokens, p.blocks, text, false))
          << at;
      EXPECT_EQ(tokenWindow(selection, snapshot.tokens, snapshot.blocks), tokenWindow(selection, p.tokens, p.blocks));
    }
    EXPECT_EQ(locationIsInCodeOrLink(at, snapshot.tokens, snapshot.blocks),
              locationIsInCodeOrLink(at, p.tokens, p.blocks));
  }
}

TEST(TokenQueries, CodeFenceCounts) {
  EXPECT_EQ(countCodeFences(u"````"), 1);
  // Runs are counted in whole threes without overlap: four backticks hold one fence, six hold two.
  EXPECT_EQ(countCodeFences(u"``````"), 2);
  EXPECT_EQ(countCodeFences(u"``"), 0);
  EXPECT_EQ(countCodeFences(u"``` a ```"), 2);
  // The range holds only the "x"; both fences counted lie outside it, directly against its ends.
  EXPECT_EQ(countCodeFencesAround(Range(3, 1), u"```x```"), 2);
  EXPECT_EQ(countCodeFencesAround(Range(0, 1), u"a``````"), 2);
  EXPECT_EQ(countCodeFencesAround(Range(0, 1), u"a `` ``"), 0);
  EXPECT_EQ(countCodeFencesAround(Range(1, 0), u"a``````"), 2);
  // A range that starts below zero, or ends at 7 in a text of length 3, gives zero.
  EXPECT_EQ(countCodeFencesAround(Range(-1, 2), u"```"), 0);
  EXPECT_EQ(countCodeFencesAround(Range(2, 5), u"```"), 0);
}

TEST(TokenQueries, CodeBlockInfoString) {
  const auto infoOf = [](const QString& text) {
    const Parsed p = parsed(text);
    // A text may give no tokens at all, so the list is checked before its first element is read.
    return p.tokens.isEmpty() ? std::nullopt : codeBlockInfoString(p.tokens[0], p.text);
  };
  EXPECT_EQ(infoOf("```\nx\n```\n"), std::nullopt);
  // The blanks around the word are trimmed. A fence with nothing after it gives no value rather
  // than an empty string, and the CR of a CR LF does not count as info either.
  EXPECT_EQ(infoOf("``` swift \nx\n```\n"), QString("swift"));
  EXPECT_EQ(infoOf("```js\r\nx\r\n```"), QString("js"));
  EXPECT_EQ(infoOf("```\r\nx\r\n```"), std::nullopt);
  const Parsed heading = parsed("# Heading\n");
  // A token of another kind has no info string, even though its line has text after the marker.
  EXPECT_EQ(codeBlockInfoString(heading.tokens[0], heading.text), std::nullopt);
}

TEST(TokenQueries, CodeMathAndLinkLocations) {
  // The code span covers 2 to 5, the link 6 to 12, the formula 13 to 16, and the fenced block
  // starts at 18. Code and math include their end offset, the link does not.
  const Parsed p = parsed("a `c` [l](u) $m$\n\n```\nx\n```\n");
  EXPECT_TRUE(locationIsInCodeOrLink(2, p.tokens, p.blocks));    // code start
  EXPECT_TRUE(locationIsInCodeOrLink(5, p.tokens, p.blocks));    // code end, included
  EXPECT_TRUE(locationIsInCodeOrLink(6, p.tokens, p.blocks));    // link start
  EXPECT_FALSE(locationIsInCodeOrLink(12, p.tokens, p.blocks));  // link end, excluded
  EXPECT_TRUE(locationIsInCodeOrLink(16, p.tokens, p.blocks));   // math end
  EXPECT_TRUE(locationIsInCodeOrLink(20, p.tokens, p.blocks));   // code block
  EXPECT_FALSE(locationIsInCodeOrLink(1, p.tokens, p.blocks));

  // Overlap is enough: 0 to 3 takes in the opening backtick at 2, while 0 to 2 stops just before
  // it. An empty range at the end offset 5 counts as inside.
  EXPECT_TRUE(rangeIsInCode(Range(0, 3), p.text, registry()));
  EXPECT_FALSE(rangeIsInCode(Range(0, 2), p.text, registry()));
  EXPECT_TRUE(rangeIsInCode(Range(5, 0), p.text, registry()));
  EXPECT_TRUE(locationIsInMath(13, p.text, registry()));
  EXPECT_FALSE(locationIsInMath(12, p.text, registry()));
}

TEST(TokenQueries, IntersectContainAndFirstIndex) {
  const Parsed p = parsed("*a* b *c*\n");
  // The tokens cover 0 to 3 and 6 to 9. An empty range touching an end intersects, but a range
  // with length that only begins there does not.
  EXPECT_TRUE(tokensIntersect(Range(3, 0), p.tokens));
  EXPECT_FALSE(tokensIntersect(Range(3, 1), p.tokens));
  EXPECT_TRUE(tokensIntersect(Range(2, 1), p.tokens));
  EXPECT_TRUE(tokensContain(9, p.tokens));
  EXPECT_FALSE(tokensContain(4, p.tokens));
  // The search goes by token starts: offset 1 lies inside the first italic, yet the answer is the
  // one starting at 6. With nothing left to find, the result is the token count, 2.
  EXPECT_EQ(firstTokenIndex(1, p.tokens), 1);
  EXPECT_EQ(firstTokenIndex(10, p.tokens), 2);
}

TEST(TokenQueries, TokenWindowCoversTheBlocksAroundTheRange) {
  const Parsed p = parsed("*a*\n\n*b*\n\n*c*\n");
  // The pair is a half-open span of token indices, so (1, 2) means just the second italic, which
  // begins at 5.
  EXPECT_EQ(tokenWindow(Range(6, 0), p.tokens, p.blocks), std::make_pair(qsizetype(1), qsizetype(2)));
  EXPECT_EQ(tokenWindow(Range(5, 0), p.tokens, p.blocks), std::make_pair(qsizetype(1), qsizetype(2)));
  // Offset 4 is the blank line after the first paragraph and still yields that paragraph's token.
  EXPECT_EQ(tokenWindow(Range(4, 0), p.tokens, p.blocks), std::make_pair(qsizetype(0), qsizetype(1)));
  EXPECT_EQ(tokenWindow(Range(0, 12), p.tokens, p.blocks), std::make_pair(qsizetype(0), qsizetype(3)));
  // An offset beyond the text falls back to the last block's tokens, and an empty block list to
  // the whole token list.
  EXPECT_EQ(tokenWindow(Range(99, 0), p.tokens, p.blocks), std::make_pair(qsizetype(2), qsizetype(3)));
  EXPECT_EQ(tokenWindow(Range(6, 0), p.tokens, Blocks{}), std::make_pair(qsizetype(0), qsizetype(3)));
}

TEST(TokenQueries, StandaloneParagraph) {
  const Parsed alone = parsed("text\n  $$x$$ \nmore\n");
  ASSERT_EQ(alone.tokens.size(), 1);
  // The result is the whole line from 5 to 14, with its indent, trailing space and line feed, and
  // not just the formula at 7 to 12.
  EXPECT_EQ(standaloneParagraphRange(alone.tokens[0], alone.text), Range(5, 9));
  const Parsed shared = parsed("a `c`\n");
  // The code shares its line with "a", so it does not stand alone.
  EXPECT_EQ(standaloneParagraphRange(shared.tokens[0], shared.text), std::nullopt);
}

}  // namespace
}  // namespace nv
