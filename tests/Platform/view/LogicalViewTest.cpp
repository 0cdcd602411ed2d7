// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWidget>

#include "Platform/runtime/EffectiveAppearance.h"
#include "Platform/runtime/NotificationCenter.h"
#include "Platform/textview/TextView.h"
#include "Platform/textview/TextViewFrame.h"
#include "Platform/view/DocumentView.h"
#include "Platform/view/ScrollView.h"
#include "Platform/view/ThinScrollBar.h"
#include "tests/support/EventLoopWait.h"

namespace nv::platform {

namespace {

// Checks the tree of logical views inside a scroll view: coordinates, frame notices, ownership,
// drawing and appearance changes, and then the thin scroll bar. Positions run from a view through
// its superviews to the document, and from there through the scroll offset to the viewport and the
// window. Ownership follows the same tree, and the tests count destructions to show that each
// object goes exactly once. `Filled` draws a plain colour, so that single pixels tell which view
// was painted where.
class Filled : public LogicalView {
 public:
  Filled(const QRectF& frame, QColor color) : LogicalView(frame), color_(color) {}
  void draw(QPainter& painter, const QRectF&) override { painter.fillRect(bounds(), color_); }
  void viewDidChangeEffectiveAppearance() override { ++appearanceChanges; }
  int appearanceChanges = 0;

