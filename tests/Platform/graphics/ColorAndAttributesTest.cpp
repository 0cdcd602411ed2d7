// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFont>

#include "Platform/graphics/Color.h"
#include "Platform/text/AttributeDict.h"

using namespace nv::platform;

// Checks that a system colour stays symbolic until it is resolved for a light or dark appearance,
// and that an attribute dictionary reads its values by type and compares by content. The colour
// test goes from resolving to alpha, equality and hex parsing; the dictionary test builds one set
// of attributes and compares changed copies with it.
TEST(Color, SystemColoursResolvePerAppearance) {
  const Color label = Color::system(SystemColor::labelColor);
  EXPECT_NE(label.resolved(Appearance::light), label.resolved(Appearance::dark));
  EXPECT_EQ(label.resolved(Appearance::light).red(), 0);
  EXPECT_EQ(label.resolved(Appearance::dark).red(), 255);

  const Color faded = Color::system(SystemColor::systemOrange).withAlphaComponent(0.4);
  EXPECT_EQ(faded.alphaComponent(), 0.4);
  // The resolved QColor stores alpha in its own precision, so this read needs a tolerance where
  // the Color's own does not.
  EXPECT_NEAR(faded.resolved(Appearance::dark).alphaF(), 0.4, 1e-6);
  EXPECT_EQ(faded, Color::system(SystemColor::systemOrange).withAlphaComponent(0.4));
  EXPECT_NE(faded, Color::system(SystemColor::systemOrange));
  EXPECT_NE(Color::system(SystemColor::systemBlue), Color::fromQColor(QColor(0, 122, 255)));

  EXPECT_EQ(Color::fromHex(u"#0969da")->hexString(), "#0969da");
  // Hex text needs its leading "#" and hex digits only; otherwise there is no colour to
  // dereference.
  EXPECT_FALSE(Color::fromHex(u"0969da"));
  EXPECT_FALSE(Color::fromHex(u"#0969dz"));
  EXPECT_EQ(Color::clear().alphaComponent(), 0);
}

TEST(AttributeDict, TypedValuesAndEquality) {
  const AttrKey custom = AttrKey::named(u"BlockquoteLevel");
  EXPECT_EQ(custom, AttrKey::named(u"BlockquoteLevel"));
  EXPECT_EQ(custom.name(), "BlockquoteLevel");
  EXPECT_EQ(AttrKey::font.name(), "Font");

  const AttributeDict dict{{custom, 2}, {AttrKey::foregroundColor, QVariant::fromValue(Color::black())}};
  EXPECT_EQ(dict.get<int>(custom), 2);
  EXPECT_EQ(dict.get<QString>(custom), std::nullopt);  // a value of another type reads as absent
  EXPECT_EQ(dict.get<Color>(AttrKey::foregroundColor), Color::black());

  // The same entries in the opposite order: order plays no part in equality.
  const AttributeDict same{{AttrKey::foregroundColor, QVariant::fromValue(Color::black())}, {custom, 2}};
  EXPECT_EQ(dict, same);
  EXPECT_NE(dict, same.with(custom, 3));
  // The type counts as well as the value: the string "2" differs from the integer 2.
  EXPECT_NE(dict, same.with(custom, QStringLiteral("2")));
  EXPECT_EQ(dict.without(custom).size(), 1);
  // On a shared key the argument's value wins, so 5 replaces 2.
  EXPECT_EQ(dict.merged(AttributeDict{{custom, 5}}).get<int>(custom), 5);
  EXPECT_EQ(AttributeDict(), AttributeDict{});
}
