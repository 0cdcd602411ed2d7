// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "MarkdownEngine/styling/AttributeKeys.h"

namespace nv {
namespace {

using platform::AttributeDict;
using platform::Color;

// Fixes two contracts of the rendering attributes: the raw names behind the keys and the way typed
// readers treat what is stored under them. A dictionary takes values of any type, so a reader
// answers only when the stored value fits and otherwise acts as if the key were missing. The
// second test feeds the readers one dictionary of unfit values and one of fitting ones.
TEST(RenderingAttributeKeys, CarryTheirRawNames) {
  const std::pair<platform::AttrKey, const char16_t*> keys[] = {
      {attr::latexRenderedImage(), u"LatexRenderedImage"},
      {attr::latexImageBounds(), u"LatexImageBounds"},
      {attr::latexIsBlock(), u"LatexIsBlock"},
      {attr::latexBlockOffsetY(), u"LatexBlockOffsetY"},
      {attr::thematicBreak(), u"ThematicBreak"},
      {attr::thematicBreakMark(), u"ThematicBreakMark"},
      {attr::thematicBreakMarkScale(), u"ThematicBreakMarkScale"},
      {attr::blockquoteLevel(), u"BlockquoteLevel"},
      {attr::calloutKind(), u"CalloutKind"},
      {attr::calloutIcon(), u"CalloutIcon"},
      {attr::bulletListMarker(), u"BulletListMarker"},
      {attr::orderedListMarker(), u"OrderedListMarker"},
      {attr::inlineCodeBackground(), u"InlineCodeBackground"},
      {attr::markdownBlockBackground(), u"MarkdownBlockBackground"},
      {attr::scrollableBlockNaturalWidth(), u"ScrollableBlockNaturalWidth"},
      {attr::tableHitMap(), u"TableHitMap"},
      {attr::scrollableBlockSourceID(), u"ScrollableBlockSourceID"},
      {attr::scrollableBlockTotalHeight(), u"ScrollableBlockTotalHeight"},
      {attr::blankLineCaretHeight(), u"BlankLineCaretHeight"},
      {attr::taskCheckbox(), u"TaskCheckbox"},
  };
  for (const auto& [key, name] : keys) {
    EXPECT_EQ(key.name(), QString::fromUtf16(name));
    // A key built anew from the text equals the accessor's, so the raw name alone decides identity
    // and renaming one breaks whoever looks it up by name.
    EXPECT_EQ(key, platform::AttrKey::named(name));
  }
}

TEST(RenderingAttributeKeys, ReadersTreatAnotherTypeAsAbsent) {
  // Not every entry has a wrong type. The value false, the word "remark", which names no callout
  // kind, and the empty mark are of the right type and still read as absent.
  const AttributeDict wrong{{attr::blockquoteLevel(), QStringLiteral("2")},
                            {attr::thematicBreak(), false},
                            {attr::calloutKind(), QStringLiteral("remark")},
                            {attr::calloutIcon(), 3},
                            {attr::latexRenderedImage(), QStringLiteral("picture")},
                            {attr::latexImageBounds(), QSizeF(3, 4)},
                            {attr::inlineCodeBackground(), QStringLiteral("#ff0000")},
                            {attr::scrollableBlockSourceID(), 2.5},
                            {attr::scrollableBlockNaturalWidth(), QStringLiteral("wide")},
                            {attr::thematicBreakMark(), QString()}};
  // QVariant would convert the string "2" to the number 2 on request, so the reader has to go by
  // the stored type.
  EXPECT_FALSE(attr::blockquoteLevelIn(wrong));
  EXPECT_FALSE(attr::thematicBreakIn(wrong));
  EXPECT_FALSE(attr::calloutKindIn(wrong));
  EXPECT_FALSE(attr::calloutIconIn(wrong));
  EXPECT_FALSE(attr::latexRenderedImageIn(wrong));
  EXPECT_FALSE(attr::latexImageBoundsIn(wrong));
  EXPECT_FALSE(attr::inlineCodeBackgroundIn(wrong));
  // The fraction 2.5 is refused and not cut down to 2.
  EXPECT_FALSE(attr::scrollableBlockSourceIDIn(wrong));
  EXPECT_FALSE(attr::thematicBreakMarkIn(wrong));
  EXPECT_FALSE(attr::scrollableBlockNaturalWidthIn(wrong));
  EXPECT_TRUE(attr::hasScrollableBlockNaturalWidth(wrong));  // its presence counts
  EXPECT_FALSE(attr::hasScrollableBlockNaturalWidth(AttributeDict()));
  // Level 0 means no quote, although its type is right.
  EXPECT_FALSE(attr::blockquoteLevelIn({{attr::blockquoteLevel(), 0}}));

  // Only the reference is compared below, so the pixels can stay unset.
  const auto picture = platform::Picture::fromImage(QImage(2, 2, QImage::Format_ARGB32));
  const AttributeDict right{{attr::blockquoteLevel(), 2},
                            {attr::thematicBreak(), true},
                            {attr::calloutKind(), QStringLiteral("warning")},
                            {attr::latexRenderedImage(), QVariant::fromValue(picture)},
                            {attr::latexImageBounds(), QRectF(0, 3, 10, 20)},
                            {attr::latexBlockOffsetY(), 4},
                            {attr::thematicBreakMarkScale(), 1.5},
                            {attr::inlineCodeBackground(), QVariant::fromValue(Color::gray())},
                            {attr::scrollableBlockSourceID(), 7},
                            {attr::blankLineCaretHeight(), 21.0}};
  EXPECT_EQ(attr::blockquoteLevelIn(right), 2);
  EXPECT_TRUE(attr::thematicBreakIn(right));
  // The stored word is turned into the matching enum value.
  EXPECT_EQ(attr::calloutKindIn(right), MarkdownCallout::warning);
  EXPECT_EQ(attr::latexRenderedImageIn(right), picture);
  EXPECT_EQ(attr::latexImageBoundsIn(right), QRectF(0, 3, 10, 20));
  // The offset was stored as the integer 4 and reads as 4.0: a whole number is accepted where a
  // fraction is allowed, but not the other way round, as the source identifier 2.5 shows.
  EXPECT_EQ(attr::latexBlockOffsetYIn(right), 4.0);
  EXPECT_EQ(attr::thematicBreakMarkScaleIn(right), 1.5);
  EXPECT_EQ(attr::inlineCodeBackgroundIn(right), Color::gray());
  EXPECT_EQ(attr::scrollableBlockSourceIDIn(right), 7);
  EXPECT_EQ(attr::blankLineCaretHeightIn(right), 21.0);
}

}  // namespace
}  // namespace nv
