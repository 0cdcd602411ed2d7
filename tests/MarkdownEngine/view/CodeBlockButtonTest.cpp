// SPDX-License-Identifier: GPL-3.0-or-later
// The copy chip over a code block: where it sits, what it shows, and one
// call of onCopy per click.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QWidget>

#include "MarkdownEngine/view/CodeBlockButton.h"

namespace nv {
namespace {

CodeBlockSelection block(std::optional<QString> language) {
  return CodeBlockSelection{7, QRectF(100, 50, 300, 120), std::move(language), QStringLiteral("let x = 1")};
}

TEST(CodeBlockButton, SitsAtTheTopTrailingCornerWithItsInsets) {
  QWidget host;
  host.resize(500, 300);
  CodeBlockButton button(block(QStringLiteral("swift")), 8, 12, {}, &host);
  button.place();
  EXPECT_EQ(button.geometry().top(), 58);
  EXPECT_EQ(button.geometry().x() + button.geometry().width(), 388);
  EXPECT_EQ(button.selection().id, 7);
  EXPECT_EQ(button.topInset(), 8);
  EXPECT_EQ(button.trailingInset(), 12);

  host.setLayoutDirection(Qt::RightToLeft);
  EXPECT_EQ(button.chipFrame().left(), 112);
}

TEST(CodeBlockButton, ShowsTheLanguageOnlyWhenThereIsOne) {
  const CodeBlockButton none(block(std::nullopt), 0, 0, {});
  const CodeBlockButton empty(block(QString()), 0, 0, {});
  const CodeBlockButton lower(block(QStringLiteral("swift")), 0, 0, {});
  const CodeBlockButton upper(block(QStringLiteral("SWIFT")), 0, 0, {});
  EXPECT_EQ(none.sizeHint(), empty.sizeHint());
  EXPECT_GT(lower.sizeHint().width(), none.sizeHint().width() + 6);
  EXPECT_EQ(lower.sizeHint(), upper.sizeHint());  // shown in capitals either way
  // Only the symbol: 8 points of padding on either side of it, 4 above and below.
  EXPECT_EQ(none.sizeHint(), QSize(10 + 16, 10 + 8));
}

TEST(CodeBlockButton, PaintsADarkRoundedChip) {
  CodeBlockButton button(block(QStringLiteral("py")), 0, 0, {});
  button.resize(button.sizeHint());
  QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  button.render(&image);
  const QRgb corner = image.pixel(0, 0), edge = image.pixel(image.width() / 2, 1);
  EXPECT_GT(qRed(corner), 240);           // rounded off
  EXPECT_NEAR(qRed(edge), 255 * 0.7, 6);  // black at 0.3 over white
  int light = 0;                          // the white label and symbol
  for (int x = 0; x < image.width(); ++x)
    for (int y = 2; y < image.height() - 2; ++y) light += qRed(image.pixel(x, y)) > 215;
  EXPECT_GT(light, 5);
}

TEST(CodeBlockButton, EachClickCallsOnCopyOnce) {
  int copies = 0;
  CodeBlockButton button(block(QStringLiteral("c")), 0, 0, [&] { ++copies; });
  button.resize(button.sizeHint());
  button.show();
  QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, button.rect().center());
  EXPECT_EQ(copies, 1);
  QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, button.rect().center());
  EXPECT_EQ(copies, 2);
  // Released outside: no click.
  QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, button.rect().center());
  QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(-20, -20));
  EXPECT_EQ(copies, 2);
  QTest::mouseClick(&button, Qt::RightButton, Qt::NoModifier, button.rect().center());
  EXPECT_EQ(copies, 2);
}

}  // namespace
}  // namespace nv
