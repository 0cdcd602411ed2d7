// SPDX-License-Identifier: GPL-3.0-or-later
// Block decorations: the parts of a fenced code block, its code look and
// host colours, thematic breaks with rules or marks, shrunk blank lines and
// the first-line indent of body paragraphs.
#include <gtest/gtest.h>

#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/styling/BlockDecorations.h"
#include "MarkdownEngine/styling/FencedCodeParts.h"
#include "MarkdownEngine/styling/MarkdownASTStyler.h"
#include "MarkdownEngine/syntax/blocks/BlockParser.h"
#include "MarkdownEngine/syntax/tree/SyntaxTree.h"
#include "tests/support/BuiltInTestSupport.h"

namespace nv {
namespace {

using platform::AttributeDict;
using platform::AttrKey;
using platform::Color;
using platform::ParagraphStyle;
using platform::Range;
using namespace MarkdownASTStyler;

// Calls the block stylers directly on short sources and checks the attribute runs they add.
// contextFor parses the text and fixes fonts and line heights, each test then sets the caret,
// scope or configuration it is about, and the result is read by index or through runsOf. A vector
// of runs is cleared before it is used again, so counts and indexes speak of one call. This red is
// what the test highlighter paints, which tells its colours from the clear or muted ones of the
// fences.
const Color red = Color::srgb(1, 0, 0);

// Colours every unit of the code red and remembers what it was asked.
class RedHighlighter : public SyntaxHighlighter {
 public:
  QFont codeFont(double size) override { return QFont(QStringLiteral("DejaVu Sans Mono"), int(size)); }
  Color backgroundColor() override { return Color::srgb(0.9, 0.9, 0.9); }
  std::optional<platform::AttributedString> highlight(const QString& code,
                                                      const std::optional<QString>& language) override {
    // The count proves that the highlighter was not asked at all, which missing colours alone
    // would not show.
    ++calls;
    lastLanguage = language;
    return platform::AttributedString(code, {{AttrKey::foregroundColor, QVariant::fromValue(red)}});
  }
  std::optional<QString> appearanceDidChangeNotification() const override { return std::nullopt; }
  int calls = 0;
  std::optional<QString> lastLanguage;
};

Ctx contextFor(const QString& text) {
  Ctx ctx;
  ctx.ns = text;
  ctx.fontName = QStringLiteral("DejaVu Sans");
  ctx.baseFont = QFont(ctx.fontName);
  ctx.baseFont.setPointSizeF(16);
  // The heights are fixed numbers and not measured from the font, so the expected results can be
  // worked out by hand on any machine.
  ctx.baseLineHeight = 17;
  ctx.bodyLineHeight = 21;
  ctx.codeFont = QFont(QStringLiteral("DejaVu Sans Mono"), 14);
  ctx.codeBackground = Color::srgb(0.9, 0.9, 0.9);
  // The blocks belong to the text passed in; assigning ns later does not renew them.
  ctx.sourceBlocks = BlockList(BlockParser::blocks(text, test::builtInRegistry()));
  return ctx;
}

// The runs carrying `key`, as (range, value) pairs.
std::vector<std::pair<Range, QVariant>> runsOf(const AttributeRuns& runs, AttrKey key) {
  std::vector<std::pair<Range, QVariant>> found;
  // Runs keep the order in which they were added, and the tests index the result by that order.
  for (const AttributeRun& run : runs)
    if (const QVariant* value = run.attributes.find(key)) found.emplace_back(run.range, *value);
  return found;
}

TEST(FencedCodeParts, SplitsFencesBodyAndLanguage) {
  // The parts are the code look, the opening line with its line feed, the body, the closing fence
  // and the language. In the first case the opening takes 9 units and the body 6, so the fence
  // starts at 15 and the look ends at 18, before the last line feed.
  const struct {
    const char* text;
    FencedCodeParts parts;
  } cases[] = {
      {"```swift\nlet x\n```\n", {Range(0, 18), Range(0, 9), Range(9, 6), Range(15, 3), QStringLiteral("swift")}},
      {"```\ncode\n```", {Range(0, 12), Range(0, 4), Range(4, 5), Range(9, 3), std::nullopt}},
      // Unclosed at the text's end: the code look stops at the last line.
      {"```\ncode\nmore", {Range(0, 9), Range(0, 4), Range(4, 5), Range(9, 0), std::nullopt}},
      // The language is read after exactly three units.
      {"````js\nx\n````\n", {Range(0, 13), Range(0, 7), Range(7, 2), Range(9, 4), QStringLiteral("`js")}},
      {"```", {Range(0, 3), Range(0, 3), Range(3, 0), Range(0, 3), std::nullopt}},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    // The lone fence of the last case is both opening and closing, so both ranges are (0, 3) and
    // the empty body sits at 3.
    EXPECT_EQ(fencedCodeParts(Range(0, text.size()), text), c.parts) << c.text;
  }
}

TEST(CodeBlockStyling, CodeLookHostColoursAndFences) {
  const QString text = QStringLiteral("```py\nx = 1\ny = 2\n```\n");
  Ctx ctx = contextFor(text);
  auto highlighter = std::make_shared<RedHighlighter>();
  ctx.config.services.syntaxHighlighter = highlighter;
  // The text has 22 units, so this caret is far outside the block and the fences are hidden.
  ctx.caret = 100;
  AttributeRuns runs;
  styleCodeBlock(Range(0, text.size()), ctx, runs);

  ASSERT_GE(runs.size(), 2u);
  // The look covers 21 of the 22 units: the line feed after the closing fence stays out of it.
  EXPECT_EQ(runs[0], (AttributeRun{Range(0, 21),
                                   {{AttrKey::font, QVariant::fromValue(ctx.codeFont)},
                                    {AttrKey::backgroundColor, QVariant::fromValue(ctx.codeBackground)},
                                    {AttrKey::paragraphStyle, QVariant::fromValue(ctx.codeParagraphStyle)}}}));
  EXPECT_EQ(runs[1], (AttributeRun{Range(0, 21), {{AttrKey::spellingState, 0}}}));
  EXPECT_EQ(highlighter->lastLanguage, QStringLiteral("py"));
  const auto colours = runsOf(runs, AttrKey::foregroundColor);
  ASSERT_EQ(colours.size(), 3u);  // the body, the opening line, the closing fence
  // The highlighter sees only the body and counts from 0, so its colours are moved by the 6 units
  // of the opening line.
  EXPECT_EQ(colours[0], (std::pair{Range(6, 12), QVariant::fromValue(red)}));
  EXPECT_EQ(colours[1], (std::pair{Range(0, 6), QVariant::fromValue(Color::clear())}));
  EXPECT_EQ(colours[2], (std::pair{Range(18, 3), QVariant::fromValue(Color::clear())}));

  // With the caret inside, the fences show muted; a restyle of the second
  // code line colours only that part of the body.
  ctx.caret = 8;
  // Units 12 to 14 are "y =", so the body's red run of (6, 12) is cut down to this piece.
  ctx.scopedRanges = std::vector{Range(12, 3)};
  runs.clear();
  styleCodeBlock(Range(0, text.size()), ctx, runs);
  const auto scoped = runsOf(runs, AttrKey::foregroundColor);
  // There are still three runs because the scope cuts the body's colours but not those of the
  // fences.
  ASSERT_EQ(scoped.size(), 3u);
  EXPECT_EQ(scoped[0].first, Range(12, 3));
  EXPECT_EQ(scoped[1].second, QVariant::fromValue(ctx.config.theme.mutedText));

  // Outside the body the scope asks for no colours.
  ctx.scopedRanges = std::vector{Range(0, 2)};
  runs.clear();
  styleCodeBlock(Range(0, text.size()), ctx, runs);
  // The two that remain belong to the opening line and the closing fence.
  EXPECT_EQ(runsOf(runs, AttrKey::foregroundColor).size(), 2u);
}

TEST(CodeBlockStyling, DiagramsAndEmptyBodiesAreNotHighlighted) {
  // "MerMaid" is skipped too, so the styler ignores case here, unlike the default diagram service,
  // which accepts only the exact name. The last source has no body to colour.
  for (const char* source : {"```MerMaid\ngraph TD\n```\n", "```mermaid\na\n```\n", "```js\n```\n"}) {
    const QString text = QString::fromUtf8(source);
    Ctx ctx = contextFor(text);
    auto highlighter = std::make_shared<RedHighlighter>();
    ctx.config.services.syntaxHighlighter = highlighter;
    AttributeRuns runs;
    styleCodeBlock(Range(0, text.size()), ctx, runs);
    EXPECT_EQ(highlighter->calls, 0) << source;
    // Skipping the highlighter must not cost the block its code background.
    EXPECT_TRUE(runs[0].attributes.contains(AttrKey::backgroundColor)) << source;
  }
}

TEST(ThematicBreakStyling, HiddenAwayFromTheCaretWithTheConfiguredMark) {
  const QString text = QStringLiteral("***\n");
  Ctx ctx = contextFor(text);
  ctx.config.thematicBreak.asteriskMark = ThematicBreakStyle::Mark(QStringLiteral("* * *"), 2);
  AttributeRuns runs;
  ctx.caret = 3;  // right after the last asterisk
  styleThematicBreak(Range(0, 4), ctx, runs);
  EXPECT_TRUE(runs.empty());

  // Position 4 is past the line feed and so on the next line, which lets the break be drawn.
  ctx.caret = 4;
  styleThematicBreak(Range(0, 4), ctx, runs);
  ASSERT_EQ(runs.size(), 2u);
  // The break's attributes cover the three asterisks without the line feed.
  EXPECT_EQ(runs[0].range, Range(0, 3));
  EXPECT_TRUE(attr::thematicBreakIn(runs[0].attributes));
  EXPECT_EQ(attr::thematicBreakMarkIn(runs[0].attributes), QStringLiteral("* * *"));
  EXPECT_EQ(attr::thematicBreakMarkScaleIn(runs[0].attributes), 2);
  const auto style = runs[1].attributes.get<ParagraphStyle>(AttrKey::paragraphStyle);
  // The mark's scale of 2 times the base line height of 17 gives 34; the body line height of 21
  // plays no part. An equal minimum and maximum fix the height.
  EXPECT_EQ(style->minimumLineHeight, 34);
  EXPECT_EQ(style->maximumLineHeight, 34);

  // Scale 1 leaves the height to the layout; a dash break without a mark is a rule.
  ctx.config.thematicBreak.asteriskMark = ThematicBreakStyle::Mark(QStringLiteral("§"), 1);
  runs.clear();
  styleThematicBreak(Range(0, 4), ctx, runs);
  EXPECT_EQ(runs[1].attributes.get<ParagraphStyle>(AttrKey::paragraphStyle), ParagraphStyle());
  ctx.ns = QStringLiteral(" ---\n");
  // A caret of -1 lies nowhere in the text, so it cannot keep the source visible.
  ctx.caret = -1;
  runs.clear();
  styleThematicBreak(Range(0, 5), ctx, runs);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_TRUE(attr::thematicBreakIn(runs[0].attributes));
  EXPECT_FALSE(runs[0].attributes.contains(attr::thematicBreakMark()));
}

TEST(BlankLineStyling, ShrinksOnlyBelowAFullLine) {
  const QString text = QStringLiteral("a\n\nb\n");
  Ctx ctx = contextFor(text);
  ctx.config.paragraph.blankLineFactor = 0.5;
  AttributeRuns runs;
  // Unit 2 is the second line feed, which makes up the whole blank line.
  styleBlankLine(Range(2, 1), ctx, runs);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].range, Range(2, 1));
  // The caret keeps the full body line height of 21 although the line itself shrinks.
  EXPECT_EQ(attr::blankLineCaretHeightIn(runs[0].attributes), 21);
  const auto style = runs[0].attributes.get<ParagraphStyle>(AttrKey::paragraphStyle);
  // Half of 21 is 10.5, which becomes the whole height 11.
  EXPECT_EQ(style->minimumLineHeight, 11);
  EXPECT_EQ(style->maximumLineHeight, 11);

