// SPDX-License-Identifier: GPL-3.0-or-later
// Block quotes and callouts: indents, line heights and spacing, muted text,
// hidden markers, the depth and kind attributes, and the callout header.
#include <gtest/gtest.h>

#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/styling/CalloutStyling.h"
#include "MarkdownEngine/styling/MarkdownASTStyler.h"
#include "MarkdownEngine/styling/SyntaxTreePasses.h"
#include "MarkdownEngine/syntax/model/BlockNode.h"
#include "Platform/text/AttributedString.h"

namespace nv {
namespace {

using platform::AttributedString;
using platform::AttrKey;
using platform::Color;
using platform::ParagraphStyle;
using platform::Range;
using namespace MarkdownASTStyler;

// Each test styles one block quote node that spans its whole text, then reads attributes by
// character index from the string the runs were written to. Checking that result instead of the
// run list lets later runs override earlier ones as they would in use.
class CalloutStyling : public ::testing::Test {
 protected:
  // The two line heights differ so that a test can tell which one was used: 19 + 3 = 22 comes from
  // the base height with the extra, 21 is the body height alone. The half-point marker font
  // differs from the 16-point base font, which lets hidden() recognise it.
  void SetUp() override {
    ctx.baseFont = QFont(QStringLiteral("DejaVu Sans"));
    ctx.baseFont.setPointSizeF(16);
    ctx.inlineMarkerFont = QFont(QStringLiteral("DejaVu Sans"));
    ctx.inlineMarkerFont.setPointSizeF(0.5);
    ctx.baseLineHeight = 19;
    ctx.bodyLineHeight = 21;
    ctx.baseParagraphSpacing = 9;
    ctx.config.blockquote.extraLineHeight = 3;
    ctx.config.blockquote.calloutPadding = 6;
  }
  // The text with the runs of the whole block quote written in order.
  AttributedString styled(const QString& text, qsizetype caret = -1) {
    // The text has to be in the context before styling, since the node holds only ranges into it.
    // The default caret of -1 lies on no line, so every marker counts as away from the caret.
    ctx.ns = text;
    ctx.caret = caret;
    // The runs stay in the fixture after the call for tests that count them; clearing first keeps
    // that count to the latest text.
    runs.clear();
    // The node has no children, so no inline styling adds fonts or colours: what the tests see
    // comes from the quote itself.
    styleBlock(BlockNode::blockquote(Range(0, text.size()), {}), ctx.baseFont, ctx, runs);
    AttributedString result(text);
    for (const AttributeRun& run : runs) result.addAttributes(run.attributes, run.range);
    return result;
  }
  static ParagraphStyle styleAt(const AttributedString& s, qsizetype i) {
    return s.attributeValue<ParagraphStyle>(AttrKey::paragraphStyle, i).value_or(ParagraphStyle());
  }
  static std::optional<Color> colorAt(const AttributedString& s, qsizetype i) {
    return s.attributeValue<Color>(AttrKey::foregroundColor, i);
  }
  static std::optional<QString> kindAt(const AttributedString& s, qsizetype i) {
    return s.attributeValue<QString>(attr::calloutKind(), i);
  }
  static std::optional<int> levelAt(const AttributedString& s, qsizetype i) {
    return s.attributeValue<int>(attr::blockquoteLevel(), i);
  }
  // Both parts are needed: a clear colour alone would leave the marker's full width as a gap, and
  // the tiny font alone would leave a visible speck.
  bool hidden(const AttributedString& s, qsizetype i) const {
    return colorAt(s, i) == Color::clear() && s.attributeValue<QFont>(AttrKey::font, i) == ctx.inlineMarkerFont;
  }

