// SPDX-License-Identifier: GPL-3.0-or-later
// Inline faces, syntax markers shown only near the caret, inline code
// padding and highlight spans, as the incremental restyle writes them into a
// shown view.
#include <gtest/gtest.h>

#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/styling/BaseStyle.h"
#include "MarkdownEngine/styling/RestyleRanges.h"
#include "Platform/text/TextStorage.h"
#include "tests/support/BuiltInTestSupport.h"
#include "tests/support/TextViewFixture.h"

namespace nv {
namespace {

using platform::AttributeDict;
using platform::AttrKey;
using platform::Color;
using platform::Range;

class InlineStyling : public platform::testing::TextViewTest {
 protected:
  void SetUp() override {
    TextViewTest::SetUp();
    configuration.extensions = test::builtInExtensions();
  }
  // Styles the whole text with the caret at `caret` and `selection`.
  void restyle(const QString& text, qsizetype caret, std::optional<Range> selection = std::nullopt) {
    if (view->string() != text) setText(text);
    const auto [font, style] = baseParagraphStyle(u"DejaVu Sans", 15, configuration);
    restyleRanges(*view, nullptr, {Range(0, text.size())}, font, style, caret, selection.value_or(Range(caret, 0)), {},
                  {}, nullptr, nullptr, nullptr, configuration);
  }
  AttributeDict at(qsizetype i) const { return view->textStorage().attributesAt(i); }
  Color colorAt(qsizetype i) const { return at(i).get<Color>(AttrKey::foregroundColor).value_or(Color()); }
  bool hiddenAt(qsizetype i) const { return colorAt(i) == Color::clear(); }
  QFont fontAt(qsizetype i) const { return at(i).get<QFont>(AttrKey::font).value_or(QFont()); }
  std::optional<double> kernAt(qsizetype i) const { return at(i).get<double>(AttrKey::kern); }

