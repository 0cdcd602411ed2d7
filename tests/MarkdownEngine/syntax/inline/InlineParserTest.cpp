// SPDX-License-Identifier: GPL-3.0-or-later
// What the inline parser makes of each construct and of its edge cases.
#include <gtest/gtest.h>

#include <algorithm>

#include "MarkdownEngine/syntax/inline/InlineParser.h"
#include "tests/support/InlineTestSupport.h"

namespace nv {
namespace {

using platform::Range;

struct ParseCase {
  const char16_t* text;
  const char16_t* nodes;  // as test::describe writes them
};

// The nodes, at any depth, that are not plain text.
size_t markupNodes(const std::vector<InlineNode>& nodes) {
  size_t count = 0;
  for (const InlineNode& node : nodes) count += (node.tag() != InlineNode::Tag::text) + markupNodes(node.children());
  return count;
}

// Whether every list of children, at any depth, is made to its size.
bool exactLists(const std::vector<InlineNode>& nodes) {
  return std::all_of(nodes.begin(), nodes.end(), [](const InlineNode& node) {
    return node.children().capacity() == node.children().size() && exactLists(node.children());
  });
}

void expectCases(const std::vector<ParseCase>& cases, const ExtensionRegistry& registry) {
  for (const auto& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    size_t counted = 0;
    const auto nodes = InlineParser::parse(text, registry, 0, counted);
    EXPECT_EQ(test::describe(nodes, text).toStdString(), QString::fromUtf16(c.nodes).toStdString());
    test::expectTiles(nodes, 0, text.size(), text);
    EXPECT_EQ(nodes.capacity(), nodes.size()) << QString::fromUtf16(c.text).toStdString();
    EXPECT_TRUE(exactLists(nodes)) << QString::fromUtf16(c.text).toStdString();
    // The parse's count, by which the tokens' list is made, is the tree's.
    EXPECT_EQ(counted, markupNodes(nodes)) << QString::fromUtf16(c.text).toStdString();
    std::vector<InlineNode> into;
    EXPECT_EQ(InlineParser::parseInto(text, registry, 0, into), counted) << QString::fromUtf16(c.text).toStdString();
  }
}

TEST(InlineParser, CodeSpansAndEscapes) {
  expectCases(
      {
          {u"", u""},
          {u"plain words", u"\"plain words\""},
          {u"`a`", u"code(a)"},
          {u"`` a ` b ``", u"code(a ` b)"},  // one space trimmed at each end
          {u"` `", u"code( )"},              // only spaces: kept
          {u"`  a`", u"code(  a)"},          // a space at one end only: kept
          {u"``a`", u"\"``a`\""},            // no closing run of the same length
          {u"``a` b``", u"code(a` b)"},
          {u"`a\nb`", u"code(a\nb)"},        // crosses a line break
          {u"\\`a`", u"esc(`) \"a`\""},      // an escaped backtick opens nothing
          {u"\\\\`a`", u"esc(\\) code(a)"},  // an escaped backslash does not escape it
          {u"\\*x\\*", u"esc(*) \"x\" esc(*)"},
          {u"\\a", u"\"\\a\""},      // not punctuation: the backslash stays
          {u"a\\", u"\"a\\\""},      // last unit
          {u"`\\*`", u"code(\\*)"},  // no escapes inside code
          {u"`$x$` $y$", u"code($x$) \" \" math(y)"},
      },
      ExtensionRegistry::empty());
}

TEST(InlineParser, Emphasis) {
  expectCases(
      {
          {u"*a*", u"i[\"a\"]"},
          {u"**a**", u"b[\"a\"]"},
          {u"***a***", u"bi[\"a\"]"},
          {u"***a**", u"\"*\" b[\"a\"]"},
          {u"****a****", u"\"*\" bi[\"a\"] \"*\""},
          {u"_a_ __b__", u"i[\"a\"] \" \" b[\"b\"]"},
          {u"snake_case_name", u"\"snake_case_name\""},
          {u"*a*b", u"i[\"a\"] \"b\""},
          {u"*a\nb*", u"\"*a\nb*\""},  // never across a line feed
          {u"*a*\n*b*", u"i[\"a\"] \"\n\" i[\"b\"]"},
          {u"*foo**bar**baz*", u"i[\"foo\" b[\"bar\"] \"baz\"]"},
          {u"*foo**bar*", u"i[\"foo**bar\"]"},  // 1 + 2 is a multiple of 3
          {u"a * b * c", u"\"a * b * c\""},     // runs between spaces flank nothing
          {u"_a_ b", u"i[\"a\"] \" b\""},
          {u"_a_\u00a0b", u"\"_a_\u00a0b\""},  // a no-break space is no whitespace here
          {u"*`a*`*", u"i[code(a*)]"},         // a run inside code is not a run
          {u"*a `*` b*", u"i[\"a \" code(*) \" b\"]"},
          {u"[*a*](u)", u"link(u)[i[\"a\"]]"},  // link text is parsed on its own
          {u"*[a](b)*", u"i[link(b)[\"a\"]]"},
      },
      ExtensionRegistry::empty());
}

TEST(InlineParser, OnlyTheTextEdgesCountAsMissingNeighbours) {
  // A NUL next to a run is an ordinary unit, unlike the end of the text.
  const QString withNul = QString::fromUtf16(u"_a_\0", 4);
  EXPECT_EQ(test::describe(InlineParser::parse(withNul, ExtensionRegistry::empty()), withNul), u'"' + withNul + u'"');
  EXPECT_EQ(test::describe(InlineParser::parse(QString("_a_"), ExtensionRegistry::empty()), "_a_"), "i[\"a\"]");
}

TEST(InlineParser, InterleavedEmphasisOverlaps) {
  const QString text = "*a _b* c_";
  const auto nodes = InlineParser::parse(text, ExtensionRegistry::empty());
  EXPECT_EQ(test::describe(nodes, text), "i[\"a _b\"] i[\"b* c\"]");
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes.capacity(), 2u);
  EXPECT_EQ(nodes[0].range(), Range(0, 6));
  EXPECT_EQ(nodes[1].range(), Range(3, 6));
}

TEST(InlineParser, LinksAndImages) {
  expectCases(
      {
          {u"[a](b)", u"link(b)[\"a\"]"},
          {u"[](b)", u"\"[](b)\""},
          {u"[a]()", u"\"[a]()\""},
          {u"[a] (b)", u"\"[a] (b)\""},
          {u"[a](b c 't')", u"link(b c 't')[\"a\"]"},
          {u"[a (b](c)", u"link(c)[\"a (b\"]"},
          {u"[a](b(c)d)", u"link(b(c)d)[\"a\"]"},
          {u"[a](b(c)", u"\"[a](b(c)\""},
          {u"[a\nb](c)", u"\"[a\nb](c)\""},
          {u"[a](b\nc)", u"\"[a](b\nc)\""},
          {u"[`]`](u)", u"\"[\" code(]) \"](u)\""},  // the first "]" is inside the code span
          {u"[`x`](u)", u"link(u)[code(x)]"},
          {u"[a\\*b](u)", u"link(u)[\"a\" esc(*) \"b\"]"},
          {u"[a](b\\_c)", u"\"[a](b\" esc(_) \"c)\""},  // an escape in the destination stops the link
          {u"[a](`b)`", u"\"[a](\" code(b))"},          // so does a code span across ")"
          {u"x [a](b) y", u"\"x \" link(b)[\"a\"] \" y\""},
          {u"![](p.png)", u"image(|p.png)"},
          {u"![alt *x*](p.png)", u"image(alt *x*|p.png)"},
          {u"![a]()", u"\"![a]()\""},
          {u"![a]", u"\"![a]\""},
          {u"[[a](b)", u"\"[\" link(b)[\"a\"]"},  // a failed wiki link leaves room for a link
          {u"![[a](b)", u"\"![\" link(b)[\"a\"]"},
          // Leaves before a link do not take its text's parse.
          {u"`y` [`t`](u)", u"code(y) \" \" link(u)[code(t)]"},
          {u"![i](p) \\* [*a*](u)", u"image(i|p) \" \" esc(*) \" \" link(u)[i[\"a\"]]"},
      },
      ExtensionRegistry::empty());
}

TEST(InlineParser, WikiLinksAndImageEmbeds) {
  expectCases(
      {
          {u"[[Note]]", u"wiki(Note)"},
          {u"[[Note|1234]]", u"wiki(Note|1234)"},
          {u"[[a|b|c]]", u"wiki(a|b|c)"},
          {u"[[]]", u"wiki()"},
          {u"[[a]", u"\"[[a]\""},
          {u"[[a\n]]", u"\"[[a\n]]\""},
          {u"![[Photo.png|320]]", u"embed(Photo.png|320)"},
          {u"![[]]", u"embed()"},
          {u"![[a]b]]", u"\"![[a]b]]\""},
          {u"see [[*a*]] *b*", u"\"see \" wiki(*a*) \" \" i[\"b\"]"},
      },
      ExtensionRegistry::empty());
}

TEST(InlineParser, InlineMath) {
  expectCases(
      {
          {u"$x$", u"math(x)"},
          {u"$abc$", u"math(abc)"},
          {u"$a+b$", u"math(a+b)"},
          {u"$ x^2 $", u"math( x^2 )"},
          {u"$5$", u"\"$5$\""},
          {u"$1,000$", u"\"$1,000$\""},
          {u"$$x$$", u"\"$$x$$\""},
          {u"$ $", u"\"$ $\""},
          {u"$word$", u"\"$word$\""},
          {u"$5 and $6", u"\"$5 and $6\""},
          {u"$a=b$$", u"\"$a=b$$\""},
          {u"$a\n+b$", u"\"$a\n+b$\""},               // a line feed ends the search
          {u"$a\r+b$", u"math(a\r+b)"},               // a carriage return does not
          {u"$hello$x+y$", u"\"$hello\" math(x+y)"},  // a failed "$" does not look further
          {u"[$x$](u)", u"link(u)[math(x)]"},
      },
      ExtensionRegistry::empty());
}

TEST(InlineParser, Directives) {
  expectCases(
      {
          {u"@box(a){*b*}", u"ext:directive.box(*b*)[i[\"b\"]]"},
          {u"@box{x}", u"ext:directive.box(x)[\"x\"]"},
          {u"@box", u"\"@box\""},  // a container needs a body
          {u"@icon", u"ext:directive.icon(@icon)[]"},
          {u"@icon{x}", u"\"@icon{x}\""},  // a self-contained one takes none
          {u"@icon(a) b", u"ext:directive.icon(@icon(a))[] \" b\""},
          {u"a@icon", u"\"a@icon\""},
          {u"\\@icon", u"esc(@) \"icon\""},
          {u"@@icon", u"\"@@icon\""},
          {u"@icon (x)", u"ext:directive.icon(@icon)[] \" (x)\""},
          {u"@font (x)", u"ext:directive.font(@font)[] \" (x)\""},
          {u"@font(x", u"\"@font(x\""},
          {u"@font(\")\")", u"ext:directive.font(@font(\")\"))[]"},
          {u"@font{a\nb}", u"\"@font{a\nb}\""},
          {u"@nope(x)", u"\"@nope(x)\""},
          {u"(@icon.x-y)", u"\"(@icon.x-y)\""},  // the name runs on over ".x-y"
          {u"@box{@box{x}}", u"ext:directive.box(@box{x})[ext:directive.box(x)[\"x\"]]"},
          {u"[@icon](u)", u"link(u)[ext:directive.icon(@icon)[]]"},
      },
      test::inlineTestRegistry());
}

TEST(InlineParser, DirectiveMarkersAndRanges) {
  const QString text = "x @box(a){y}";
  const auto nodes = InlineParser::parse(text, test::inlineTestRegistry());
  ASSERT_EQ(nodes.size(), 2u);
  const ExtensionInlineNode ext = nodes[1].extension();
  EXPECT_EQ(
      ext,
      (ExtensionInlineNode{
          "directive.box", Range(2, 10), Range(10, 1), {Range(2, 8), Range(11, 1)}, {InlineNode::text(Range(10, 1))}}));
}

TEST(InlineParser, ExtensionSpans) {
  expectCases(
      {
          {u"==a==", u"ext:mark(a)[\"a\"]"},
          {u"==*a*== b", u"ext:mark(*a*)[i[\"a\"]] \" b\""},
          {u"===a==", u"\"===a==\""},    // opener run
          {u"==a===", u"\"==a===\""},    // closer run
          {u"====", u"\"====\""},        // empty content
          {u"==a=b==", u"\"==a=b==\""},  // only the first candidate closer counts
          {u"==a\nb==", u"\"==a\nb==\""},
          {u"~~~~", u"ext:strike()[]"},  // empty content allowed, nothing to parse
          {u"~~==a==~~", u"ext:strike(==a==)[ext:mark(a)[\"a\"]]"},
          {u"`==a==`", u"code(==a==)"},
          {u"==`a`==", u"\"==\" code(a) \"==\""},  // only a link's text may hold code
          {u"==a`==`", u"\"==a\" code(==)"},       // a code span may not cross the closer
          {u"[^1] x", u"ext:footnote(1)[] \" x\""},
          {u"[^a *b*]", u"ext:footnote(a *b*)[]"},  // content not parsed: no emphasis either
          {u"[^1](u)", u"link(u)[\"^1\"]"},         // the built-in link is tried first
          {u"[^[^a]", u"ext:footnote([^a)[]"},
      },
      test::inlineTestRegistry());
}

TEST(InlineParser, NodePayloadsAndMarkers) {
  const auto parse = [](const QString& text) { return InlineParser::parse(text, test::inlineTestRegistry()); };
  EXPECT_EQ(parse("[a](b)"), std::vector{InlineNode::link(Range(0, 6), Range(1, 1), Range(4, 1),
                                                          {Range(0, 1), Range(2, 1), Range(3, 1), Range(5, 1)},
                                                          {InlineNode::text(Range(1, 1))})});
  EXPECT_EQ(parse("![a](b)"), std::vector{InlineNode::image(Range(0, 7), Range(2, 1), Range(5, 1),
                                                            {Range(0, 2), Range(3, 1), Range(4, 1), Range(6, 1)})});
  EXPECT_EQ(parse("[[n|i]]"),
            std::vector{InlineNode::wikiLink(Range(0, 7), Range(2, 1), Range(4, 1), {Range(0, 2), Range(5, 2)})});
  EXPECT_EQ(parse("![[t]]"), std::vector{InlineNode::imageEmbed(Range(0, 6), Range(3, 1), {Range(0, 3), Range(4, 2)})});
  EXPECT_EQ(parse("$x$"), std::vector{InlineNode::inlineLatex(Range(0, 3), Range(1, 1), {Range(0, 1), Range(2, 1)})});
  EXPECT_EQ(parse("\\*"), std::vector{InlineNode::escape(Range(0, 2), Range(1, 1), Range(0, 1))});
  EXPECT_EQ(parse("`` a ``"), std::vector{InlineNode::code(Range(0, 7), Range(3, 1))});
  EXPECT_EQ(parse("**a**"),
            std::vector{InlineNode::emphasis(EmphasisKind::bold, Range(0, 5), {Range(0, 2), Range(3, 2)},
                                             {InlineNode::text(Range(2, 1))})});
  EXPECT_EQ(parse("==a=="),
            std::vector{InlineNode::ext(ExtensionInlineNode{
                "mark", Range(0, 5), Range(2, 1), {Range(0, 2), Range(3, 2)}, {InlineNode::text(Range(2, 1))}})});
  // A wiki link without "|" has no id, which differs from an empty one.
  EXPECT_NE(parse("[[n]]")[0], InlineNode::wikiLink(Range(0, 5), Range(2, 1), Range(3, 0), {Range(0, 2), Range(3, 2)}));
}

TEST(InlineParser, ShiftedMovesEveryNestedRange) {
  const QString text = "**[a *b* `c`](u)** [[n|i]] ![[e]] ![x](y) $x$ \\* ==m *k*== @box(1){*z* @icon} ~~[q](r)~~";
  const auto registry = test::inlineTestRegistry();
  const auto nodes = InlineParser::parse(text, registry);
  const auto prefixed = InlineParser::parse("    " + text, registry);
  std::vector<InlineNode> expected{InlineNode::text(Range(0, 4))};
  for (const InlineNode& node : shifted(nodes, 4)) expected.push_back(node);
  EXPECT_EQ(prefixed, expected);
  EXPECT_EQ(shifted(shifted(nodes, 4), -4), nodes);
  EXPECT_NE(shifted(nodes, 1), nodes);
  // Parsing at an offset gives the shifted nodes directly, the children of
  // links and extension spans included.
  EXPECT_EQ(InlineParser::parse(text, registry, 4), shifted(nodes, 4));
}

}  // namespace
}  // namespace nv
