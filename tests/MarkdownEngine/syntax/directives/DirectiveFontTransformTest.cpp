// SPDX-License-Identifier: GPL-3.0-or-later
// Applying a directive's font transform.
#include <gtest/gtest.h>

#include "MarkdownEngine/syntax/directives/DirectiveFontTransform.h"

namespace nv {
namespace {

using Transform = DirectiveFontTransform;

// A fixed family and a size in points, so each test can state exact results: a scale of 1.5 must
// give 18.
QFont base() {
  QFont font("DejaVu Sans");
  font.setPointSizeF(12);
  return font;
}

TEST(DirectiveFontTransform, InheritKeepsTheFont) { EXPECT_EQ(Transform::inherit().apply(base()), base()); }

TEST(DirectiveFontTransform, UnknownFamilyKeepsFamilyAndScalesAndAddsBold) {
  // An unknown family skips only the family switch. The size and the trait still apply to the
  // original font, giving 12 * 1.5 = 18 in bold.
  const Transform transform(Transform::Size::scale(1.5), Transform::Trait::bold, "No Such Font Family", {});
  const QFont font = transform.apply(base());
  EXPECT_EQ(font.family(), "DejaVu Sans");
  EXPECT_DOUBLE_EQ(font.pointSizeF(), 18);
  EXPECT_TRUE(font.bold());
}

TEST(DirectiveFontTransform, FamilySwitchKeepsTheSizeThenAbsoluteSize) {
  QFont italicBase = base();
  italicBase.setItalic(true);
  // The family is matched regardless of case and reported in its installed spelling, so this test
  // needs DejaVu Sans Mono on the machine.
  const QFont switched = Transform(std::nullopt, std::nullopt, "dejavu sans mono", {}).apply(italicBase);
  EXPECT_EQ(switched.family(), "DejaVu Sans Mono");
  EXPECT_DOUBLE_EQ(switched.pointSizeF(), 12);
  EXPECT_FALSE(switched.italic());  // a fresh font of the named family

  const QFont sized =
      Transform(Transform::Size::absolute(20), Transform::Traits(Transform::Trait::italic), "DejaVu Sans Mono", {})
          .apply(base());
  EXPECT_EQ(sized.family(), "DejaVu Sans Mono");
  EXPECT_DOUBLE_EQ(sized.pointSizeF(), 20);
  EXPECT_TRUE(sized.italic());
}

TEST(DirectiveFontTransform, CustomRunsLastAndBadSizesAreIgnored) {
  // The function receives the font after the size has been applied: 30 + 1 gives 31, not 12 + 1.
  const Transform custom(Transform::Size::absolute(30), std::nullopt, std::nullopt, [](const QFont& font) {
    QFont f = font;
    f.setPointSizeF(font.pointSizeF() + 1);
    return f;
  });
  EXPECT_DOUBLE_EQ(custom.apply(base()).pointSizeF(), 31);
  // A scale that is zero, negative or infinite leaves the size at 12.
  for (double bad : {0.0, -2.0, std::numeric_limits<double>::infinity()}) {
    EXPECT_DOUBLE_EQ(Transform(Transform::Size::scale(bad), std::nullopt, std::nullopt, {}).apply(base()).pointSizeF(),
                     12);
  }
}

TEST(DirectiveFontTransform, PixelSizedFontsStayInPixels) {
  // Qt reports a point size of -1 for a font set in pixels, so scaling has to work on the pixel
  // size: 10 * 2 = 20.
  QFont font("DejaVu Sans");
  font.setPixelSize(10);
  const QFont scaled = Transform(Transform::Size::scale(2), std::nullopt, std::nullopt, {}).apply(font);
  EXPECT_EQ(scaled.pixelSize(), 20);
}

}  // namespace
}  // namespace nv
