// SPDX-License-Identifier: GPL-3.0-or-later
// Directive spans: a body restyled by its directive, and a directive without
// a body shown as a symbol, a text or a picture while the caret is away.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QRectF>

#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/styling/DirectiveStyling.h"
#include "MarkdownEngine/styling/MarkdownASTStyler.h"
#include "MarkdownEngine/syntax/model/InlineNode.h"
#include "tests/support/DirectiveFakes.h"
#include "tests/support/RestyleFixture.h"

namespace nv {
namespace {

using platform::AttrKey;
using platform::Color;
using platform::Range;

using test::presenting;

// Each directive stands for one outcome, and the tests tell them apart by the attributes left on
// the source characters. The caret decides the rest: at the end of the text it is on the "z" line,
// away from the directive, and with an index inside the directive the source shows.
class DirectiveStyling : public test::RestyleTest {
 protected:
  void SetUp() override {
    RestyleTest::SetUp();
    configuration.directives = {
        test::doublingSize(QStringLiteral("big"), Color::srgb(1, 0, 0)),
        presenting(QStringLiteral("sym"), DirectivePresentation::symbol(QStringLiteral("info.circle"), std::nullopt)),
        presenting(QStringLiteral("txt"), DirectivePresentation::text(QStringLiteral("Hello"))),
        presenting(QStringLiteral("lit"), DirectivePresentation::literal()),
        presenting(QStringLiteral("nosym"),
                   DirectivePresentation::symbol(QStringLiteral("no.such.symbol"), std::nullopt)),
        // Two with one id: the first wins.
        presenting(QStringLiteral("dup"), DirectivePresentation::literal()),
        presenting(QStringLiteral("dup"), DirectivePresentation::text(QStringLiteral("Second"))),
    };
  }
  // A character without a picture gives null, so the same call serves to check both presence and
  // absence.
  platform::PictureRef imageAt(qsizetype i) const {
    return at(i).get<platform::PictureRef>(attr::latexRenderedImage()).value_or(nullptr);
  }
};

// The "@" is at 2, the name from 3 to 5, the braces at 6 and 11, and the body from 7 to 10. The
// body doubles the font around it instead of using a fixed size.
TEST_F(DirectiveStyling, ABodyTakesTheDirectivesFontAndAttributesAndItsMarkersHideAwayFromTheCaret) {
  const QString text = QStringLiteral("a @big{word} b\n\nz");
  restyle(text, text.size());
  const QFont body = at(0).get<QFont>(AttrKey::font).value();
  for (qsizetype i = 7; i < 11; ++i) {
    EXPECT_DOUBLE_EQ(at(i).get<QFont>(AttrKey::font)->pointSizeF(), body.pointSizeF() * 2) << i;
    EXPECT_EQ(colorAt(i), Color::srgb(1, 0, 0)) << i;
  }
  for (qsizetype i : {2, 3, 6, 11}) {
    EXPECT_TRUE(hiddenAt(i)) << i;
    EXPECT_EQ(at(i).get<int>(AttrKey::spellingState), 0) << i;
  }

  restyle(text, 8);
  for (qsizetype i : {2, 3, 6, 11}) EXPECT_EQ(colorAt(i), configuration.theme.mutedText) << i;
}

TEST_F(DirectiveStyling, ASymbolStandsInForTheSourceAwayFromTheCaret) {
  const QString text = QStringLiteral("a @sym b\n\nz");
  restyle(text, text.size());
  // The picture hangs on the "@" alone. The letters of the name after it carry none, or it would
  // be drawn once for each.
  const platform::PictureRef image = imageAt(2);
  ASSERT_TRUE(image);
  const QFont body = at(0).get<QFont>(AttrKey::font).value();
  const QFont marker = at(2).get<QFont>(AttrKey::font).value();
  // The y value is the depth below the baseline, chosen so that the picture's middle sits at half
  // the x-height. With a height of 20 and an x-height of 8, y is 6: the picture reaches from 6
  // below to 14 above, centred at 4.
  const QRectF bounds = at(2).value(attr::latexImageBounds()).toRectF();
  EXPECT_EQ(bounds, QRectF(0, (image->size().height() - QFontMetricsF(body).xHeight()) * 0.5, image->size().width(),
                           image->size().height()));
  // Kerning makes up the difference between the tiny "@" and the picture, so that "@" advances by
  // exactly the picture's width.
  EXPECT_DOUBLE_EQ(*at(2).get<double>(AttrKey::kern),
                   image->size().width() - MarkdownASTStyler::textWidth(u"@", marker));
  for (qsizetype i = 3; i < 6; ++i) {
    EXPECT_TRUE(hiddenAt(i)) << i;
    EXPECT_FALSE(imageAt(i)) << i;
    // The width of "sym" is taken back in equal thirds, so the hidden name advances by nothing in
    // total and the text after it starts right at the picture's edge.
    EXPECT_DOUBLE_EQ(*at(i).get<double>(AttrKey::kern), -MarkdownASTStyler::textWidth(u"sym", marker) / 3);
  }
  EXPECT_EQ(at(4).get<int>(AttrKey::spellingState), 0);

  restyle(text, 4);
  EXPECT_FALSE(imageAt(2));
  for (qsizetype i = 2; i < 6; ++i) EXPECT_EQ(colorAt(i), configuration.theme.mutedText) << i;
}

// In all three cases the source stays visible and without a picture, yet spelling is still turned
// off over the whole directive.
TEST_F(DirectiveStyling, LiteralsMissingSymbolsAndTheFirstOfTwoWithOneIdLeaveTheSource) {
  for (const char16_t* source : {u"a @lit b\n\nz", u"a @nosym b\n\nz", u"a @dup b\n\nz"}) {
    const QString text = QString::fromUtf16(source);
    restyle(text, text.size());
    // The search finds the space before the final "b", so the loop covers exactly the directive,
    // whatever the length of its name.
    for (qsizetype i = 2; i < text.indexOf(u" b"); ++i) {
      EXPECT_FALSE(imageAt(i)) << i;
      EXPECT_FALSE(hiddenAt(i)) << i;
      EXPECT_EQ(at(i).get<int>(AttrKey::spellingState), 0) << i;
    }
  }
}

// Calls the styling functions directly, without a view. The range of 4 is "@txt", and the runs
// come in order: spelling, the picture on "@", then the three letters of the name.
TEST(DirectivePresentation, TextSitsOnTheBaselineAndUnknownDirectivesAreNotStyled) {
  MarkdownASTStyler::Ctx ctx;
  ctx.ns = QStringLiteral("@txt rest");
  ctx.inlineMarkerFont = platform::testing::testFont();
  ctx.inlineMarkerFont.setPixelSize(1);
  QFont font = platform::testing::testFont();
  AttributeRuns runs;
  MarkdownASTStyler::applyPresentation(DirectivePresentation::text(QStringLiteral("Hi")), Range(0, 4), font, false, ctx,
                                       runs);
  ASSERT_EQ(runs.size(), 3u);
  const QRectF bounds = runs[1].attributes.value(attr::latexImageBounds()).toRectF();
  // The descender lies below the baseline: bounds y is its depth.
  EXPECT_DOUBLE_EQ(bounds.y(), QFontMetricsF(font).descent());
  EXPECT_GT(bounds.y(), 0);
  EXPECT_EQ(runs[2].range, Range(1, 3));

  runs.clear();
  MarkdownASTStyler::applyPresentation(DirectivePresentation::text(QStringLiteral("")), Range(0, 4), font, false, ctx,
                                       runs);
  EXPECT_EQ(runs.size(), 1u);  // an empty text draws nothing: spelling only

  // The context has no directive with this id, and the result must be an empty optional rather
  // than some default style.
  const InlineNode unknown = InlineNode::ext({QStringLiteral("directive.nope"), Range(0, 4), Range(0, 4), {}, {}});
  EXPECT_FALSE(MarkdownASTStyler::styleDirective(unknown, font, ctx, runs).has_value());
}

}  // namespace
}  // namespace nv
