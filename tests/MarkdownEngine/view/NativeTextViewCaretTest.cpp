// The caret is centred on the glyphs of its line, not on the line box that
// a large line height makes taller than them; where a line has no glyphs to
// centre on, the platform's caret stays.
#include <gtest/gtest.h>

#include <QFontMetricsF>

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

}  // namespace
}  // namespace nv
