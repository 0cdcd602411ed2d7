// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "tests/support/LayoutTestSupport.h"

using namespace nv::platform;
using namespace nv::platform::test;

namespace {

// Paints every laid-out fragment on white, at its frame's origin.
QImage paint(LayoutManager& manager, const QList<QRectF>& exclude = {}) {
  // The width is that of the containers in these tests; anything drawn below y = 80 is lost.
  QImage image(300, 80, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(1);
  image.fill(Qt::white);
  QPainter painter(&image);
  // Enumerating without options lays nothing out, so the whole text must be laid out before it is
  // painted.
  manager.ensureLayout(manager.documentRange());
  manager.enumerateFragments(0, {}, [&](LayoutFragment& f) {
    f.drawGlyphs(painter, f.layoutFragmentFrame().topLeft(), exclude);
    return true;
  });
  return image;
}

// Matches loosely, because anti-aliasing and blending shift the channels. For pure red, (200, 100,
// 100) counts and (200, 150, 150) does not; for other colours each channel must be less than 8
// away, so (5, 0, 250) still counts as blue.
bool isColor(QRgb pixel, QColor color) {
  if (color == QColor(255, 0, 0))  // reddish, for anti-aliased marks
    return qRed(pixel) > 180 && qGreen(pixel) < 140 && qBlue(pixel) < 140;
  return std::abs(qRed(pixel) - color.red()) < 8 && std::abs(qGreen(pixel) - color.green()) < 8 &&
         std::abs(qBlue(pixel) - color.blue()) < 8;
}

// Counts pixels of `color` in a rectangle.
int count(const QImage& image, QRect rect, QColor color) {
  // QRect's right() and bottom() are the last pixel inside it, hence the inclusive loops. The
  // rectangle must lie within the image, since QImage::pixel has no valid result outside it.
  int n = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) n += isColor(image.pixel(x, y), color);
  return n;
}

const QColor blue(0, 0, 255);
const QColor red(255, 0, 0);
const QColor green(0, 160, 0);

}  // namespace

TEST(FragmentDrawing, BackgroundRunsOutsideExcludedRectangles) {
  AttributedString text(QStringLiteral("WWWWWWWW"), body());
  text.addAttribute(AttrKey::backgroundColor, QVariant::fromValue(Color::fromQColor(blue)), Range(0, 8));
  Stack s(text, 300);
  s.manager.textContainer().setLineFragmentPadding(0);  // the run starts at the left edge
  const QImage plain = paint(s.manager);
  // The background should end with the text's advance and not run on to the container's edge: two
  // pixels before this width are blue, three after it are not.
  const qreal width = QFontMetricsF(sans()).horizontalAdvance(QStringLiteral("WWWWWWWW"));
  EXPECT_TRUE(isColor(plain.pixel(2, 2), blue));
  EXPECT_TRUE(isColor(plain.pixel(int(width) - 2, 2), blue));
  EXPECT_FALSE(isColor(plain.pixel(int(width) + 3, 2), blue));
  // The excluded rectangle covers the first probe at (2, 2) but ends well before the last letter,
  // so one run shows both outcomes.
  const QImage excluded = paint(s.manager, {QRectF(0, 0, 20, 40)});
  EXPECT_TRUE(isColor(excluded.pixel(2, 2), Qt::white));
  EXPECT_TRUE(isColor(excluded.pixel(int(width) - 2, 2), blue));
}

TEST(FragmentDrawing, RenderingAttributesDrawWithoutRelayout) {
  Stack s(AttributedString(QStringLiteral("mmmm mmmm"), body()), 300);
  s.manager.ensureLayout(s.manager.documentRange());
  // Kept as a pointer to compare later: a relayout would put another fragment in its place.
  const LayoutFragment* before = s.manager.fragmentForLocation(0);
  const QFontMetricsF fm(sans());
  const QRect firstWord(0, 0, 40, 30);
  // "mmmm " is five characters, so the second word is Range(5, 4) and its pixels begin after the
  // advance of those five.
  const int secondStart = int(fm.horizontalAdvance(QStringLiteral("mmmm "))) + 1;
  const QRect underSecond(secondStart, 15, int(fm.horizontalAdvance(QStringLiteral("mmmm"))) - 2, 20);
  s.manager.addRenderingAttribute(AttrKey::backgroundColor, QVariant::fromValue(Color::fromQColor(green)), Range(0, 4));
  s.manager.addRenderingAttribute(AttrKey::spellingState, 1, Range(5, 4));
  const QImage marked = paint(s.manager);
  EXPECT_EQ(s.manager.fragmentForLocation(0), before);  // still the same layout
  EXPECT_GT(count(marked, firstWord, green), 100);
  EXPECT_GT(count(marked, underSecond, red), 5);  // the spelling underline
  // The ranges removed here are wider than those added; removal over the whole document clears
  // marks wherever they are.
  s.manager.removeRenderingAttribute(AttrKey::backgroundColor, s.manager.documentRange());
  s.manager.removeRenderingAttribute(AttrKey::spellingState, s.manager.documentRange());
  const QImage clean = paint(s.manager);
  EXPECT_EQ(count(clean, firstWord, green), 0);
  EXPECT_EQ(count(clean, underSecond, red), 0);
}

