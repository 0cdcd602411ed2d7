// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures drawn in place of their source, the fragment's drawing extent,
// focus dimming and the selection kept clear of backgrounds.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/view/MarkdownLayoutManagerDelegate.h"
#include "MarkdownEngine/view/MarkdownTextLayoutFragment.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "tests/support/FragmentPainting.h"
#include "tests/support/LayoutTestSupport.h"

namespace nv {
namespace {

using platform::AttributedString;
using platform::Range;

// A layout stack 400 points wide whose manager asks the Markdown delegate for its fragments. The
// tests can then reach the picture and extent methods of the fragment at a location.
struct PicturesLayout : platform::test::Stack {
  MarkdownLayoutManagerDelegate delegate;
  explicit PicturesLayout(const AttributedString& text) : Stack(text, 400) { manager.setDelegate(&delegate); }
  MarkdownTextLayoutFragment& fragment(qsizetype location) {
    // The cast is to a reference, so a fragment of any other type throws and fails the test at
    // once.
    return dynamic_cast<MarkdownTextLayoutFragment&>(laidOut(location));
  }
};

// One opaque colour over the whole picture lets spanOf find it again in the painted image by an
// exact match.
platform::PictureRef solidPicture(QSize size, QColor color) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(color);
  return platform::Picture::fromImage(image);
}

// `text` with a picture on the character at `at`.
AttributedString withPicture(const QString& text, qsizetype at, const platform::PictureRef& picture,
                             std::optional<QRectF> bounds, bool block, std::optional<double> offset = {}) {
  // The picture and its settings are attributes on one character, which stays in the text. Bounds,
  // the block mark and the offset are added only when given, so a test can also cover their
  // absence.
  AttributedString string(text, platform::test::body());
  string.addAttribute(attr::latexRenderedImage(), QVariant::fromValue(picture), Range(at, 1));
  if (bounds) string.addAttribute(attr::latexImageBounds(), *bounds, Range(at, 1));
  if (block) string.addAttribute(attr::latexIsBlock(), true, Range(at, 1));
  if (offset) string.addAttribute(attr::latexBlockOffsetY(), *offset, Range(at, 1));
  return string;
}

// The rows and columns of `image` that hold `color`.
QRect spanOf(const QImage& image, QColor color) {
  // Starts out empty, and uniting an empty rectangle with a pixel gives just that pixel. The
  // result is the smallest rectangle around all matches, or stays empty when the colour is
  // nowhere.
  QRect span;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) == color) span |= QRect(x, y, 1, 1);
  return span;
}

TEST(RenderedPictures, InlinePictureSitsOnTheBaselineShiftedByItsBounds) {
  PicturesLayout layout(
      withPicture(QStringLiteral("ab x cd\n"), 3, solidPicture({30, 20}, Qt::red), QRectF(0, 4, 30, 20), false));
  MarkdownTextLayoutFragment& fragment = layout.fragment(0);
  const auto point = fragment.characterPoint(3, QPointF(0, 0));
  ASSERT_TRUE(point);
  const auto rect = fragment.pictureRect(Range(3, 1), QRectF(0, 4, 30, 20), false, std::nullopt, QPointF(0, 0));
  ASSERT_TRUE(rect);
  // The bounds have y 4 and height 20: the bottom lies 4 below the baseline and the top 20 above
  // that, 16 over the baseline.
  EXPECT_DOUBLE_EQ(rect->top(), point->point.y() - 16);
  EXPECT_DOUBLE_EQ(rect->bottom(), point->point.y() + 4);
  EXPECT_TRUE(fragment.blockImageRects().empty()) << "inline pictures do not widen the surface";

  const QImage painted = test::paintFragments(layout.manager, layout.storage.length(), 40);
  const QRect red = spanOf(painted, Qt::red);
  // The rectangle was asked for with the fragment at the origin, so the fragment's own position is
  // added before comparing it with the painted page.
  const QRectF expected = rect->translated(fragment.layoutFragmentFrame().topLeft());
  // The rectangle may fall between whole pixels, so each edge is allowed one pixel of difference.
  EXPECT_NEAR(red.left(), expected.left(), 1);
  EXPECT_NEAR(red.top(), expected.top(), 1);
  EXPECT_NEAR(red.width(), 30, 1);
  EXPECT_NEAR(red.height(), 20, 1);
}

