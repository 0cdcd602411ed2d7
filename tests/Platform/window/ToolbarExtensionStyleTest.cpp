// SPDX-License-Identifier: GPL-3.0-or-later
// The application style's toolbar chevron: drawn, not read from image files,
// so that the first window's toolbar loads no image-format plugin.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QStyleFactory>

#include "Platform/window/ToolbarExtensionStyle.h"

namespace nv::platform {
namespace {

bool imageFormatPluginsLoaded() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

TEST(ToolbarExtensionStyle, ItsChevronsAreDrawnWithoutLoadingAnImagePlugin) {
  if (imageFormatPluginsLoaded()) GTEST_SKIP() << "an earlier test in this process loaded the image plugins";
  const ToolbarExtensionStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
  for (QStyle::StandardPixmap chevron :
       {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
    const QImage image = style.standardIcon(chevron).pixmap(16, 16).toImage();
    ASSERT_FALSE(image.isNull());
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) drawn += image.pixelColor(x, y).alpha() > 0 ? 1 : 0;
    EXPECT_GT(drawn, 10);
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
  }
  EXPECT_FALSE(imageFormatPluginsLoaded());
}

}  // namespace
}  // namespace nv::platform
