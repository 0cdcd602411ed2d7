// SPDX-License-Identifier: GPL-3.0-or-later
// The block scanner: block rules in their order, line rules, front matter.
#include <gtest/gtest.h>

#include "tests/support/BlockTestSupport.h"

namespace nv {
namespace {

using test::blockRegistry;
using test::describe;

struct ScanCase {
  const char16_t* text;
  const char* blocks;
};

void expectScans(std::initializer_list<ScanCase> cases, bool atDocumentStart = true) {
  for (const auto& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    const Blocks blocks = BlockParser::parse(text, blockRegistry(), atDocumentStart);
    EXPECT_EQ(describe(text, blocks), c.blocks) << text.toStdString();
    EXPECT_EQ(test::tilingFault(text, blocks), "") << text.toStdString();
  }
}

TEST(BlockParser, LinesAndBlankRuns) {
  expectScans({
      {u"", ""},
      {u"abc", "paragraph:1"},
      {u"a\r\nb", "paragraph:2"},
      {u"a\u2028b\u0085c\u2029d\re", "paragraph:5"},
      {u"a\u000Bb\u000Cc", "paragraph:1"},  // vertical tab and form feed end no line
      {u"\n\n\nx", "blank:3 paragraph:1"},
      {u"x\n \t\n\u00A0\n\u3000\ny", "paragraph:1 blank:3 paragraph:1"},
  });
  const QString text = "a\r\nb";
  const Blocks blocks = BlockParser::parse(text, blockRegistry());
  ASSERT_EQ(blocks.size(), 1);
  EXPECT_EQ(blocks[0].range, platform::Range(0, 4));
}

TEST(BlockParser, HeadingsAndThematicBreaks) {
  expectScans({
      {u"# word", "heading:1"},
      {u"      # indented", "heading:1"},
      {u"###### six", "heading:1"},
      {u"#word\n#\n####### seven\n#\tx", "paragraph:4"},
      {u"text\n===", "paragraph:2"},  // no setext headings
      {u"text\n---", "paragraph:1 thematicBreak:1"},
      {u"***\n___\n  - - -", "thematicBreak:1 thematicBreak:1 list:1"},  // spaced dashes: an item
      {u"-*-\n--", "paragraph:2"},
      {u"---\u0301", "paragraph:1"},  // an accent makes the last dash another character
      {u"# \u0301x", "paragraph:1"},
  });
}

TEST(BlockParser, CodeFences) {
  expectScans({
      {u"```\ncode\n```", "fencedCode:3"},
      {u"```swift\n\ncode\n````", "fencedCode:4"},
      {u"```swift\ncode", "paragraph:2"},   // unclosed: no code block
      {u" ```\ncode\n```", "paragraph:3"},  // indented by one space: no fence
      {u"para\n```\nmore", "paragraph:3"},  // a paragraph runs over an unclosed fence
      {u"para\n```\nx\n```\n", "paragraph:1 fencedCode:3"},
      {u"```\u0301\nx\n```", "paragraph:3"},
  });
}

TEST(BlockParser, QuotesAndLists) {
  expectScans({
      {u"> q\nplain", "blockquote:1 paragraph:1"},  // no lazy continuation
      {u">a\n   > b", "blockquote:2"},
      {u"    > q", "paragraph:1"},
      {u"- a\n- b\n  plain", "list:2 paragraph:1"},
      {u"- a\n\n- b", "list:1 blank:1 list:1"},
      {u"1. a\n2) b\n+ c\n*\td", "list:4"},
      {u"123456789. nine", "list:1"},
      {u"1234567890. ten", "paragraph:1"},
      {u"-\nx", "paragraph:2"},  // "-" and the line break is no item
      {u"-x\n1.x", "paragraph:2"},
      {u"\u0661. arabic-indic\n\u4E09) han\n\u00BD. half", "list:3"},  // numerals by Numeric_Type
      {u"-\u0301 x", "paragraph:1"},
  });
}

TEST(BlockParser, TablesMathAndExtensionBlocks) {
  expectScans({
      {u"| a | b |\n| - |:-:|\n| 1 | 2 |\ntext", "table:3 paragraph:1"},
      {u"| a |\n| |", "table:2"},  // no dash is needed
      {u"| a |\ntext", "paragraph:2"},
      {u"$$\nx\n$$", "blockLatex:3"},
      {u"$$ x $$\nafter", "blockLatex:1 paragraph:1"},
      {u"  $$\nx = 1\ny$$z", "blockLatex:3"},
      {u"$$\nx", "paragraph:2"},
      {u":::\ninside\n\n:::\nafter", "ext(box):4 paragraph:1"},
      {u"text\n:::note\nrest\n\nmore", "paragraph:1 ext(box):4"},  // unclosed: to the end
  });
}

TEST(BlockParser, FrontMatter) {
  expectScans({
      {u"---\ntitle: x\n---\nbody", "ext(meta):3 paragraph:1"},
      {u"--- \t\ntitle\n---  \nbody", "ext(meta):3 paragraph:1"},
      {u"---\u2028title\u2028---\u2028body", "ext(meta):3 paragraph:1"},
      {u"---\r\n\r\n---\r\n", "ext(meta):3"},
      // Leading blanks open and close nothing: these are thematic breaks.
      {u" ---\ntitle\n---\nbody", "thematicBreak:1 paragraph:1 thematicBreak:1 paragraph:1"},
      {u"---\ntitle\n ---\nbody", "thematicBreak:1 paragraph:1 thematicBreak:1 paragraph:1"},
      {u"---\ntitle", "thematicBreak:1 paragraph:1"},
  });
  expectScans({{u"---\ntitle: x\n---\nbody", "thematicBreak:1 paragraph:1 thematicBreak:1 paragraph:1"}},
              /*atDocumentStart=*/false);
}

TEST(BlockParser, FrontMatterClosesWithinTheFirst400Lines) {
  auto frontMatter = [](int closingLine) {
    QString text = "---\n";
    for (int line = 1; line < closingLine; ++line) text += "key: value\n";
    return text + "---\nbody\n";
  };
  const QString closedAt399 = frontMatter(399);  // the 400th line
  EXPECT_EQ(describe(closedAt399, BlockParser::parse(closedAt399, blockRegistry())), "ext(meta):400 paragraph:1");
  const QString closedAt400 = frontMatter(400);  // the 401st line
  EXPECT_EQ(describe(closedAt400, BlockParser::parse(closedAt400, blockRegistry())),
            "thematicBreak:1 paragraph:399 thematicBreak:1 paragraph:1");
}

TEST(BlockParser, LoneSurrogatesAndAstralText) {
  expectScans({
      {u"\xD800# x\n\xDC00\n- \U0001F600", "paragraph:2 list:1"},
      {u"\U0001D7CF. math digit one", "list:1"},
  });
}

}  // namespace
}  // namespace nv
