// SPDX-License-Identifier: GPL-3.0-or-later
// Painting (selection beneath fragment backgrounds, carets) and caret geometry.
#include <QImage>
#include <QPainter>

#include "Platform/layout/LayoutManagerDelegate.h"
#include "tests/support/TextViewFixture.h"

namespace nv::platform {
namespace {

// Renders a text view into an image and reads pixels to check what is painted over what, and asks
// for caret rectangles and rendering attributes where no painting is needed. Selection, first word
// and caret are given opaque blue, red and green, so one pixel tells which of them is on top. The
// fixture's view acts like its base until shift is set. Fragments that keep their background off
// the selection come in through a layout manager delegate, which one test installs and removes
// again.
constexpr QRgb blue = 0xff0000ff;
constexpr QRgb red = 0xffff0000;
constexpr QRgb green = 0xff00ff00;

// Moves the caret 40 points to the right of where the base puts it.
class ShiftedCaretView : public TextView {
 public:
  bool shift = false;
  void updateInsertionPointState() override {
    // The base puts the indicators at the true caret position, so the shift has to follow it.
    // After several updates the caret is still expected 40 points off, not 80.
    TextView::updateInsertionPointState();
    if (!shift) return;
    for (CaretIndicator* indicator : insertionIndicators()) indicator->setFrame(indicator->frame().translated(40, 0));
  }
};

// Keeps its background runs out of the selection.
class ExcludingFragment : public LayoutFragment {
 public:
  ExcludingFragment(TextElement element, LayoutManager* manager, TextView* view)
      : LayoutFragment(std::move(element), manager), view_(view) {}
  // Collects the rectangles of the current selection and hands them to drawGlyphs as the areas its
  // background runs must leave free. The selection is read at each draw, so a change of it needs
  // no new fragment.
  void draw(QPainter& painter, QPointF point) override {
    QList<QRectF> rects;
    layoutManager()->enumerateSegments(view_->selectedRange(), LayoutManager::SegmentType::selection, {},
                                       [&](Range, QRectF frame, qreal) {
                                         // Segment frames are relative to the text container;
                                         // adding its origin gives view coordinates.
                                         rects.append(frame.translated(view_->textContainerOrigin()));
                                         return true;
                                       });
    drawGlyphs(painter, point, rects);
  }

 private:
  // Not owned; the view must outlive the fragments that point to it.
  TextView* view_;
};

struct ExcludingDelegate : LayoutManagerDelegate {
  TextView* view = nullptr;
  std::unique_ptr<LayoutFragment> makeFragment(const TextElement& element, LayoutManager& manager) override {
    return std::make_unique<ExcludingFragment>(element, &manager, view);
  }
};

class TextViewDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view.setTypingAttributes(AttributeDict{{AttrKey::font, testing::testFont()}});
    view.setBackgroundColor(Color::whiteColor());
    view.setSelectedTextAttributes(
        AttributeDict{{AttrKey::backgroundColor, QVariant::fromValue(Color::fromQColor(QColor(blue)))}});
    view.setInsertionPointColor(Color::fromQColor(QColor(green)));
    view.setTextContainerInset(QSizeF(5, 5));
    // 19 characters: "hello" is (0, 5), "world" is (6, 5), and the closing line feed at 18 leaves
    // an empty last line.
    view.setString("hello world\nsecond\n");
    view.textStorage().addAttribute(AttrKey::backgroundColor, QVariant::fromValue(Color::fromQColor(QColor(red))),
                                    Range(0, 5));
    testing::showFocused(view, view, QSize(300, 100));
  }
  QImage render() {
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    // With a ratio of 1 a pixel has the same coordinates as the point in the view, which probe and
    // the column counts rely on.
    image.setDevicePixelRatio(1);
    image.fill(Qt::white);
    view.render(&image);
    return image;
  }
  // The top-left corner area of the segment of `range`, just inside it.
  QPoint probe(Range range) {
    QPoint point;
    view.layoutManager().enumerateSegments(
        range, LayoutManager::SegmentType::standard, {}, [&](Range, QRectF frame, qreal) {
          // The tests compare with an exact background colour, so the point must miss the letters:
          // it lies halfway along the segment, one point below its top edge.
          point = (frame.translated(view.textContainerOrigin()).topLeft() + QPointF(frame.width() / 2, 1)).toPoint();
          return false;
        });
    return point;
  }
  int greenPixelsInColumn(const QImage& image, int x) {
    int count = 0;
    // Only exact green counts; pixels blended with the background do not.
    for (int y = 0; y < image.height(); ++y) count += image.pixel(x, y) == green;
    return count;
  }
  ShiftedCaretView view;
};

