// SPDX-License-Identifier: GPL-3.0-or-later
// A very long inline content is parsed piece by piece: the pieces tile it
// and end after spaces, each parses as it would alone, a parse kept from
// before gives the same nodes, and an edit changes the nodes of its piece
// only.
#include <gtest/gtest.h>

#include "MarkdownEngine/syntax/inline/InlineParser.h"
#include "MarkdownEngine/syntax/inline/PiecewiseInlineParse.h"
#include "tests/support/InlineTestSupport.h"

namespace nv {
namespace {

using platform::Range;

QString longLine(qsizetype length) {
  QString text;
  for (int i = 0; text.size() < length; ++i) text += QStringLiteral("w%1 **bold** `code` [l](u) *it* ").arg(i);
  return text;
}

// The pieces parsed one by one with the plain parser, at `offset`.
std::vector<InlineNode> eachPieceAlone(const QString& text, const ExtensionRegistry& registry, qsizetype offset) {
  std::vector<InlineNode> nodes;
  for (const Range piece : InlineParser::inlinePieces(text)) {
    auto parsed =
        InlineParser::parse(QStringView(text).sliced(piece.location, piece.length), registry, offset + piece.location);
    nodes.insert(nodes.end(), parsed.begin(), parsed.end());
  }
  return nodes;
}

TEST(PiecewiseInlineParse, PiecesTileTheTextAndEndAfterSpaces) {
  EXPECT_EQ(InlineParser::inlinePieces(longLine(1000)), std::vector<Range>{Range(0, longLine(1000).size())});
  for (const QString& text : {longLine(200'000), QString(100'000, u'x')}) {
    const std::vector<Range> pieces = InlineParser::inlinePieces(text);
    ASSERT_GT(pieces.size(), 10u);
    qsizetype at = 0;
    for (const Range piece : pieces) {
      EXPECT_EQ(piece.location, at);
      EXPECT_GE(piece.length, InlineParser::piecewiseLength);
      EXPECT_LE(piece.length, 2 * InlineParser::piecewiseLength);
      if (text[0] == u'w' && piece.end() < text.size()) {
        EXPECT_TRUE(text[piece.end() - 1].isSpace());
      }
      at = piece.end();
    }
    EXPECT_EQ(at, text.size());
  }
}

TEST(PiecewiseInlineParse, EachPieceParsesAloneAndKeptParsesAgree) {
  const auto registry = test::inlineTestRegistry();
  QString text = longLine(150'000);
  size_t markup = 0;
  const std::vector<InlineNode> first = InlineParser::parsePiecewise(text, registry, 40, markup);
  EXPECT_EQ(first, eachPieceAlone(text, registry, 40));
  EXPECT_GT(markup, 1000u);
  size_t again = 0;
  EXPECT_EQ(InlineParser::parsePiecewise(text, registry, 40, again), first);
  EXPECT_EQ(again, markup);

  // An edit inside a bold span in the middle: its piece parses anew, the
  // others keep their nodes, moved.
  const qsizetype at = text.indexOf(QStringLiteral("**bold**"), 70'000) + 4;
  text.insert(at, QStringLiteral("** x **"));
  const std::vector<InlineNode> edited = InlineParser::parsePiecewise(text, registry, 40, markup);
  EXPECT_EQ(edited, eachPieceAlone(text, registry, 40));
  EXPECT_NE(edited, first);
}

TEST(PiecewiseInlineParse, OnlyThePiecesAskedForAreParsed) {
  const auto registry = test::inlineTestRegistry();
  const QString text = longLine(150'000);
  const std::vector<Range> pieces = InlineParser::inlinePieces(text);
  const std::vector<Range> asked{Range(pieces[7].location + 10, 0)};
  size_t markup = 0;
  const std::vector<InlineNode> nodes = InlineParser::parsePiecewise(text, registry, 0, markup, &asked);
  const std::vector<InlineNode> all = eachPieceAlone(text, registry, 0);
  // The first and the asked piece as parsed, every other one a text node.
  std::vector<InlineNode> expected;
  for (size_t k = 0; k < pieces.size(); ++k) {
    if (k != 0 && k != 7) {
      expected.push_back(InlineNode::text(pieces[k]));
      continue;
    }
    for (const InlineNode& node : all)
      if (pieces[k].contains(node.range().location)) expected.push_back(node);
  }
  EXPECT_EQ(nodes, expected);
}

}  // namespace
}  // namespace nv