  // At factor 1 the line has its normal height, so no run is added at all.
  ctx.config.paragraph.blankLineFactor = 1;
  runs.clear();
  styleBlankLine(Range(2, 1), ctx, runs);
  EXPECT_TRUE(runs.empty());
}

TEST(ParagraphIndentStyling, IndentsTheFirstLineOfBodyParagraphs) {
  const QString text = QStringLiteral("First line\nsecond line\n");
  Ctx ctx = contextFor(text);
  const std::vector<BlockNode> ast = buildBlockNodes(text, std::nullopt, std::nullopt, test::builtInRegistry());
  ASSERT_EQ(ast.front().tag(), BlockNode::Tag::paragraph);
  // Changes the shared context on each call and answers the indent, or nothing when the styler
  // added no run.
  const auto indent = [&](double em, bool raw) -> std::optional<double> {
    ctx.config.paragraph.firstLineIndentEm = em;
    ctx.config.rawSourceMode = raw;
    AttributeRuns runs;
    styleParagraphIndent(ast.front(), ctx, runs);
    if (runs.empty()) return std::nullopt;
    // "First line" and its line feed are 11 units, so the run stops there although the paragraph
    // goes on.
    EXPECT_EQ(runs[0].range, Range(0, 11));
    return runs[0].attributes.get<ParagraphStyle>(AttrKey::paragraphStyle)->firstLineHeadIndent;
  };
  // Two em at the base font's 16 points make 32.
  EXPECT_EQ(indent(2, false), 32);
  EXPECT_EQ(indent(2, true), std::nullopt);
  // A negative or infinite width counts as no indent and must not reach the layout.
  EXPECT_EQ(indent(-1, false), std::nullopt);
  EXPECT_EQ(indent(std::numeric_limits<double>::infinity(), false), std::nullopt);
  // A scope away from the first line leaves it alone.
  ctx.scopedRanges = std::vector{Range(12, 3)};
  // The second line starts at 11, so this scope lies wholly within it and the setting that gave 32
  // above adds nothing.
  EXPECT_EQ(indent(2, false), std::nullopt);
}

}  // namespace
}  // namespace nv