TEST_F(TextViewDrawingTest, SelectionLiesBeneathFragmentBackgroundsExceptWhereTheyExcludeIt) {
  view.setSelectedRange(Range(0, 11));
  QImage image = render();
  // Both words are selected, but the first has its own background, which hides the blue beneath
  // it.
  EXPECT_EQ(image.pixel(probe(Range(0, 5))), red);
  EXPECT_EQ(image.pixel(probe(Range(6, 5))), blue);

  ExcludingDelegate delegate;
  delegate.view = &view;
  view.layoutManager().setDelegate(&delegate);
  // Fragments made before the delegate was set would still draw the old way, so the layout is
  // discarded to have them made anew. The same happens after the delegate is removed, before it
  // goes out of scope.
  view.layoutManager().invalidateLayout(Range(0, view.textStorage().length()));
  image = render();
  EXPECT_EQ(image.pixel(probe(Range(0, 5))), blue);
  view.layoutManager().setDelegate(nullptr);
  view.layoutManager().invalidateLayout(Range(0, view.textStorage().length()));
}

TEST_F(TextViewDrawingTest, CaretIsDrawnAtItsAdjustedFrameAndHiddenForASelection) {
  view.setSelectedRange(Range(3, 0));
  const QRectF base = view.caretRectForLocation(3, Affinity::downstream);
  QImage image = render();
  EXPECT_GT(greenPixelsInColumn(image, int(base.x())), 10);

  view.shift = true;
  // The shift acts when the caret is next updated, so the selection goes to 4 and back to 3 to
  // bring that about at the old place.
  view.setSelectedRange(Range(4, 0));
  view.setSelectedRange(Range(3, 0));
  image = render();
  EXPECT_EQ(view.insertionIndicators().front()->frame().x(), base.x() + 40);
  EXPECT_EQ(greenPixelsInColumn(image, int(base.x())), 0);
  EXPECT_GT(greenPixelsInColumn(image, int(base.x() + 40)), 10);

  view.setSelectedRange(Range(3, 2));
  EXPECT_TRUE(view.insertionIndicators().front()->isHidden());
  image = render();
  EXPECT_EQ(greenPixelsInColumn(image, int(base.x() + 40)), 0);
}

TEST_F(TextViewDrawingTest, CaretAfterAFinalLineFeedSitsOnTheExtraLine) {
  const qsizetype end = view.textStorage().length();
  const QRectF last = view.caretRectForLocation(end - 1, Affinity::downstream);
  const QRectF after = view.caretRectForLocation(end, Affinity::downstream);
  // Location 18 is the end of "second" and 19 the empty line below it; the 0.01 allows for
  // rounding.
  EXPECT_GE(after.top(), last.bottom() - 0.01);
  EXPECT_EQ(after.x(), view.textContainerOrigin().x() + view.textContainer().lineFragmentPadding());
  // Typing there goes onto that line.
  view.setSelectedRange(Range(end, 0));
  QTest::keyClicks(&view, "z");
  // The z now stands at 19, so that line has become a real one and must not have moved.
  EXPECT_EQ(view.caretRectForLocation(end, Affinity::downstream).top(), after.top());
}

TEST_F(TextViewDrawingTest, SpellingMarksStayOffTextMarkedAsUnchecked) {
  // A stored state of 0 marks "world" as unchecked, so marking (0, 11) may reach only "hello "
  // with its space, which is (0, 6).
  view.textStorage().addAttribute(AttrKey::spellingState, 0, Range(6, 5));
  view.setSpellingState(1, Range(0, 11));
  const auto marks = view.layoutManager().renderingAttributes().entries(AttrKey::spellingState, Range(0, 19));
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks.front().range, Range(0, 6));
  view.setSpellingState(0, Range(0, 19));
  // Setting state 0 has to remove the entries, not leave some that hold 0.
  EXPECT_TRUE(view.layoutManager().renderingAttributes().entries(AttrKey::spellingState, Range(0, 19)).empty());
}

}  // namespace
}  // namespace nv::platform

namespace nv::platform {
namespace {

TEST_F(TextViewDrawingTest, LinkRunsCarryTheLinkTextAttributesWhileTheyAreLinks) {
  // Reads the length at each call, because the text grows by three characters in between.
  const auto colours = [&] {
    return view.layoutManager().renderingAttributes().entries(AttrKey::foregroundColor,
                                                              Range(0, view.textStorage().length()));
  };
  view.textStorage().addAttribute(AttrKey::link, QStringLiteral("https://a.example"), Range(6, 5));
  ASSERT_EQ(colours().size(), 1u);
  EXPECT_EQ(colours().front().range, Range(6, 5));
  view.replaceCharacters(Range(0, 0), QStringLiteral(">> "));
  ASSERT_EQ(colours().size(), 1u);
  // The three inserted characters push the link from 6 to 9, and its colour has to move with it.
  EXPECT_EQ(colours().front().range, Range(9, 5));
  view.textStorage().removeAttribute(AttrKey::link, Range(0, view.textStorage().length()));
  // The colour is a rendering attribute, apart from the stored ones, so the view itself has to
  // take it away when the link goes.
  EXPECT_TRUE(colours().empty());
}

}  // namespace
}  // namespace nv::platform