  Ctx ctx;
  AttributeRuns runs;
};

// The first line fills 0 to 17 with its line feed at 18: "[" is at 2, "!" at 3, the kind word from
// 4 to 10, "]" at 11 and the title from 13. The second line starts at 19, with its text from 21.
TEST_F(CalloutStyling, TwoLineWarningCallout) {
  const QString text = QStringLiteral("> [!WARNING] Title\n> plain\n");
  const AttributedString s = styled(text);
  const MarkdownEditorTheme& theme = ctx.config.theme;

  // The padding of 6 goes only on the outer edges: above the first line, and below the last on top
  // of the paragraph spacing, 9 + 6 = 15. Between the two lines the spacing is 0, so the callout
  // has no gap inside.
  const ParagraphStyle first = styleAt(s, 0), last = styleAt(s, 19);
  EXPECT_EQ(first.headIndent, 27);
  EXPECT_EQ(first.firstLineHeadIndent, 27);
  EXPECT_EQ(first.minimumLineHeight, 22);
  EXPECT_EQ(first.maximumLineHeight, 22);
  EXPECT_EQ(first.paragraphSpacingBefore, 6);
  EXPECT_EQ(first.paragraphSpacing, 0);
  EXPECT_EQ(last.paragraphSpacingBefore, 0);
  EXPECT_EQ(last.paragraphSpacing, 9 + 6);

  for (qsizetype i : {0, 13, 17, 19, 21, 25}) EXPECT_EQ(kindAt(s, i), u"warning") << i;
  EXPECT_FALSE(kindAt(s, 18));  // the line feed
  EXPECT_EQ(levelAt(s, 21), 1);
  EXPECT_NE(colorAt(s, 13), theme.mutedText);  // callout text is not muted
  EXPECT_NE(colorAt(s, 21), theme.mutedText);

  // Away from the caret: markers hidden, the kind word bold in its colour, the icon on "[".
  for (qsizetype i : {0, 1, 19, 20}) EXPECT_TRUE(hidden(s, i)) << i;
  EXPECT_EQ(colorAt(s, 4), theme.color(MarkdownCallout::warning));
  EXPECT_GE(s.attributeValue<QFont>(AttrKey::font, 4)->weight(), QFont::DemiBold);
  for (qsizetype i : {2, 3, 11}) EXPECT_TRUE(hidden(s, i)) << i;
  EXPECT_EQ(s.attributeValue<QString>(attr::calloutIcon(), 2), u"warning");
  EXPECT_FALSE(s.attributeValue<QString>(attr::calloutIcon(), 3));
  // Kerning adds to the width of the tiny "[", so the two together advance 16 × 1.35 = 21.6
  // points, the room kept for the icon.
  EXPECT_DOUBLE_EQ(*s.attributeValue<double>(AttrKey::kern, 2), 16 * 1.35 - textWidth(u"[", ctx.inlineMarkerFont));
  EXPECT_FALSE(colorAt(s, 13));  // the title keeps the body's colour

  // The caret on the header line: markers and brackets show, muted; no icon.
  const AttributedString active = styled(text, 5);
  for (qsizetype i : {0, 2, 3, 11}) EXPECT_EQ(colorAt(active, i), theme.mutedText) << i;
  EXPECT_FALSE(active.attributeValue<QString>(attr::calloutIcon(), 2));
  EXPECT_FALSE(active.attributeValue<double>(AttrKey::kern, 2));
  EXPECT_EQ(colorAt(active, 4), theme.color(MarkdownCallout::warning));
  EXPECT_TRUE(hidden(active, 19));  // the other line's marker stays hidden
}

TEST_F(CalloutStyling, HeadersThatMakeNoCallout) {
  // Each text breaks one condition for a callout. All must fall back to a plain quote: no kind or
  // icon on any character, no padding above, and muted text.
  const QString texts[] = {
      QStringLiteral("> first\n> [!note] second\n"),  // not on the first line
      QStringLiteral("> > [!note] nested\n"),         // depth 2
      QStringLiteral("> [!custom] other\n"),          // not a kind
      QStringLiteral("> [!note title\n"),             // no closing bracket
  };
  for (const QString& text : texts) {
    const AttributedString s = styled(text);
    for (qsizetype i = 0; i < text.size(); ++i) {
      EXPECT_FALSE(kindAt(s, i)) << text.toStdString() << " at " << i;
      EXPECT_FALSE(s.attributeValue<QString>(attr::calloutIcon(), i)) << text.toStdString() << " at " << i;
    }
    EXPECT_EQ(styleAt(s, 0).paragraphSpacingBefore, 0) << text.toStdString();
    // The third character from the end is a letter of the quoted text in all four cases, clear of
    // the markers and the line feed.
    EXPECT_EQ(colorAt(s, text.size() - 3), ctx.config.theme.mutedText) << text.toStdString();
  }
  EXPECT_EQ(levelAt(styled(texts[1]), 5), 2);
}

// The second line starts at 9 and its text at 13. Being one level deeper it loses the callout's
// kind and is muted like a plain quote, but as the last line it still carries the bottom padding.
TEST_F(CalloutStyling, NestedLastLineOfACallout) {
  const QString text = QStringLiteral("> [!tip]\n> > nested\n");
  const AttributedString s = styled(text);
  EXPECT_EQ(kindAt(s, 0), u"tip");
  EXPECT_FALSE(kindAt(s, 13));
  EXPECT_EQ(levelAt(s, 13), 2);
  EXPECT_EQ(colorAt(s, 13), ctx.config.theme.mutedText);
  // One level indents by 27 and the second adds 18, giving 45.
  EXPECT_EQ(styleAt(s, 13).headIndent, 45);
  EXPECT_EQ(styleAt(s, 13).paragraphSpacing, 9 + 6);
  EXPECT_TRUE(hidden(s, 9) && hidden(s, 10) && hidden(s, 11) && hidden(s, 12));
}

TEST_F(CalloutStyling, PlainQuoteLines) {
  AttributedString s = styled(QStringLiteral("> quote\n"));
  EXPECT_EQ(styleAt(s, 0).headIndent, 27);
  EXPECT_EQ(levelAt(s, 0), 1);
  EXPECT_EQ(levelAt(s, 6), 1);
  EXPECT_TRUE(hidden(s, 0) && hidden(s, 1));
  EXPECT_EQ(colorAt(s, 2), ctx.config.theme.mutedText);
  // A plain quote gets the paragraph spacing alone, without the 6 of callout padding.
  EXPECT_EQ(styleAt(s, 0).paragraphSpacing, 9);

  // A line of only ">": style, hidden marker and depth, no content run.
  s = styled(QStringLiteral(">\n"));
  EXPECT_EQ(levelAt(s, 0), 1);
  EXPECT_TRUE(hidden(s, 0));
  EXPECT_EQ(runs.size(), 3u);

  // With a line-height factor the body line height stands.
  ctx.config.paragraph.lineHeightFactor = 1.4;
  // The marker is the ">" at 3 and the space at 4. The three spaces before it are indentation and
  // must not be hidden with it.
  s = styled(QStringLiteral("   > indented\n"));
  EXPECT_EQ(styleAt(s, 0).minimumLineHeight, 21);
  EXPECT_TRUE(hidden(s, 3) && hidden(s, 4));
  EXPECT_FALSE(hidden(s, 2));
}

// The three spellings have four letters each, so the word is always at 4 to 7 and "]" at 8. The
// kind attribute is lowercase whatever was typed, while the text itself must stay unchanged.
TEST_F(CalloutStyling, KindWordKeepsItsLettersAndAnyCaseIsOneKind) {
  for (const QString& word : {QStringLiteral("Note"), QStringLiteral("note"), QStringLiteral("NOTE")}) {
    const AttributedString s = styled("> [!" + word + "] T\n");
    EXPECT_EQ(kindAt(s, 0), u"note");
    EXPECT_EQ(s.string().mid(4, 4), word);
    for (qsizetype i = 4; i < 8; ++i) EXPECT_EQ(colorAt(s, i), ctx.config.theme.color(MarkdownCallout::note));
    EXPECT_TRUE(hidden(s, 8));
  }
}

}  // namespace
}  // namespace nv