TEST(RenderedPictures, BlockPicturesAreCentredOrOffsetAndWidenTheSurface) {
  // Taller than its line, no offset: centred on the line, overhanging both ways.
  // Three lines above it leave room for the overhang.
  PicturesLayout centred(
      withPicture(QStringLiteral("one\ntwo\nthree\nx\n"), 14, solidPicture({50, 80}, Qt::blue), std::nullopt, true));
  // The three lines before take 4, 4 and 6 units, which puts the picture's character at 14.
  MarkdownTextLayoutFragment& fragment = centred.fragment(14);
  const QRectF line = *fragment.lineRect(0, QPointF(0, 0));
  ASSERT_EQ(fragment.blockImageRects().size(), 1u);
  const QRectF block = fragment.blockImageRects().front();
  EXPECT_EQ(block.size(), QSizeF(50, 80)) << "without bounds the picture's own size";
  // Equal overhang above and below the line is what centring means here, whatever the font's line
  // height is.
  EXPECT_DOUBLE_EQ(line.top() - block.top(), block.bottom() - line.bottom());
  // The surface has to take in the overhang, or drawing limited to it would cut the picture off.
  EXPECT_TRUE(fragment.renderingSurfaceBounds().contains(block));
  const QImage painted = test::paintFragments(centred.manager, centred.storage.length(), 100);
  // Exactly 80 rows must be blue, so a picture cut at its line or at the surface would fail.
  EXPECT_EQ(spanOf(painted, Qt::blue).height(), 80);

  // The picture is 10 points tall with an offset of 6. The offset replaces centring and is
  // measured from the top of the line down to the top of the picture.
  PicturesLayout offset(
      withPicture(QStringLiteral("x\n"), 0, solidPicture({50, 10}, Qt::blue), QRectF(0, 0, 50, 10), true, 6.0));
  MarkdownTextLayoutFragment& shifted = offset.fragment(0);
  EXPECT_DOUBLE_EQ(shifted.blockImageRects().front().top(), shifted.lineRect(0, QPointF(0, 0))->top() + 6);

  // A table shown by a scrolling overlay: neither drawn nor counted.
  AttributedString table = withPicture(QStringLiteral("x\n"), 0, solidPicture({50, 80}, Qt::blue), std::nullopt, true);
  // The natural width on the picture's character is what marks the table as shown by the overlay;
  // everything else is as in the centred case.
  table.addAttribute(attr::scrollableBlockNaturalWidth(), 900.0, Range(0, 1));
  PicturesLayout overlay(table);
  EXPECT_TRUE(overlay.fragment(0).blockImageRects().empty());
  EXPECT_TRUE(spanOf(test::paintFragments(overlay.manager, overlay.storage.length(), 100), Qt::blue).isEmpty());
}

TEST(RenderedPictures, RenderedImageRectCentresOnTheCharactersLine) {
  PicturesLayout layout(AttributedString(QStringLiteral("one\ntwo\n"), platform::test::body()));
  MarkdownTextLayoutFragment& second = layout.fragment(4);
  const QRectF frame = second.layoutFragmentFrame();
  // The index 5 counts from the start of the document, while lineRect below takes 1, the same
  // character counted from the fragment's start at 4. Passing the frame's corner to lineRect
  // brings both rectangles into the same coordinates.
  const auto rect = second.renderedImageRect(5, QSizeF(12, 40));
  ASSERT_TRUE(rect);
  const QRectF line = *second.lineRect(1, frame.topLeft());
  EXPECT_DOUBLE_EQ(rect->center().y(), line.center().y());
  EXPECT_EQ(rect->size(), QSizeF(12, 40));
  EXPECT_FALSE(second.renderedImageRect(0, QSizeF(12, 40))) << "an index before the fragment";
}

TEST(FragmentExtent, FullWidthLinesReachFromTheContainersLeftEdge) {
  platform::ParagraphStyle indented;
  // Both indents are set, so the fragment begins 40 points in and its surface has to reach back to
  // the container's edge.
  indented.headIndent = indented.firstLineHeadIndent = 40;
  AttributedString string(QStringLiteral("- [ ] task\nplain\n"),
                          platform::test::withStyle(platform::test::body(), indented));
  // The value is false, an unticked box: the line reaches full width for having the attribute, not
  // for being ticked.
  string.addAttribute(attr::taskCheckbox(), false, Range(2, 3));
  PicturesLayout layout(string);
  const QRectF task = layout.fragment(0).renderingSurfaceBounds();
  // The surface is in the fragment's own coordinates, so the container's left edge is at minus the
  // fragment's x.
  EXPECT_DOUBLE_EQ(task.left(), -layout.fragment(0).layoutFragmentFrame().x());
  EXPECT_DOUBLE_EQ(task.width(), 400);
  // The first line takes 11 units, so 11 is the plain line. It is indented too but has no
  // checkbox, and keeps the surface of the base class.
  EXPECT_EQ(layout.fragment(11).renderingSurfaceBounds(),
            layout.fragment(11).platform::LayoutFragment::renderingSurfaceBounds());
}