TEST(FragmentDrawing, StrikethroughInItsOwnColourAndHiddenTextInvisible) {
  AttributedString text(QStringLiteral("----**"), body());
  text.addAttribute(AttrKey::strikethroughStyle, 1, Range(0, 4));
  text.addAttribute(AttrKey::strikethroughColor, QVariant::fromValue(Color::fromQColor(red)), Range(0, 4));
  // The text is blue so that the red pixels counted below can only come from the strikethrough
  // line.
  text.addAttribute(AttrKey::foregroundColor, QVariant::fromValue(Color::fromQColor(blue)), Range(0, 4));
  text.addAttribute(AttrKey::zeroAdvance, true, Range(4, 2));
  Stack s(text, 300);
  const QImage image = paint(s.manager);
  const int width = int(QFontMetricsF(sans()).horizontalAdvance(QStringLiteral("----")));
  EXPECT_GT(count(image, QRect(0, 0, width, 30), red), 10);
  // The hidden asterisks draw nothing at all.
  EXPECT_EQ(count(image, QRect(width + 1, 0, 60, 30), Qt::black), 0);
}

TEST(FragmentDrawing, GlyphsSitOnTheComputedBaseline) {
  ParagraphStyle tall;
  // The first line fills y 0 to 60, so the second paragraph starts at y = 60.
  tall.minimumLineHeight = 60;
  ParagraphStyle collapsed;
  collapsed.maximumLineHeight = 1;
  collapsed.firstLineHeadIndent = 100;  // its ink apart from the first paragraph's
  AttributedString text(QStringLiteral("HHH\n"), withStyle(body(), tall));
  text.append(AttributedString(QStringLiteral("HHH"), withStyle(body(), collapsed)));
  Stack s(text, 300);
  const QImage image = paint(s.manager);
  const LayoutFragment* first = s.manager.fragmentForLocation(0);
  const LineFragment& line = first->textLineFragments()[0];
  // The glyph origin counts from the line's box, and the first fragment is painted at y = 0, so
  // this sum is a row of the image.
  const int baseline = int(line.typographicBounds().y() + line.glyphOrigin().y());
  // The spare height of a tall line goes above the glyphs: only the descent is left between the
  // baseline and the bottom at 60.
  EXPECT_NEAR(baseline, 60 - QFontMetricsF(sans()).descent(), 1);
  // "H" has no descender: ink ends on the baseline, and the collapsed line's
  // glyphs overflow upwards from its 1 pt box onto the line above.
  int lowestInk = -1;
  // Keeps the last row that has ink. The strip covers x 0 to 39 only, because the second
  // paragraph's glyphs, indented by 100, reach into the same rows.
  for (int y = 0; y < 60; ++y)
    if (count(image, QRect(0, y, 40, 1), Qt::black) > 0) lowestInk = y;
  EXPECT_NEAR(lowestInk, baseline, 1.5);
  const LayoutFragment* second = s.manager.fragmentForLocation(4);
  EXPECT_DOUBLE_EQ(second->layoutFragmentFrame().height(), 1);
  // The top is negative because the glyphs rise above their frame; a repaint that went by the 1 pt
  // frame alone would miss this ink.
  EXPECT_LT(second->renderingSurfaceBounds().top(), -10);
  // Rows 40 to 59 belong to the first line, so ink here at x = 100 and beyond shows that the
  // collapsed line's glyphs are not clipped to their box.
  EXPECT_GT(count(image, QRect(100, 40, 40, 20), Qt::black), 0);
}
