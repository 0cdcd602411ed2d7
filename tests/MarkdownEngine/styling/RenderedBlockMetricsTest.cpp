// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFontMetricsF>

#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/styling/BaseStyle.h"
#include "MarkdownEngine/styling/MarkdownASTStyler.h"
#include "MarkdownEngine/styling/MarkdownFont.h"
#include "MarkdownEngine/styling/MarkdownStyler.h"
#include "MarkdownEngine/styling/TableHitMap.h"

namespace nv {
namespace {

using platform::AttributeDict;
using platform::AttrKey;
using platform::Color;
using platform::Range;

// Checks the base style and the runs that put a picture in place of a block's source. The source
// stays in the text: one anchor character carries the picture and its advance, and the characters
// around it are hidden in a tiny font with kerning that cancels their width. The tests build a
// token by hand, let the metrics step append to a run list and change the line style passed to it,
// then compare ranges and attributes in the order they were added. The last test reads a table's
// hit map back from a picture's attachment.
QFont sans(double size) { return QFont(QStringLiteral("DejaVu Sans"), int(size)); }

MarkdownStyler::StylingContext contextFor(const QString& text) {
  MarkdownStyler::StylingContext context;
  context.nsText = text;
  context.baseFont = sans(16);
  context.latexMarkerFont = QFont(QStringLiteral("DejaVu Sans"));
  // The size is set separately because the QFont constructor takes whole points only.
  context.latexMarkerFont.setPointSizeF(0.1);
  return context;
}

// Gives the attributes expected for hidden text in the marker font, so a whole run can be compared
// at once. The text matters, as the kerning depends on its measured width.
AttributeDict hidden(const QString& text, const MarkdownStyler::StylingContext& context) {
  return MarkdownStyler::hiddenTextAttributes(text, context.latexMarkerFont);
}

TEST(BaseStyle, TabStopsFollowTheListIndentAndMetricsTheParagraphGroup) {
  auto configuration = MarkdownEditorConfiguration::defaults();
  configuration.lists.indentPerLevel = 20;
  const auto [font, style] = baseParagraphStyle(u"DejaVu Sans", 16, configuration);
  EXPECT_EQ(font.family(), QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(font.pointSizeF(), 16);
  ASSERT_EQ(style.tabStops.size(), 24u);
  for (int i = 0; i < 24; ++i) {
    // With an indent of 20 the stops go from 20 to 24 * 20 = 480.
    EXPECT_EQ(style.tabStops[size_t(i)].location, 20.0 * (i + 1));
    EXPECT_EQ(style.tabStops[size_t(i)].alignment, platform::TextAlignment::left);
  }
  EXPECT_EQ(style.defaultTabInterval, 0);
  const auto metrics = configuration.paragraph.metrics(naturalLineHeight(font), 16);
  EXPECT_EQ(style.minimumLineHeight, metrics.lineHeight);
  EXPECT_EQ(style.paragraphSpacing, metrics.spacing);
  EXPECT_EQ(style.lineBreakMode, platform::LineBreakMode::wordWrap);

  // An unknown family falls back to the system font at the size asked for.
  const auto fallback = baseParagraphStyle(u"No Such Family 1234", 15, configuration).first;
  EXPECT_EQ(fallback.pointSizeF(), 15);
  EXPECT_EQ(fallback, MarkdownFont::systemFont(15));

  const AttributeDict base = baseAttributes(font, style, configuration.theme);
  // Font, text colour and paragraph style are the whole base.
  EXPECT_EQ(base.size(), 3);
  EXPECT_EQ(base.get<Color>(AttrKey::foregroundColor), configuration.theme.bodyText);
  EXPECT_EQ(base.get<platform::ParagraphStyle>(AttrKey::paragraphStyle), style);
}

TEST(RenderedBlockMetrics, HidesTheSourceAroundOneAnchor) {
  // Content "  abc" at 10, markers "$$" at 8 and 15, block from 5.
  const QString text = QStringLiteral("xxxxxyyy$$  abc$$\nzz");
  const auto context = contextFor(text);
  const auto image = platform::Picture::fromImage(QImage(40, 30, QImage::Format_ARGB32));
  MarkdownToken token{MarkdownTokenKind::blockLatex(), Range(8, 9), Range(10, 5), {Range(8, 2), Range(15, 2)}, {}};
  platform::ParagraphStyle line;
  AttributeRuns runs;
  // The block starts at 5 and is 13 long, so it ends after the line feed at 17. The spacing is 6,
  // the advance 120 and the picture's height 30.
  MarkdownStyler::applyRenderedBlockMetrics(token, u"  abc", image, line, 5, QRectF(0, 0, 40, 30), 6, 120, 30, 13, {},
                                            {QStringLiteral("\\["), QString()}, context, runs);
  // The order is the paragraph style, the spaces before the anchor, the anchor, the rest of the
  // content, the two markers, and last the text between the block's start and the token.
  ASSERT_EQ(runs.size(), 7u);
  EXPECT_EQ(runs[0].range, Range(5, 13));
  EXPECT_EQ(runs[0].attributes.get<platform::ParagraphStyle>(AttrKey::paragraphStyle), line);
  EXPECT_EQ(runs[1], (AttributeRun{Range(10, 2), hidden(QStringLiteral("  "), context)}));
  // The anchor is the first character that isn't whitespace: "a" at 10 + 2 = 12.
  EXPECT_EQ(runs[2].range, Range(12, 1));
  const AttributeDict& anchor = runs[2].attributes;
  EXPECT_EQ(attr::latexRenderedImageIn(anchor), image);
  EXPECT_EQ(attr::latexImageBoundsIn(anchor), QRectF(0, 0, 40, 30));
  EXPECT_TRUE(attr::latexIsBlockIn(anchor));
  EXPECT_EQ(anchor.get<Color>(AttrKey::foregroundColor), Color::clear());
  EXPECT_EQ(anchor.get<QFont>(AttrKey::font), context.latexMarkerFont);
  // The kern adds to the glyph's own width, so that width is taken off for the anchor to advance
  // exactly 120.
  EXPECT_DOUBLE_EQ(*anchor.get<double>(AttrKey::kern),
                   120 - MarkdownASTStyler::textWidth(u"a", context.latexMarkerFont));
  EXPECT_EQ(runs[3], (AttributeRun{Range(13, 2), hidden(QStringLiteral("bc"), context)}));
  // The first marker is measured from its given text, the second from the source.
  EXPECT_EQ(runs[4], (AttributeRun{Range(8, 2), hidden(QStringLiteral("\\["), context)}));
  EXPECT_EQ(runs[5], (AttributeRun{Range(15, 2), hidden(QStringLiteral("$$"), context)}));
  EXPECT_EQ(runs[6], (AttributeRun{Range(5, 3), hidden(QStringLiteral("yyy"), context)}));

  // The line is as high as the picture but never lower than the base font's natural line, so a
  // small picture doesn't squeeze it.
  EXPECT_EQ(line.minimumLineHeight, std::max(30.0, naturalLineHeight(context.baseFont)));
  EXPECT_EQ(line.maximumLineHeight, line.minimumLineHeight);  // a maximum of 0 becomes the minimum
  EXPECT_EQ(line.paragraphSpacing, 6);
  EXPECT_EQ(line.lineBreakMode, platform::LineBreakMode::clip);
}

TEST(RenderedBlockMetrics, CollapsesTheOtherLinesAndKeepsLargerLineMetrics) {
  // Three lines; the anchor (first visible content character) lies in the second.
  const QString text = QStringLiteral("$$\n x\n$$\n");
  const auto context = contextFor(text);
  MarkdownToken token{MarkdownTokenKind::blockLatex(), Range(0, 8), Range(3, 2), {Range(0, 2), Range(6, 2)}, {}};
  platform::ParagraphStyle line;
  // These values are above the 30 and 4 asked for below, so they must survive: the call raises
  // line metrics but doesn't lower them.
  line.minimumLineHeight = 80;
  line.maximumLineHeight = 90;
  line.paragraphSpacing = 12;
  AttributeRuns runs;
  MarkdownStyler::applyRenderedBlockMetrics(token, u" x", nullptr, line, 0, QRectF(), 4, 50, 30, 9, {}, {}, context,
                                            runs);
  EXPECT_EQ(line.minimumLineHeight, 80);
  EXPECT_EQ(line.maximumLineHeight, 90);
  EXPECT_EQ(line.paragraphSpacing, 12);
  ASSERT_GE(runs.size(), 3u);
  const auto styleOf = [&](size_t i) {
    return *runs[i].attributes.get<platform::ParagraphStyle>(AttrKey::paragraphStyle);
  };
  // The lines cover offsets 0 to 2, 3 to 5 and 6 to 8, each with its line feed. Only the middle
  // one, with the anchor at 4, gets the full line style; the others shrink to a height of 1.
  EXPECT_EQ(runs[0].range, Range(0, 3));
  EXPECT_EQ(styleOf(0), collapsedParagraphStyle());
  EXPECT_EQ(styleOf(0).maximumLineHeight, 1.0);
  EXPECT_EQ(runs[1].range, Range(3, 3));
  EXPECT_EQ(styleOf(1), line);
  EXPECT_EQ(runs[2].range, Range(6, 3));
  EXPECT_EQ(styleOf(2), collapsedParagraphStyle());
  EXPECT_EQ(runs[4].range, Range(4, 1));  // after the lead run (3, 1)
}

TEST(RenderedBlockMetrics, WhitespaceContentAnchorsOnItsLastCharacterAndExtrasWin) {
  const QString text = QStringLiteral("ab   \n");
  const auto context = contextFor(text);
  // The token starts after the block: its lead-in is hidden too.
  MarkdownToken token{MarkdownTokenKind::table(), Range(2, 3), Range(2, 3), {}, {}};
  platform::ParagraphStyle line;
  AttributeRuns runs;
  // These are added over the anchor's own attributes. The kern of 7 replaces the one worked out
  // from the advance of 50, and the block flag turns false.
  const AttributeDict extra{{attr::latexIsBlock(), false}, {AttrKey::kern, 7.0}};
  MarkdownStyler::applyRenderedBlockMetrics(token, u"   ", nullptr, line, 0, QRectF(), 0, 50, 10, 6, extra, {}, context,
                                            runs);
  // With no markers and nothing after the anchor, only the paragraph style, the lead, the anchor
  // and the text before the token remain.
  ASSERT_EQ(runs.size(), 4u);
  // Offset 4 is in both this run and the next, so the anchor has to come after the lead to have
  // the last word on its attributes.
  EXPECT_EQ(runs[1].range, Range(2, 3));  // the lead: all of the content
  EXPECT_EQ(runs[2].range, Range(4, 1));  // the anchor: its last character
  EXPECT_FALSE(attr::latexIsBlockIn(runs[2].attributes));
  EXPECT_EQ(runs[2].attributes.get<double>(AttrKey::kern), 7.0);
  EXPECT_EQ(runs[3], (AttributeRun{Range(0, 2), hidden(QStringLiteral("ab"), context)}));
}

TEST(RenderedBlockMetrics, HiddenTextCancelsItsOwnWidth) {
  const QFont font = sans(20);
  const AttributeDict a = MarkdownStyler::hiddenTextAttributes(u"abcd", font);
  // Kerning applies to each character, so a quarter of the negative width on each of the four
  // brings the total advance to zero.
  EXPECT_DOUBLE_EQ(*a.get<double>(AttrKey::kern) * 4, -MarkdownASTStyler::textWidth(u"abcd", font));
  // Empty text has no characters to share the width, and its kern is a plain 0 and not the result
  // of a division by zero.
  EXPECT_EQ(MarkdownStyler::hiddenTextAttributes(u"", font).get<double>(AttrKey::kern), 0.0);
}

TEST(TableHitMapLookup, ReadsOnlyAnAttachedHitMap) {
  // The tables define the map; only its identity is read here.
  const auto owner = std::make_shared<const int>(0);
  // This shared pointer keeps the integer alive but points to it as if it were a hit map. It
  // serves only for comparing addresses and must not be dereferenced.
  const TableHitMapRef map(owner, reinterpret_cast<const TableHitMap*>(owner.get()));
  const QImage bitmap(4, 4, QImage::Format_ARGB32);
  EXPECT_EQ(tableHitMap(platform::Picture::fromImage(bitmap, platform::Picture::attach(map))), map);
  EXPECT_EQ(tableHitMap(platform::Picture::fromImage(bitmap)), nullptr);
  // An attachment of another type is told apart from a hit map and gives null, as do a picture
  // without an attachment and a null picture.
  EXPECT_EQ(
      tableHitMap(platform::Picture::fromImage(bitmap, platform::Picture::attach(std::make_shared<const int>(3)))),
      nullptr);
  EXPECT_EQ(tableHitMap(nullptr), nullptr);
}

}  // namespace
}  // namespace nv
