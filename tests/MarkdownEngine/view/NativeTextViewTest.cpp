#include <gtest/gtest.h>

#include "MarkdownEngine/view/NativeTextView.h"

namespace nv {
namespace {

TEST(NativeTextView, ConfigurationBringsItsOverscrollLimits) {
  NativeTextView view;
  const auto defaults = MarkdownEditorConfiguration::defaults();
  EXPECT_EQ(view.overscrollPercent, defaults.overscroll.percent);
  EXPECT_EQ(view.maxOverscrollPoints, defaults.overscroll.maxPoints);
  EXPECT_EQ(view.minOverscrollPoints, defaults.overscroll.minPoints);
  EXPECT_TRUE(view.layoutBridge.expired());

  auto configuration = defaults;
  configuration.overscroll.percent = 0.25;
  configuration.overscroll.maxPoints = 120;
  configuration.overscroll.minPoints = 10;
  configuration.headings.isBold = false;
  view.setConfiguration(configuration);
  EXPECT_EQ(view.overscrollPercent, 0.25);
  EXPECT_EQ(view.maxOverscrollPoints, 120);
  EXPECT_EQ(view.minOverscrollPoints, 10);
  EXPECT_FALSE(view.configuration().headings.isBold);
}

}  // namespace
}  // namespace nv
