// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QImage>

#include "Platform/text/AttributeDict.h"
#include "Platform/text/ParagraphStyle.h"
#include "Platform/text/TextAttachment.h"

using namespace nv::platform;

namespace {

// Pins down when attribute dictionaries are equal and how merged, with and without treat their
// keys. A ParagraphStyle compares by content, while objects held through a shared pointer compare
// by pointer, so two HitMaps with the same cells still differ. The attachment test carries the
// same identity rule over to whole attributed strings.
struct HitMap {
  int cells = 0;
};

}  // namespace

TEST(AttributeDict, ParagraphStylesCompareByValue) {
  ParagraphStyle a;
  a.headIndent = 12;
  a.tabStops = {{TextAlignment::left, 27.5}, {TextAlignment::left, 55}};
  ParagraphStyle b = a;
  // The dictionary holds its own copy of the style, so the later edits to b can't reach it.
  const AttributeDict da{{AttrKey::paragraphStyle, QVariant::fromValue(a)}};
  EXPECT_EQ(da, (AttributeDict{{AttrKey::paragraphStyle, QVariant::fromValue(b)}}));
  b.tabStops.back().location = 55.5;
  EXPECT_NE(da, (AttributeDict{{AttrKey::paragraphStyle, QVariant::fromValue(b)}}));
  // Starts again from a, so that the line break mode is the only difference left to detect.
  b = a;
  b.lineBreakMode = LineBreakMode::charWrap;
  EXPECT_NE(da, (AttributeDict{{AttrKey::paragraphStyle, QVariant::fromValue(b)}}));
  EXPECT_EQ(ParagraphStyle().tabStops.size(), 12u);
  EXPECT_EQ(da.get<ParagraphStyle>(AttrKey::paragraphStyle), a);
}

TEST(AttributeDict, SharedObjectsCompareByIdentity) {
  const AttrKey key = AttrKey::named(u"TestHitMap");
  auto one = std::make_shared<const HitMap>(HitMap{3});
  auto twin = std::make_shared<const HitMap>(HitMap{3});
  const AttributeDict d{{key, QVariant::fromValue(one)}};
  EXPECT_EQ(d, (AttributeDict{{key, QVariant::fromValue(one)}}));
  EXPECT_NE(d, (AttributeDict{{key, QVariant::fromValue(twin)}}));
  EXPECT_EQ(d.get<std::shared_ptr<const HitMap>>(key), one);

  const auto picture = Picture::fromImage(QImage(4, 4, QImage::Format_ARGB32_Premultiplied));
  auto attachment = std::make_shared<const TextAttachment>(TextAttachment{picture, QRectF(0, -3, 4, 4)});
  const AttributedString s = TextAttachment::attributedString(attachment, {{AttrKey::kern, 2.0}});
  // An attachment occupies one character of text, U+FFFC, which carries the attachment and the
  // extra attributes.
  EXPECT_EQ(s.string(), QString(QChar(0xFFFC)));
  EXPECT_EQ(s.attributeValue<TextAttachmentRef>(AttrKey::attachment, 0), attachment);
  EXPECT_EQ(s.attributeValue<double>(AttrKey::kern, 0), 2.0);
  // The copy has equal content but a new address, which is enough to make the strings differ.
  EXPECT_NE(
      s, TextAttachment::attributedString(std::make_shared<const TextAttachment>(*attachment), {{AttrKey::kern, 2.0}}));
}

TEST(AttributeDict, WithWithoutMergedKeepKeyOrderAndLaterValues) {
  const AttrKey x = AttrKey::named(u"TestX");
  const AttributeDict base{{AttrKey::kern, 1.0}, {x, 1}};
  const AttributeDict over{{x, 2}, {AttrKey::link, QStringLiteral("u")}};
  const AttributeDict merged = base.merged(over);
  // Key x is in both, and the argument's 2 replaces the base's 1. The order in which keys are
  // listed doesn't affect equality.
  EXPECT_EQ(merged, (AttributeDict{{AttrKey::kern, 1.0}, {AttrKey::link, QStringLiteral("u")}, {x, 2}}));
  // The second removal finds no link and changes nothing.
  EXPECT_EQ(merged.without(AttrKey::link).without(AttrKey::link), (AttributeDict{{AttrKey::kern, 1.0}, {x, 2}}));
  EXPECT_EQ(base.with(x, 1), base);
  EXPECT_EQ(AttributeDict().with(x, 1).without(x), AttributeDict());
  EXPECT_EQ(AttrKey::named(u"TestX"), x);
  EXPECT_EQ(x.name(), QStringLiteral("TestX"));
}
