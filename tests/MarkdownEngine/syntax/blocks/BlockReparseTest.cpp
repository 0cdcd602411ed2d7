// SPDX-License-Identifier: GPL-3.0-or-later
// Text difference, the marker check and the incremental reparse.
#include <gtest/gtest.h>

#include "MarkdownEngine/syntax/blocks/BlockMarkers.h"
#include "tests/support/BlockTestSupport.h"

namespace nv {
namespace {

using test::blockRegistry;

std::optional<BlockParser::Reparse> reparseEdit(const QString& oldText, const QString& newText,
                                                const ExtensionRegistry& registry = blockRegistry()) {
  const auto edit = commonPrefixAndSuffix(oldText, newText);
  if (!edit) return std::nullopt;
  return BlockParser::reparse(oldText, BlockParser::parse(oldText, registry), newText, *edit, registry);
}

// Whatever the reparse answers must be what a full parse gives.
void expectLawful(const QString& oldText, const QString& newText) {
  const auto reparsed = reparseEdit(oldText, newText);
  if (reparsed) {
    const Blocks full = BlockParser::parse(newText, blockRegistry());
    EXPECT_EQ(test::describe(newText, reparsed->blocks), test::describe(newText, full)) << newText.toStdString();
    EXPECT_EQ(reparsed->blocks, full) << newText.toStdString();
  }
}

TEST(TextDifference, PrefixAndSuffix) {
  EXPECT_FALSE(commonPrefixAndSuffix(u"same", u"same"));
  EXPECT_FALSE(commonPrefixAndSuffix(u"", u""));
  EXPECT_EQ(commonPrefixAndSuffix(u"abcd", u"abXcd"), (TextDifference{2, 2, 3, 1}));
  EXPECT_EQ(commonPrefixAndSuffix(u"abXYcd", u"abcd"), (TextDifference{2, 4, 2, -2}));
  EXPECT_EQ(commonPrefixAndSuffix(u"abc", u"aXc"), (TextDifference{1, 2, 2, 0}));
  EXPECT_EQ(commonPrefixAndSuffix(u"", u"new"), (TextDifference{0, 0, 3, 3}));
  // The suffix never reaches into the prefix: "aa" to "aaa" inserts at the end.
  EXPECT_EQ(commonPrefixAndSuffix(u"aa", u"aaa"), (TextDifference{2, 2, 3, 1}));
  EXPECT_EQ(commonPrefixAndSuffix(u"aaa", u"aa"), (TextDifference{2, 3, 2, -1}));
}

TEST(TouchesBlockMarkers, LooksAtTheWholeLinesAroundTheChange) {
  const std::vector<std::u16string> fences{u":::"};
  struct Case {
    const char16_t* text;
    qsizetype start, end;
    bool touches;
  };
  const Case cases[] = {
      {u"plain\ntext here\nmore", 8, 9, false},
      {u"``` x\nplain text here\nmore", 14, 15, false},  // three units back stays on the line
      {u"a``` b c", 7, 7, true},                         // the same line, far from the change
      {u"ab\n```", 2, 2, true},                          // three units ahead reach the next line
      {u"x $ $ y\nz", 0, 1, false},
      {u"x $$ y", 0, 0, true},
      {u"line\n::: box", 4, 4, true},
      {u"line\n:: box", 4, 4, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(touchesBlockMarkers(QStringView(c.text), c.start, c.end, fences), c.touches)
        << QString::fromUtf16(c.text).toStdString();
  }
  const QString longLine = QString(5000, u'a') + "\n\n\nb\nc";
  EXPECT_TRUE(touchesBlockMarkers(longLine, 4500, 4500, fences));  // walking back passes 4096 units
  EXPECT_TRUE(touchesBlockMarkers(longLine, 10, 10, fences));      // and so does walking forward
  EXPECT_FALSE(touchesBlockMarkers(longLine, 5004, 5005, fences));
}

TEST(BlockReparse, TypingInALongTextRescansOnlyTheWindow) {
  QString oldText;
  for (int i = 0; i < 200; ++i) oldText += "# Section " + QString::number(i) + "\n\nSome words here.\n\n";
  QString newText = oldText;
  const qsizetype at = oldText.indexOf("words", oldText.size() / 2);
  newText.insert(at, "x");

  const auto reparsed = reparseEdit(oldText, newText);
  ASSERT_TRUE(reparsed);
  EXPECT_EQ(reparsed->blocks, BlockParser::parse(newText, blockRegistry()));
  EXPECT_EQ(reparsed->reparsedCount, 3);  // the paragraph and a blank run on each side
}

TEST(BlockReparse, EditsAtTheEndsAndSingleBlocks) {
  const QString text = "# h\n\n```\nx\n```\n\nlast paragraph text";
  const auto atEnd = reparseEdit(text, text + "s");  // the window reaches the end: no last-block check
  ASSERT_TRUE(atEnd);
  EXPECT_EQ(atEnd->blocks, BlockParser::parse(text + "s", blockRegistry()));

  const auto single = reparseEdit("one paragraph", "one long paragraph");
  ASSERT_TRUE(single);
  EXPECT_EQ(single->blocks, BlockParser::parse(QStringLiteral("one long paragraph"), blockRegistry()));
  EXPECT_EQ(single->reparsedCount, 1);

  const auto atStart = reparseEdit("- item\n\ntext\n", "text\n\ntext\n");
  ASSERT_TRUE(atStart);
  EXPECT_EQ(test::describe(u"text\n\ntext\n", atStart->blocks), "paragraph:1 blank:1 paragraph:1");
}

TEST(BlockReparse, GivesUpNearFencesAndMathMarkers) {
  const char16_t* pairs[][2] = {
      {u"intro words\n``\ncode\n```\n\nafter words\n", u"intro words\n```\ncode\n```\n\nafter words\n"},
      {u"intro\n\n$$\nx\n$$\n\nafter\n", u"intro\n\n$\nx\n$$\n\nafter\n"},
      {u"intro\n\n::\nx\n\nafter\n", u"intro\n\n:::\nx\n\nafter\n"},
  };
  for (const auto& pair : pairs) {
    EXPECT_FALSE(reparseEdit(QString::fromUtf16(pair[0]), QString::fromUtf16(pair[1])))
        << QString::fromUtf16(pair[1]).toStdString();
  }
}

TEST(BlockReparse, GivesUpInsideOrJustAfterFrontMatter) {
  const QString text = "---\ntitle: x\n---\nbody text\n\nmore\n";
  EXPECT_FALSE(reparseEdit(text, QString(text).replace("title", "titles")));
  EXPECT_FALSE(reparseEdit(text, QString(text).insert(text.indexOf("body"), "x")));  // at its end
  EXPECT_TRUE(reparseEdit(text, QString(text).replace("more", "mores")));

  // Lines separated by U+2028 are lines of the front matter too.
  const QString separated = QString::fromUtf16(u"---\u2028title\u2028---\u2028body\n\nmore\n");
  ASSERT_EQ(test::describe(separated, BlockParser::parse(separated, blockRegistry())),
            "ext(meta):3 paragraph:1 blank:1 paragraph:1");
  EXPECT_FALSE(reparseEdit(separated, QString(separated).replace("title", "titles")));

  // A first line with leading blanks opens nothing, for the scanner as for the guard.
  const QString indented = " ---\na\n\nb\n--\n\nc\n";
  expectLawful(indented, QString(indented).replace("--\n\nc", "---\n\nc"));
}

TEST(BlockReparse, GivesUpWhenTheWindowEndsInAFencedBlock) {
  const char16_t* texts[] = {
      u"# a heading with several words\n```\ncode\n```\n\nafter\n",
      u"# a heading with several words\n$$\nx\n$$\n\nafter\n",
      u"# a heading with several words\n:::\nx\n:::\n\nafter\n",
  };
  for (const char16_t* text : texts) {
    const QString oldText = QString::fromUtf16(text);
    EXPECT_FALSE(reparseEdit(oldText, QString(oldText).replace("several", "sever"))) << oldText.toStdString();
  }
}

TEST(BlockReparse, GivesUpWhenTheWindowsLastBlockMayRunOn) {
  // Stale blocks that split one paragraph in two: the window's paragraph
  // would run on into the next one.
  const QString oldText = "# a heading with words\nzz\nyy\n";
  const Blocks stale{
      {BlockKind::heading(), {0, 23}}, {BlockKind::paragraph(), {23, 3}}, {BlockKind::paragraph(), {26, 3}}};
  const QString newText = QString(oldText).replace("with", "and");
  EXPECT_FALSE(
      BlockParser::reparse(oldText, stale, newText, *commonPrefixAndSuffix(oldText, newText), blockRegistry()));

  // Joining lines so that the window ends in a quote, a list or a table that
  // the next block continues.
  expectLawful("> quote\rd\n> more\n\nend\n", "> qd\n> more\n\nend\n");
  expectLawful("- item\rd\n- more\n\nend\n", "- itd\n- more\n\nend\n");
  expectLawful("|h|\n# x\n|r|\n|s|\n|-|\n\nfoo\n", "|h|\n|-|\n|r|\n|s|\n|-|\n\nfoo\n");
}

TEST(BlockReparse, GivesUpOnInconsistentInput) {
  const QString text = "a\n\nb\n";
  const Blocks blocks = BlockParser::parse(text, blockRegistry());
  EXPECT_FALSE(BlockParser::reparse(text, {}, u"a\n\nbc\n", {4, 4, 5, 1}, blockRegistry()));
  EXPECT_FALSE(BlockParser::reparse(text, blocks, u"", {0, 5, 0, -5}, blockRegistry()));
  EXPECT_FALSE(BlockParser::reparse(text, blocks, u"a\n\nbc\n", {5, 4, 5, 1}, blockRegistry()));
  EXPECT_FALSE(BlockParser::reparse(text, blocks, u"a\n\nbc\n", {4, 9, 5, 1}, blockRegistry()));
  // Blocks of another text do not tile the new one.
  EXPECT_FALSE(
      BlockParser::reparse(text, {{BlockKind::paragraph(), {0, 3}}}, u"a\n\nbc\n", {4, 4, 5, 1}, blockRegistry()));
}

}  // namespace
}  // namespace nv