// The pieces must lie inside the surface, avoid every hole and not overlap each other. With those
// three true, an area equal to the surface minus the holes means that nothing is left out. The
// overlapping holes cover rows 0 to 15 together, so they take 1500 and not 2000.
TEST(FragmentExtent, SurfaceMinusSelectionLeavesNonOverlappingPieces) {
  const QRectF surface(0, 0, 100, 50);
  struct Case {
    QList<QRectF> holes;
    qreal area;
  };
  const Case cases[] = {
      {{}, 5000},
      {{QRectF(20, 10, 30, 10)}, 5000 - 300},
      {{QRectF(-10, -10, 400, 400)}, 0},
      {{QRectF(200, 0, 10, 10), QRectF(0, 0, 0, 50)}, 5000},          // outside, empty
      {{QRectF(0, 0, 100, 10), QRectF(0, 5, 100, 10)}, 5000 - 1500},  // overlapping holes
  };
  for (const Case& c : cases) {
    const QList<QRectF> pieces = MarkdownTextLayoutFragment::surfacePieces(surface, c.holes);
    qreal area = 0;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
      area += pieces[i].width() * pieces[i].height();
      EXPECT_TRUE(surface.contains(pieces[i]));
      // Rectangles that only share an edge do not intersect in Qt, so pieces may touch a hole or
      // one another.
      for (const QRectF& hole : c.holes) EXPECT_FALSE(pieces[i].intersects(hole));
      for (qsizetype j = i + 1; j < pieces.size(); ++j) EXPECT_FALSE(pieces[i].intersects(pieces[j]));
    }
    EXPECT_DOUBLE_EQ(area, c.area);
  }
}

struct FocusView {
  NativeTextView view;
  MarkdownLayoutManagerDelegate delegate;
  // The delegate is set before the text, so that the fragments laid out for it are Markdown ones.
  // Focus mode is the only setting changed from the defaults.
  explicit FocusView(const QString& text) {
    view.layoutManager().setDelegate(&delegate);
    view.setString(text);
    auto configuration = MarkdownEditorConfiguration::defaults();
    configuration.focusMode = true;
    view.setConfiguration(configuration);
  }
  bool dimmed(qsizetype location) {
    // The paragraph is laid out first, so that there is a fragment to look up for the location.
    view.layoutManager().ensureLayout(Range(location, 0));
    return dynamic_cast<MarkdownTextLayoutFragment&>(*view.layoutManager().fragmentForLocation(location))
        .isDimmedByFocusMode();
  }
};

TEST(FragmentExtent, FocusModeDimsEveryParagraphButTheSelections) {
  FocusView focus(QStringLiteral("one\ntwo\nthree\n"));  // paragraphs at 0, 4 and 8
  struct Case {
    Range selection;
    bool one, two, three;
  };
  // A caret at 4 sits on the border and belongs to "two", which starts there, not to "one". The
  // text is 14 units long, so a caret at 14 is past the last break; no paragraph starts there, and
  // "three" stays clear.
  const Case cases[] = {
      {Range(5, 0), true, false, true},  {Range(2, 4), false, false, true},  // across two paragraphs
      {Range(4, 0), true, false, true},  {Range(14, 0), true, true, false},  // the end after a final break
      {Range(13, 0), true, true, false},
  };
  // One view goes through all the cases, so each selection must also undo the dimming left by the
  // one before.
  for (const Case& c : cases) {
    focus.view.setSelectedRange(c.selection);
    EXPECT_EQ(focus.dimmed(0), c.one) << c.selection.location;
    EXPECT_EQ(focus.dimmed(4), c.two) << c.selection.location;
    EXPECT_EQ(focus.dimmed(8), c.three) << c.selection.location;
  }

  auto plain = MarkdownEditorConfiguration::defaults();
  // Turning focus mode off has to clear the dimming, here of a paragraph that the last case had
  // left dimmed.
  focus.view.setConfiguration(plain);
  EXPECT_FALSE(focus.dimmed(0));
}

}  // namespace
}  // namespace nv