  MarkdownEditorConfiguration configuration = MarkdownEditorConfiguration::defaults();
};

TEST_F(InlineStyling, StrongMarkersHideAwayFromTheCaretAndShowMutedNearIt) {
  const QString text = QStringLiteral("a **bold** b\n\nelse");
  restyle(text, text.size());
  for (qsizetype i : {2, 3, 8, 9}) EXPECT_TRUE(hiddenAt(i)) << i;
  EXPECT_GE(fontAt(5).weight(), QFont::DemiBold);
  EXPECT_LT(fontAt(2).weight(), QFont::DemiBold);  // markers keep the inherited face
  EXPECT_EQ(at(0).get<Color>(AttrKey::foregroundColor), configuration.theme.bodyText);

  restyle(text, 6);
  for (qsizetype i : {2, 3, 8, 9}) EXPECT_EQ(colorAt(i), configuration.theme.mutedText) << i;
  EXPECT_GE(fontAt(5).weight(), QFont::DemiBold);

  restyle(QStringLiteral("***x***"), 20);
  EXPECT_GE(fontAt(3).weight(), QFont::DemiBold);
  EXPECT_TRUE(fontAt(3).italic());
}

TEST_F(InlineStyling, MarkersInsideAnActiveSpanShowAndOthersHide) {
  const QString text = QStringLiteral("*a **b** c*\n\nz");
  restyle(text, 2);  // in the italic text, outside the strong span
  for (qsizetype i : {0, 3, 4, 6, 7, 10}) EXPECT_FALSE(hiddenAt(i)) << i;
  restyle(text, text.size());
  for (qsizetype i : {0, 3, 4, 6, 7, 10}) EXPECT_TRUE(hiddenAt(i)) << i;

  // Headings: the caret right after the line feed is outside.
  restyle(QStringLiteral("# Head\nbody"), 7);
  EXPECT_TRUE(hiddenAt(0));
  restyle(QStringLiteral("# Head\nbody"), 6);
  EXPECT_FALSE(hiddenAt(0));

  restyle(QStringLiteral("a \\* b\n\nz"), 9);
  EXPECT_TRUE(hiddenAt(2));
  EXPECT_FALSE(hiddenAt(3));
}

TEST_F(InlineStyling, InlineCodePaddingIsSharedByTheBackticks) {
  configuration.inlineCode.horizontalPadding = 4;
  const QString text = QStringLiteral("`c` and ``dd``\n\nz");
  restyle(text, text.size());
  EXPECT_EQ(kernAt(0), 4.0);
  EXPECT_EQ(kernAt(2), 4.0);
  for (qsizetype i : {8, 9, 12, 13}) EXPECT_EQ(kernAt(i), 2.0) << i;
  EXPECT_TRUE(attr::inlineCodeBackgroundIn(at(0)).has_value());
  EXPECT_FALSE(at(1).contains(AttrKey::backgroundColor));
  EXPECT_EQ(at(1).get<int>(AttrKey::spellingState), 0);

  configuration.inlineCode.horizontalPadding = 0;
  restyle(text, text.size());
  EXPECT_FALSE(kernAt(0).has_value());
  EXPECT_FALSE(at(0).contains(AttrKey::backgroundColor));
  EXPECT_TRUE(at(1).contains(AttrKey::backgroundColor));
  EXPECT_FALSE(attr::inlineCodeBackgroundIn(at(1)).has_value());
}

TEST_F(InlineStyling, CodeClearsSpellingMarksOverItsWholeRangeBeyondTheScope) {
  const QString text = QStringLiteral("ab `code` cd");
  setText(text);
  view->textStorage().addAttribute(AttrKey::spellingState, 1, Range(0, text.size()));
  const auto [font, style] = baseParagraphStyle(u"DejaVu Sans", 15, configuration);
  restyleRanges(*view, nullptr, {Range(0, 4)}, font, style, 0, Range(0, 0), {}, {}, nullptr, nullptr, nullptr,
                configuration);
  for (qsizetype i = 3; i < 9; ++i) EXPECT_EQ(at(i).get<int>(AttrKey::spellingState), 0) << i;
  for (qsizetype i : {10, 11}) EXPECT_EQ(at(i).get<int>(AttrKey::spellingState), 1) << i;  // outside both
  EXPECT_FALSE(kernAt(5).has_value());  // outside the scope: not restyled
}

// An image with no picture in its place, inside a sentence or alone with a
// location that gives none, shows its source whole with muted markers
// wherever the caret is, so that alt text and location never run together.
TEST_F(InlineStyling, ImageWithoutPictureShowsItsSourceWithMutedMarkers) {
  const QString texts[] = {QStringLiteral("![alt](path) more text\n\nz"), QStringLiteral("![alt](path)\n\nz"),
                           QStringLiteral("* ![alt](path) item\n\nz")};
  for (const QString& text : texts) {
    const qsizetype start = text.indexOf(u'!');
    for (const qsizetype caret : {text.size(), start + 3}) {
      SCOPED_TRACE(text.toStdString() + " caret " + std::to_string(caret));
      restyle(text, caret);
      for (qsizetype marker : {0, 1, 5, 6, 11}) {
        EXPECT_EQ(colorAt(start + marker), configuration.theme.mutedText) << marker;
        EXPECT_EQ(fontAt(start + marker).pointSizeF(), fontAt(start + 2).pointSizeF()) << marker;
      }
      for (qsizetype shown : {2, 7}) EXPECT_FALSE(hiddenAt(start + shown)) << shown;
    }
  }
}

TEST_F(InlineStyling, HighlightCommentStaysHiddenAndTheButtonRoomNeedsTheCaretInside) {
  const QString text = QStringLiteral("x ==hi==<!--norvel:highlight=green--> y\n\nz");
  const qsizetype close = 6, commentEnd = 37;
  ASSERT_EQ(text.mid(commentEnd - 3, 3), QStringLiteral("-->"));
  restyle(text, 5);
  EXPECT_EQ(kernAt(close + 1), 20.0);
  EXPECT_FALSE(hiddenAt(close));
  EXPECT_TRUE(hiddenAt(close + 2));
  EXPECT_TRUE(hiddenAt(commentEnd - 1));
  EXPECT_TRUE(attr::markdownBlockBackgroundIn(at(4)).has_value());

  restyle(text, commentEnd);  // right after the comment: markers show, no room
  EXPECT_FALSE(hiddenAt(close));
  EXPECT_TRUE(hiddenAt(close + 2));
  EXPECT_FALSE(kernAt(close + 1).has_value());

  restyle(text, 5, Range(5, 36));  // a selection running out of the span
  EXPECT_FALSE(kernAt(close + 1).has_value());

  restyle(text, text.size());
  EXPECT_TRUE(hiddenAt(2));
  EXPECT_TRUE(hiddenAt(close));
}

}  // namespace
}  // namespace nv
