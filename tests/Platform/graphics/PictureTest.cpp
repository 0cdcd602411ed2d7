// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QImage>

#include "Platform/graphics/Picture.h"

namespace nv::platform {
namespace {

// Checks that an SVG picture is drawn to fill the requested size at each scale, and that an object
// attached to a picture is read back by its type. The blue square fills its whole view box, so
// even a corner pixel tells whether the drawing was stretched correctly.
const QByteArray square =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">"
    "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#0000ff\"/></svg>";

TEST(SvgPicture, DrawsItsVectorsAtEveryScale) {
  const auto picture = Picture::fromSvg(square, QSizeF(8, 8));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->size(), QSizeF(8, 8));
  for (const qreal scale : {1.0, 3.0}) {
    const QImage image = picture->toImage(scale);
    EXPECT_EQ(image.size(), QSize(int(8 * scale), int(8 * scale)));
    // At scale 3 the 8 by 8 picture makes a 24 by 24 image, and pixel (23, 23) must still be blue.
    EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1), QColor(0, 0, 255));
  }
  EXPECT_FALSE(Picture::fromSvg("not an svg", QSizeF(8, 8)));
  EXPECT_FALSE(Picture::fromSvg(square, QSizeF(0, 8)));
}

TEST(PictureAttachment, ReadsBackOnlyItsOwnType) {
  const auto object = std::make_shared<const QString>(QStringLiteral("geometry"));
  const auto picture = Picture::fromSvg(square, QSizeF(4, 4), Picture::attach(object));
  ASSERT_TRUE(picture);
  // Shared pointers compare by address, so this is the attached object itself and not an equal
  // copy.
  EXPECT_EQ(picture->attached<QString>(), object);
  EXPECT_EQ(picture->attached<int>(), nullptr);
  EXPECT_EQ(Picture::fromImage(QImage(1, 1, QImage::Format_ARGB32))->attached<QString>(), nullptr);
  const auto drawing = Picture::fromDrawing(QSizeF(1, 1), nullptr, Picture::attach(std::make_shared<const int>(5)));
  EXPECT_EQ(*drawing->attached<int>(), 5);
}

}  // namespace
}  // namespace nv::platform
