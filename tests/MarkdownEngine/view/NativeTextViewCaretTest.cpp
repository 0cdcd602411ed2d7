// SPDX-License-Identifier: GPL-3.0-or-later
// The caret is centred on the glyphs of its line, not on the line box that
// a large line height makes taller than them; where a line has no glyphs to
// centre on, the platform's caret stays.
#include <gtest/gtest.h>

#include <QFontMetricsF>

#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/layout/LayoutManager.h"
#include "Platform/text/ParagraphStyle.h"
#include "Platform/text/TextAttachment.h"
#include "tests/support/TextViewFixture.h"

namespace nv {
namespace {

using platform::AttrKey;
using platform::Range;

class NativeTextViewCaretTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ParagraphStyle tall;
    tall.minimumLineHeight = 60;
    attributes = {{AttrKey::font, platform::testing::testFont()}, {AttrKey::paragraphStyle, QVariant::fromValue(tall)}};
    view.setTypingAttributes(attributes);
    platform::testing::showFocused(view, view);
  }

  void setText(const platform::AttributedString& text, qsizetype caret) {
    view.textStorage().setAttributedString(text);
    view.setSelectedRange(Range(caret, 0));
    view.updateInsertionPointState();
  }
  void setText(const QString& text, qsizetype caret) { setText(platform::AttributedString(text, attributes), caret); }
  QRectF indicator() const { return view.insertionIndicators().front()->frame(); }
  bool indicatorHidden() const { return view.insertionIndicators().front()->isHidden(); }
  // The first standard segment at `location`, in view coordinates.
  QRectF segment(qsizetype location) {
    QRectF found;
    view.layoutManager().enumerateSegments(Range(location, 0), platform::LayoutManager::SegmentType::standard,
                                           platform::LayoutManager::SegmentOption::rangeNotRequired,
                                           [&](Range, QRectF frame, qreal) {
                                             found = frame.translated(view.textContainerOrigin());
                                             return false;
                                           });
    return found;
  }
  // The middle of the glyphs of the line at `location`, in view coordinates.
  qreal glyphMiddle(qsizetype location) {
    const platform::LayoutFragment* fragment = view.layoutManager().fragmentForLocation(location);
    const platform::LineFragment& line = fragment->textLineFragments().front();
    const QFontMetricsF metrics(platform::testing::testFont());
    return view.textContainerOrigin().y() + fragment->layoutFragmentFrame().top() + line.typographicBounds().top() +
           line.glyphOrigin().y() - (metrics.ascent() - metrics.descent()) / 2;
  }

  platform::AttributeDict attributes;
  NativeTextView view;
};

TEST_F(NativeTextViewCaretTest, CentresOnTheGlyphsOfTheLastLineWithoutAFinalLineBreak) {
  setText(QStringLiteral("First\nLast"), 10);
  const QRectF platformCaret = view.caretRectForLocation(10, platform::Affinity::downstream);
  // The line box is much taller than the glyphs, which sit at its bottom.
  ASSERT_GT(std::abs(platformCaret.center().y() - glyphMiddle(6)), 5);
  EXPECT_NEAR(indicator().center().y(), glyphMiddle(6), 0.01);
  EXPECT_EQ(indicator().height(), platformCaret.height());
  EXPECT_EQ(indicator().x(), platformCaret.x());

  // Inside a line too.
  view.setSelectedRange(Range(2, 0));
  view.updateInsertionPointState();
  EXPECT_NEAR(indicator().center().y(), glyphMiddle(0), 0.01);
}