 private:
  QColor color_;
};

// The scroll view takes ownership of the document, so the plain pointer is valid only as long as
// `view` is. With a height of 10,000 in a view 300 high, the tests can scroll to the offsets they
// need.
struct Document {
  Document() {
    view.setDocumentView(document);
    view.resize(400, 300);
    view.show();
    // Lets the events from showing and resizing be handled before a test relies on the viewport.
    testwait::turn();
  }
  ScrollView view;
  DocumentView* document = new DocumentView(QRectF(0, 0, 400, 10'000));
};

}  // namespace

TEST(LogicalView, ConvertsBetweenViewsTheViewportAndTheWindow) {
  Document doc;
  auto* container = new LogicalView(QRectF(20, 1000, 300, 500));
  auto* text = new LogicalView(QRectF(10, 40.5, 200, 100));
  auto* header = new LogicalView(QRectF(0, 0, 300, 40));
  doc.document->addSubview(container);
  container->addSubview(text);
  container->addSubview(header);
  doc.view.scrollToPoint(QPointF(0, 990.25));

  // Both views share a container: (1, 2) plus the text's origin (10, 40.5) is (11, 42.5), and the
  // header's origin is zero.
  EXPECT_EQ(text->convertPoint(QPointF(1, 2), header), QPointF(11, 42.5));
  EXPECT_EQ(header->convertPointFrom(QPointF(1, 2), text), QPointF(11, 42.5));
  // The origins add up along the tree: 20 + 10 = 30 and 1000 + 40.5 = 1040.5.
  EXPECT_EQ(text->convertRect(QRectF(0, 0, 5, 5), doc.document), QRectF(30, 1040.5, 5, 5));
  // The scroll offset comes off the document position: 1040.5 - 990.25 = 50.25, with the fraction
  // kept.
  EXPECT_EQ(text->mapToViewport(QPointF(0, 0)), QPointF(30, 50.25));
  EXPECT_EQ(text->mapFromViewport(QPointF(30, 50.25)), QPointF(0, 0));
  // A null view stands for the window's coordinates, in both directions.
  const QPointF inWindow = text->convertPoint(QPointF(0, 0), nullptr);
  EXPECT_EQ(inWindow, doc.view.viewport()->mapTo(doc.view.window(), QPointF(30, 50.25)));
  EXPECT_EQ(text->convertPointFrom(inWindow, nullptr), QPointF(0, 0));
  EXPECT_EQ(text->mapToScreen(QPointF(0, 0)), doc.view.viewport()->mapToGlobal(QPointF(30, 50.25)));
  EXPECT_EQ(text->window(), doc.view.window());

  // Own rect within the clip: the clip shows document y 990.25 … 1290.25.
  EXPECT_EQ(text->visibleRect(), QRectF(0, 0, 200, 100));
  doc.view.scrollToPoint(QPointF(0, 1100));
  // The clip now begins at 1100, which is 59.5 below the text's top at 1040.5, so 40.5 of its 100
  // remain.
  EXPECT_EQ(text->visibleRect(), QRectF(0, 59.5, 200, 40.5));
  // Hiding an ancestor is enough to leave nothing visible.
  container->setHidden(true);
  EXPECT_TRUE(text->visibleRect().isEmpty());

  LogicalView loose(QRectF(5, 5, 10, 10));
  EXPECT_EQ(loose.enclosingScrollView(), nullptr);
  EXPECT_EQ(loose.window(), nullptr);
  EXPECT_TRUE(loose.visibleRect().isEmpty());
}

// Of the three calls, the second repeats the frame and stays silent, while the third moves y from
// 2 to 3, so both the signal and the notification come twice.
TEST(LogicalView, SetFrameNotifiesOnceAndOnlyOnChange) {
  LogicalView view(QRectF(0, 0, 10, 10));
  int frameSignals = 0;
  int posts = 0;
  QObject::connect(&view, &LogicalView::frameDidChange, [&] { ++frameSignals; });
  const auto token = NotificationCenter::defaultCenter().addObserver(LogicalView::FrameDidChangeNotification.toString(),
                                                                     &view, [&](const Notification&) { ++posts; });
  view.setFrame(QRectF(1, 2, 30, 40));
  view.setFrame(QRectF(1, 2, 30, 40));
  view.setFrameOrigin(QPointF(1, 3));
  EXPECT_EQ(frameSignals, 2);
  EXPECT_EQ(posts, 2);
  // The default center outlives this test, and the observer refers to the local `posts`.
  NotificationCenter::defaultCenter().removeObserver(token);
}

TEST(LogicalView, SubviewsAreOwnedAndLeaveTheirSuperviewWhenDeleted) {
  auto* parent = new LogicalView;
  auto* child = new LogicalView;
  QPointer<LogicalView> grandchild(new LogicalView);
  parent->addSubview(child);
  child->addSubview(grandchild);
  auto* other = new LogicalView;
  parent->addSubview(other);
  // Deleting a view directly must also take it out of its superview's list, or a dangling pointer
  // would stay there.
  delete other;
  EXPECT_EQ(parent->subviews(), std::vector<LogicalView*>{child});
  LogicalView second;
  second.addSubview(child);  // moves
  EXPECT_TRUE(parent->subviews().empty());
  EXPECT_EQ(child->superview(), &second);
  // `child` has moved to `second`, so deleting its former parent must leave it alone.
  delete parent;
  second.subviews().front()->removeFromSuperview();
  EXPECT_TRUE(second.subviews().empty());
  // Removed from `second`, the view belongs to the test again; deleting it takes the grandchild
  // along.
  delete child;
  EXPECT_TRUE(grandchild.isNull());
}

namespace {

// Counts the destructions of the objects it watches.
struct Destructions {
  void watch(QObject* object) {
    // The object serves only as a key and is not dereferenced, since it is already being destroyed
    // when the signal arrives. The lambda keeps `this`, so the counter has to be declared before
    // the objects it watches and outlive them.
    QObject::connect(object, &QObject::destroyed, [this, object] { ++counts[object]; });
  }
  int of(QObject* object) const { return counts.value(object); }
  int total() const {
    int sum = 0;
    for (int count : counts) sum += count;
    return sum;
  }
  QHash<QObject*, int> counts;
};

}  // namespace

TEST(LogicalView, TheParentInTheTreeOwnsEachViewAndARemovedViewIsTheCallers) {
  Destructions destructions;
  auto* parent = new LogicalView;
  auto* kept = new LogicalView;
  auto* removed = new LogicalView;
  auto* grandchild = new LogicalView;
  for (LogicalView* view : {parent, kept, removed, grandchild}) destructions.watch(view);
  parent->addSubview(kept);
  parent->addSubview(removed);
  kept->addSubview(grandchild);
  EXPECT_EQ(kept->parent(), parent);
  EXPECT_EQ(grandchild->parent(), kept);

  // Removal clears the QObject parent too, which is why deleting `parent` below spares this view
  // and the test must delete it.
  removed->removeFromSuperview();
  EXPECT_EQ(removed->parent(), nullptr);
  delete parent;
  EXPECT_EQ(destructions.of(kept), 1);
  EXPECT_EQ(destructions.of(grandchild), 1);
  EXPECT_EQ(destructions.of(removed), 0);
  EXPECT_EQ(removed->superview(), nullptr);
  delete removed;
  // One each for the parent, the kept view, its grandchild and the removed view.
  EXPECT_EQ(destructions.total(), 4);
}

TEST(LogicalView, ScrollViewOwnsItsDocumentAndHostedViewsTheirWidgets) {
  Destructions destructions;
  auto* hosted = new QWidget;
  QPointer<QWidget> widget(hosted);
  auto* document = new LogicalView(QRectF(0, 0, 100, 100));
  destructions.watch(hosted);
  destructions.watch(document);
  {
    ScrollView scroll;
    scroll.setDocumentView(document);
    EXPECT_EQ(document->parent(), &scroll);
    document->addHostedWidget(widget, QRectF(0, 0, 10, 10));
    // The viewport is now the widget's Qt parent while the document hosts it, so two objects could
    // each try to delete it.
    EXPECT_EQ(widget->parentWidget(), scroll.viewport());
    document->removeFromSuperview();
    EXPECT_EQ(document->parent(), nullptr);
    EXPECT_EQ(scroll.documentView(), nullptr);
    // Put back, so that the end of the scope destroys the document through the scroll view.
    scroll.setDocumentView(document);
  }
  // The document and the widget it hosts go once each, the widget with its
  // hosted view though the viewport showed it.
  EXPECT_EQ(destructions.of(document), 1);
  EXPECT_EQ(destructions.of(hosted), 1);
  EXPECT_TRUE(widget.isNull());
}

TEST(LogicalView, TextViewFrameIsTheTextViewsUntilATreeTakesIt) {
  Destructions destructions;
  auto* alone = new TextView;
  TextViewFrame* aloneFrame = alone->frameView();
  destructions.watch(aloneFrame);
  EXPECT_EQ(aloneFrame->parent(), alone);
  delete alone;
  EXPECT_EQ(destructions.of(aloneFrame), 1);

  // In a tree the frame outlives its text view and goes with the tree.
  auto* document = new LogicalView;
  auto* view = new TextView;
  QPointer<TextViewFrame> frame(view->frameView());
  destructions.watch(frame);
  document->addSubview(frame);
  EXPECT_EQ(frame->parent(), document);
  delete view;
  ASSERT_FALSE(frame.isNull());
  // The frame must forget its text view when that is deleted, because in a tree the frame lives
  // on.
  EXPECT_EQ(frame->textView(), nullptr);
  delete document;
  EXPECT_TRUE(frame.isNull());
  EXPECT_EQ(destructions.total(), 2);
}

TEST(LogicalView, DrawsAtTheFractionalClipOriginAndHearsAppearanceChanges) {
  Document doc;
  auto* block = new Filled(QRectF(0, 1000, 50, 50), Qt::red);
  auto* inner = new Filled(QRectF(10, 10, 10, 10), Qt::blue);
  doc.document->addSubview(block);
  block->addSubview(inner);
  // Scrolled to 990, the red block covers 0 to 50 across and 10 to 60 down in the image, and the
  // blue one 10 to 20 across and 20 to 30 down. The pixels read below lie above the red block, in
  // it, in the blue one and to the right of both.
  doc.view.scrollToPoint(QPointF(0, 990));

  QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(1);
  image.fill(Qt::white);
  {
    // The inner scope ends the painter before the pixels are read.
    QPainter painter(&image);
    doc.view.drawDocument(painter, QRectF(0, 0, 400, 300));
  }
  EXPECT_EQ(image.pixelColor(25, 5), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(25, 40), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(15, 25), QColor(Qt::blue));
  EXPECT_EQ(image.pixelColor(60, 40), QColor(Qt::white));

  EffectiveAppearance& appearance = EffectiveAppearance::instance();
  const AppearanceSetting before = appearance.setting();
  // Taking the opposite of the current appearance makes sure that there is a change, whatever the
  // system is set to.
  const Appearance flipped = appearance.current() == Appearance::dark ? Appearance::light : Appearance::dark;
  appearance.setSetting(flipped == Appearance::dark ? AppearanceSetting::dark : AppearanceSetting::light);
  EXPECT_EQ(block->appearanceChanges, 1);
  EXPECT_EQ(inner->appearanceChanges, 1);
  EXPECT_EQ(inner->effectiveAppearance(), flipped);
  // The appearance is shared by the process, so later tests need the old setting back.
  appearance.setSetting(before);
}

// Along the bar, 100 less 2 at each end leaves 96, starting at 10 + 2 = 12. Across it, 5 points
// centred in 15 start at (15 - 5) / 2 = 5. An area only 4 thick gives a bar of 4, and a length of
// 1 leaves nothing after the insets, so there is no bar.
TEST(ThinScrollBar, KnobIsAFivePointBarTwoPointsShortAtEachEnd) {
  struct Case {
    QRectF area;
    Qt::Orientation orientation;
    std::optional<QRectF> bar;
  };
  const Case cases[] = {
      {QRectF(10, 0, 100, 15), Qt::Horizontal, QRectF(12, 5, 96, 5)},
      {QRectF(0, 10, 15, 100), Qt::Vertical, QRectF(5, 12, 5, 96)},
      {QRectF(10, 0, 100, 4), Qt::Horizontal, QRectF(12, 0, 96, 4)},  // thinner than the bar
      {QRectF(10, 0, 1, 15), Qt::Horizontal, std::nullopt},
      {QRectF(10, 0, 100, 1), Qt::Horizontal, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ThinScrollBar::knobBar(c.area, c.orientation), c.bar) << c.area.width() << "x" << c.area.height();
  }
}

TEST(ThinScrollBar, PaintsNoSlotAndATranslucentKnob) {
  ThinScrollBar bar(Qt::Horizontal);
  bar.setRange(0, 100);
  // A page as large as the range makes the knob about half the length of the slot, so its middle
  // is well clear of its ends.
  bar.setPageStep(100);
  bar.resize(200, ThinScrollBar::Extent);
  QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(1);
  image.fill(Qt::transparent);
  // Without the flag for the window background, pixels that the bar does not paint keep their
  // transparent fill.
  bar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

  // Repeats the bar's state by hand, so that the style returns the knob's rectangle as it was
  // painted.
  QStyleOptionSlider option;
  option.initFrom(&bar);
  option.orientation = Qt::Horizontal;
  option.minimum = 0;
  option.maximum = 100;
  option.pageStep = 100;
  option.sliderPosition = option.sliderValue = 0;
  const QRect knob = bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
  ASSERT_GT(knob.width(), 10);
  const QColor middle = image.pixelColor(knob.center().x(), ThinScrollBar::Extent / 2);
  // The tolerance covers the rounding of alpha to 8 bits.
  EXPECT_NEAR(middle.alphaF(), ThinScrollBar::KnobAlpha, 0.02);
  EXPECT_EQ(image.pixelColor(knob.center().x(), 0).alpha(), 0);                    // above the bar: no slot
  EXPECT_EQ(image.pixelColor(knob.left(), ThinScrollBar::Extent / 2).alpha(), 0);  // inside the end inset
}

}  // namespace nv::platform