TEST_F(NativeTextViewCaretTest, LinesWithoutGlyphsKeepThePlatformCaret) {
  platform::AttributedString withAttachment(QStringLiteral("Text\n"), attributes);
  auto attachment = std::make_shared<platform::TextAttachment>();
  attachment->bounds = QRectF(0, 0, 40, 20);
  withAttachment.append(platform::TextAttachment::attributedString(attachment, attributes));
  withAttachment.append(platform::AttributedString(QStringLiteral("\nEnd"), attributes));

  const struct {
    const char* name;
    platform::AttributedString text;
    qsizetype caret;
  } cases[] = {
      {"after a final line break", platform::AttributedString(QStringLiteral("Text\n"), attributes), 5},
      {"blank line", platform::AttributedString(QStringLiteral("Text\n\nEnd"), attributes), 5},
      {"whitespace-only line", platform::AttributedString(QStringLiteral("Text\n  \t\nEnd"), attributes), 6},
      {"attachment line", withAttachment, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setText(c.text, c.caret);
    EXPECT_EQ(indicator(), view.caretRectForLocation(c.caret, platform::Affinity::downstream));
  }
}

TEST_F(NativeTextViewCaretTest, AnIndicatorWithinHalfAPointIsNotTouched) {
  setText(QStringLiteral("Line"), 2);
  const QRectF aligned = indicator();
  for (QPointF shift : {QPointF(0, 0.4), QPointF(0, -0.4)}) {
    view.insertionIndicators().front()->setFrame(aligned.translated(shift));
    view.alignCaretIndicators(view.insertionIndicators());
    EXPECT_EQ(indicator(), aligned.translated(shift));
  }
  view.insertionIndicators().front()->setFrame(aligned.adjusted(0, 0, 0, 0.3));
  view.alignCaretIndicators(view.insertionIndicators());
  EXPECT_EQ(indicator(), aligned.adjusted(0, 0, 0, 0.3));
  // Half a point or more is aligned again.
  view.insertionIndicators().front()->setFrame(aligned.translated(0, 0.6));
  view.alignCaretIndicators(view.insertionIndicators());
  EXPECT_EQ(indicator(), aligned);
}

// A blank line the styling made shorter than a body line carries the body
// line height: the caret there is that tall, centred on the short line.
TEST_F(NativeTextViewCaretTest, OnAShortBlankLineTheCaretIsTheBodyHeightCentredOnTheLine) {
  platform::ParagraphStyle shortLine;
  shortLine.minimumLineHeight = shortLine.maximumLineHeight = 6;
  platform::AttributedString text(QStringLiteral("Text\n"), attributes);
  text.append(
      platform::AttributedString(QStringLiteral("\n"), {{AttrKey::font, platform::testing::testFont()},
                                                        {AttrKey::paragraphStyle, QVariant::fromValue(shortLine)},
                                                        {attr::blankLineCaretHeight(), 20.0}}));
  text.append(platform::AttributedString(QStringLiteral("End"), attributes));
  setText(text, 5);
  const QRectF line = segment(5);
  ASSERT_LT(line.height(), 20);
  EXPECT_FALSE(indicatorHidden());
  EXPECT_DOUBLE_EQ(indicator().height(), 20);
  EXPECT_NEAR(indicator().center().y(), line.center().y(), 0.01);

  // A selection hides the caret.
  view.setSelectedRange(Range(4, 2));
  view.updateInsertionPointState();
  EXPECT_TRUE(indicatorHidden());
}

// After a final line feed the caret sits on the empty last line, below the
// paragraph spacing of the line before it.
TEST_F(NativeTextViewCaretTest, AfterAFinalLineFeedTheCaretIsBelowTheParagraphSpacing) {
  platform::ParagraphStyle spaced;
  spaced.paragraphSpacing = 15;
  setText(
      platform::AttributedString(QStringLiteral("Text\n"), {{AttrKey::font, platform::testing::testFont()},
                                                            {AttrKey::paragraphStyle, QVariant::fromValue(spaced)}}),
      5);
  const platform::LayoutFragment* fragment = view.layoutManager().fragmentForLocation(4);
  ASSERT_NE(fragment, nullptr);
  const qreal lineBottom =
      fragment->layoutFragmentFrame().top() + fragment->textLineFragments().front().typographicBounds().bottom();
  EXPECT_FALSE(indicatorHidden());
  EXPECT_NEAR(indicator().top(), view.textContainerInset().height() + lineBottom + 15, 0.01);
}

// A block picture drawn below its source line keeps the caret to the line's
// text; one drawn in place of the line hides the caret.
TEST_F(NativeTextViewCaretTest, BesideABlockPictureTheCaretKeepsToTheTextOrHides) {
  for (const bool placedBelow : {true, false}) {
    SCOPED_TRACE(placedBelow ? "picture below its line" : "picture in place of its line");
    platform::AttributeDict picture = attributes.with(attr::latexIsBlock(), true);
    if (placedBelow) picture = picture.with(attr::latexBlockOffsetY(), 30.0);
    platform::AttributedString text(QStringLiteral("Text\n"), attributes);
    text.append(platform::AttributedString(QStringLiteral("$$x$$"), picture));
    text.append(platform::AttributedString(QStringLiteral("\nEnd"), attributes));
    setText(text, 7);
    EXPECT_EQ(indicatorHidden(), !placedBelow);
    if (!placedBelow) continue;
    // A caret as tall as the picture's line box comes back to the text's segment.
    const QRectF line = segment(7);
    view.insertionIndicators().front()->setFrame(line.adjusted(0, 0, 0, 40));
    view.refreshCaretIndicators();
    EXPECT_NEAR(indicator().top(), line.top(), 0.01);
    EXPECT_NEAR(indicator().height(), line.height(), 0.01);
  }
}

}  // namespace
}  // namespace nv
