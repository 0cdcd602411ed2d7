// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <functional>
#include <memory>

#include "Platform/runtime/NotificationCenter.h"
#include "Platform/view/DocumentView.h"
#include "Platform/view/HostedView.h"
#include "Platform/view/ScrollView.h"
#include "tests/support/EventLoopWait.h"

namespace nv::platform {

namespace {

// Counts the hooks and signals a scroll view gives its subclasses and observers.
class CountingScrollView : public ScrollView {
 public:
  // Start and end go into the same list that the resize hooks write to, so a test can compare the
  // relative order of both kinds of bracket. Live scroll steps are only counted.
  explicit CountingScrollView(QWidget* parent = nullptr) : ScrollView(parent) {
    connect(this, &ScrollView::willStartLiveScroll, [this] { events.push_back("start"); });
    connect(this, &ScrollView::didEndLiveScroll, [this] { events.push_back("end"); });
    connect(this, &ScrollView::didLiveScroll, [this] { ++liveScrolls; });
  }
  // The base layout is not called. Tests set the counter back to 0 after the view is shown, so
  // that passes caused by showing it do not count.
  void layout() override { ++layouts; }
  void viewWillStartLiveResize() override { events.push_back("resize start"); }
  void viewDidEndLiveResize() override {
    events.push_back("resize end");
    // Started inside the hook itself, so a test can tell when the resize ended without adding the
    // time its own wait loop takes to notice.
    resizeEnded.start();
  }
  // With passesWheel set, the base class never sees the event and false reports it as not
  // consumed, even when the document has room to scroll.
  bool scrollWheel(QWheelEvent* event) override { return passesWheel ? false : ScrollView::scrollWheel(event); }
  QSizeF intrinsicContentSize() const override { return intrinsic; }

  // Wraps the argument in a std::string so that texts are compared, not pointers.
  int count(const char* event) const { return int(std::count(events.begin(), events.end(), std::string(event))); }

  std::vector<std::string> events;
  int liveScrolls = 0;
  int layouts = 0;
  bool passesWheel = false;
  QSizeF intrinsic{NoIntrinsicMetric, NoIntrinsicMetric};
  QElapsedTimer resizeEnded;
};

// Puts a document as wide as the view into a shown view. The turn of the event loop at the end
// lets work queued by showing settle before a test reads geometry or counters.
struct Shown {
  explicit Shown(qreal documentHeight, QSize size = QSize(400, 300)) {
    view.setHasVerticalScroller(true);
    document = new DocumentView(QRectF(0, 0, size.width(), documentHeight));
    view.setDocumentView(document);
    view.resize(size);
    view.show();
    testwait::turn();
  }
  CountingScrollView view;
  DocumentView* document = nullptr;
};

// Delivers the event synchronously, so callers can check the origin on the next line. A negative y
// delta scrolls towards the end of the document: the origin's y grows. Without a phase the event
// looks like one from a plain mouse wheel.
void sendWheel(QWidget* viewport, QPoint angleDelta, Qt::ScrollPhase phase = Qt::NoScrollPhase,
               QPoint pixelDelta = {}) {
  const QPointF position(10, 10);
  QWheelEvent event(position, viewport->mapToGlobal(position), pixelDelta, angleDelta, Qt::NoButton, Qt::NoModifier,
                    phase, false);
  QCoreApplication::sendEvent(viewport, &event);
}

}  // namespace

TEST(ScrollView, FiftyMillionPointDocumentKeepsTheFractionalOrigin) {
  Shown shown(50'000'000);
  ScrollView& view = shown.view;
  int boundsPosts = 0;
  const auto token = NotificationCenter::defaultCenter().addObserver(
      ScrollView::ClipBoundsDidChangeNotification.toString(), &view, [&](const Notification&) { ++boundsPosts; });

  // 12345678.25 is exact in a double but not in a float, so the exact comparisons below would fail
  // if the origin went through single precision anywhere.
  view.scrollToPoint(QPointF(0, 12345678.25));
  EXPECT_EQ(view.clipOrigin(), QPointF(0, 12345678.25));
  EXPECT_EQ(view.clipBounds(), QRectF(0, 12345678.25, view.viewport()->width(), view.viewport()->height()));
  // The scroll bar holds whole numbers only, so it shows the origin without its .25 and cannot
  // serve as the source of the origin.
  EXPECT_EQ(view.verticalScrollBar()->value(), 12345678);
  // With a viewport 300 high this is 49,999,700, well within the range of the scroll bar's int.
  EXPECT_EQ(view.verticalScrollBar()->maximum(), 50'000'000 - view.viewport()->height());
  EXPECT_EQ(boundsPosts, 1);
  view.reflectScrolledClipView();
  EXPECT_EQ(view.clipOrigin().y(), 12345678.25);  // reflecting never moves the origin

  // A user drag of the scroll bar moves the origin.
  QScrollBar* bar = view.verticalScrollBar();
  // While the slider is down, a new slider position counts as a user's drag. That is the one
  // direction in which the bar's whole number replaces the fractional origin.
  bar->setSliderDown(true);
  bar->setSliderPosition(30'000'000);
  bar->setSliderDown(false);
  EXPECT_EQ(view.clipOrigin(), QPointF(0, 30'000'000));
  // The observer captures the local counter by reference and the default center outlives this
  // test, so the observer has to go before the counter does.
  NotificationCenter::defaultCenter().removeObserver(token);
}

TEST(ScrollView, ScrollToPointDoesNotClampAndConstrainBoundsRectDoes) {
  struct Case {
    qreal documentHeight;
    qreal topInset;
    qreal proposedY;
    qreal constrainedY;
  };
  // Clip 300 high.
  const Case cases[] = {
      {1000, 0, 5000, 700},                      // beyond the end
      {1000, 0, -50, 0},                         // above the start
      {1000, 20, -50, -20},                      // a top inset allows y = -inset
      {1000, 20, -20, -20}, {100, 20, 50, -20},  // content shorter than the clip stays at the top
      {100, 0, 400, 0},
  };
  // The constrained y lies between -inset and the larger of -inset and document height - 300. For
  // height 1000 the upper end is 700; for height 100 with inset 20, 100 - 300 = -200 is below -20,
  // so -20 is the only position left.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.documentHeight << " inset " << c.topInset << " y " << c.proposedY);
    Shown shown(c.documentHeight);
    ScrollView& view = shown.view;
    view.setContentInsets({c.topInset, 0, 0, 0});
    const QSizeF clip = view.clipBounds().size();
    // The expected values in the table hold only for a clip exactly 300 high, so another height
    // stops the case here.
    ASSERT_EQ(clip.height(), 300);
    EXPECT_EQ(view.constrainBoundsRect(QRectF(QPointF(0, c.proposedY), clip)).y(), c.constrainedY);
    // The same proposed y is now set directly and must arrive unchanged, for instance 5000 in a
    // document 1000 high.
    view.scrollToPoint(QPointF(0, c.proposedY));
    EXPECT_EQ(view.clipOrigin().y(), c.proposedY);
    // The scroll bar's range is widened to show an origin outside it.
    const QScrollBar* bar = view.verticalScrollBar();
    EXPECT_EQ(bar->value(), int(c.proposedY));
    // For inset 20 and y -50 the minimum must reach -50; for y 5000 it must still reach the normal
    // start. A narrower range would make the bar clamp its value and disagree with the origin.
    EXPECT_LE(bar->minimum(), std::min<int>(-int(c.topInset), int(c.proposedY)));
    EXPECT_GE(bar->maximum(), int(c.proposedY));
  }
}

TEST(ScrollView, ScrollRectToVisibleScrollsAsLittleAsNeeded) {
  Shown shown(2000);
  ScrollView& view = shown.view;
  // The rect spans 100 to 120 and the clip 0 to 300, so nothing moves and the result is false.
  EXPECT_FALSE(view.scrollRectToVisible(QRectF(0, 100, 10, 20)));
  // The rect ends at 520, below the clip, so the origin becomes 520 - 300 = 220.
  EXPECT_TRUE(view.scrollRectToVisible(QRectF(0, 500, 10, 20)));
  EXPECT_EQ(view.clipOrigin().y(), 220);  // bottom edge of the rect at the clip's bottom
  // This rect starts above the origin 220, so its top edge goes to the clip's top, with the
  // fraction kept.
  EXPECT_TRUE(view.scrollRectToVisible(QRectF(0, 100.5, 10, 20)));
  EXPECT_EQ(view.clipOrigin().y(), 100.5);
  // Aligning the bottom edge would give 2090 - 300 = 1790, but the document's last position is
  // 2000 - 300 = 1700.
  EXPECT_TRUE(view.scrollRectToVisible(QRectF(0, 1990, 10, 100)));
  EXPECT_EQ(view.clipOrigin().y(), 1700);  // clamped to the end of the document
}

// Records the areas the viewport is asked to paint.
class PaintRecorder : public QObject {
 public:
  explicit PaintRecorder(QWidget* watched) { watched->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    // Regions are united over several paint events, since one change may be painted in more than
    // one pass. Returning false lets the viewport handle the event as usual.
    if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
  QRegion painted;
};

TEST(ScrollView, AChangeOfDocumentHeightRedrawsOnlyTheStripItCoversOrUncovers) {
  Shown shown(5000);
  PaintRecorder recorder(shown.view.viewport());
  // Lets the first paints after showing finish, so they are not charged to the first change below.
  testwait::run(20);
  // Clears the record, makes the change and runs the loop for 20 ms, because updates are painted
  // from the event loop and not inside the call that asks for them.
  const auto paintedAfter = [&](const std::function<void()>& change) {
    recorder.painted = QRegion();
    change();
    testwait::run(20);
    return recorder.painted;
  };
  // Growing or shrinking below the clip: nothing shown changes.
  EXPECT_TRUE(paintedAfter([&] { shown.document->setFrameSize(QSizeF(400, 6000)); }).isEmpty());
  EXPECT_TRUE(paintedAfter([&] { shown.document->setFrameSize(QSizeF(400, 4000)); }).isEmpty());
  // Shrinking into the clip: only what it uncovered.
  const QRegion uncovered = paintedAfter([&] { shown.document->setFrameSize(QSizeF(400, 200)); });
  ASSERT_FALSE(uncovered.isEmpty());
  // The document now ends at 200 with the origin at 0, so only the area below it may be painted.
  // Two pixels of slack are left at the edge.
  EXPECT_GE(uncovered.boundingRect().top(), 198);
  // Another width: everything.
  const QRegion wider = paintedAfter([&] { shown.document->setFrameSize(QSizeF(380, 200)); });
  EXPECT_TRUE(wider.contains(QRect(0, 0, 300, 150)));
}

TEST(ScrollView, HostedWidgetsFollowScrollsFramesAndHiding) {
  Shown shown(5000);
  ScrollView& view = shown.view;
  auto* container = new LogicalView(QRectF(10, 100, 300, 400));
  shown.document->addSubview(container);
  auto* button = new QPushButton(QStringLiteral("Fold"));
  // Becomes null when the button is destroyed, which the last check relies on.
  QPointer<QPushButton> alive(button);
  HostedView* hosted = container->addHostedWidget(button, QRectF(5, 50, 80, 20));
  testwait::turn();

  EXPECT_EQ(button->parentWidget(), view.viewport());
  EXPECT_TRUE(button->isVisible());
  // The widget is a direct child of the viewport, so its position is the sum of the logical
  // frames: 10 + 5 = 15 and 100 + 50 = 150, less the origin, still 0.
  EXPECT_EQ(button->geometry(), QRect(15, 150, 80, 20));
  view.scrollToPoint(QPointF(0, 120.4));
  EXPECT_EQ(button->geometry(), QRect(15, 30, 80, 20));  // 29.6 rounded
  // Moving an ancestor must move the widget too, without a turn of the event loop: 200 + 50 -
  // 120.4 = 129.6, rounded to 130.
  container->setFrameOrigin(QPointF(10, 200));
  EXPECT_EQ(button->geometry(), QRect(15, 130, 80, 20));
  // Position and size are both rounded to whole pixels: y is 200 - 120.4 = 79.6, so 80, and 40.4
  // by 19.6 becomes 40 by 20.
  hosted->setFrame(QRectF(0, 0, 40.4, 19.6));
  EXPECT_EQ(button->geometry(), QRect(10, 80, 40, 20));

  container->setHidden(true);
  EXPECT_FALSE(button->isVisible());
  container->setHidden(false);
  EXPECT_TRUE(button->isVisible());

  const QPoint onButton = button->geometry().center();
  // childAt skips widgets that are transparent for mouse events, so it shows here which widget a
  // click would reach.
  EXPECT_EQ(view.viewport()->childAt(onButton), button);
  hosted->setClickThrough(true);
  EXPECT_TRUE(hosted->isClickThrough());
  EXPECT_EQ(view.viewport()->childAt(onButton), nullptr);  // clicks reach the viewport below

  // Taking the container out detaches the widget from the viewport but keeps it alive, so adding
  // the container again brings it back visible.
  container->removeFromSuperview();
  EXPECT_FALSE(button->isVisible());
  EXPECT_EQ(button->parentWidget(), nullptr);
  shown.document->addSubview(container);
  EXPECT_EQ(button->parentWidget(), view.viewport());
  EXPECT_TRUE(button->isVisible());
  // Deleting the container deletes the hosted widget with it, so the button pointer must not be
  // used after this.
  delete container;
  EXPECT_TRUE(alive.isNull());
}

TEST(ScrollView, CustomViewportKeepsHostedWidgetsAndGetsItsOwnEvents) {
  struct PaintingViewport : QWidget {
    void paintEvent(QPaintEvent*) override { ++paints; }
    int paints = 0;
  };
  Shown shown(1000);
  auto* button = new QPushButton;
  shown.document->addHostedWidget(button, QRectF(0, 40, 50, 20));
  auto* viewport = new PaintingViewport;
  // The button was hosted under the previous viewport and has to move to the new one, still
  // visible.
  shown.view.setViewportWidget(viewport);
  testwait::turn();
  EXPECT_EQ(shown.view.viewport(), viewport);
  EXPECT_EQ(button->parentWidget(), viewport);
  EXPECT_TRUE(button->isVisible());
  // repaint paints at once, so the count can be checked without running the loop. The wheel event
  // below then shows that the view still handles input sent to a viewport that paints itself.
  viewport->repaint();
  EXPECT_GT(viewport->paints, 0);
  sendWheel(viewport, QPoint(0, -120));
  EXPECT_GT(shown.view.clipOrigin().y(), 0);
}

TEST(ScrollView, SliderDragIsOneLiveScroll) {
  Shown shown(10'000);
  CountingScrollView& view = shown.view;
  QScrollBar* bar = view.verticalScrollBar();
  bar->setSliderDown(true);
  bar->setSliderPosition(100);
  // A second move during the same press adds a live scroll step but no second start.
  bar->setSliderPosition(300);
  EXPECT_TRUE(view.isLiveScrolling());
  bar->setSliderDown(false);
  EXPECT_EQ(view.events, (std::vector<std::string>{"start", "end"}));
  EXPECT_EQ(view.liveScrolls, 2);
  EXPECT_EQ(view.clipOrigin().y(), 300);
  view.scrollToPoint(QPointF(0, 10));  // programmatic scrolls are not live
  EXPECT_EQ(view.liveScrolls, 2);
}

TEST(ScrollView, WheelPhasesAreOneLiveScrollMomentumIncluded) {
  Shown shown(10'000);
  CountingScrollView& view = shown.view;
  QWidget* viewport = view.viewport();
  sendWheel(viewport, {}, Qt::ScrollBegin);
  EXPECT_EQ(view.events, std::vector<std::string>{"start"});
  // The deltas 30, 30 and 10 add up to the origin 70. Begin and end carry no delta, so only these
  // three events count as live scroll steps.
  sendWheel(viewport, QPoint(0, -30), Qt::ScrollUpdate, QPoint(0, -30));
  sendWheel(viewport, QPoint(0, -30), Qt::ScrollUpdate, QPoint(0, -30));
  sendWheel(viewport, QPoint(0, -10), Qt::ScrollMomentum, QPoint(0, -10));
  EXPECT_EQ(view.clipOrigin().y(), 70);
  sendWheel(viewport, {}, Qt::ScrollEnd);
  EXPECT_EQ(view.events, (std::vector<std::string>{"start", "end"}));
  EXPECT_EQ(view.liveScrolls, 3);
  // Waits past the delay that ends wheels without phases: a gesture closed by its end phase must
  // not get a second end from that timer.
  testwait::run(ScrollView::WheelLiveScrollEndMs + 50);
  EXPECT_EQ(view.events.size(), 2u);
}

TEST(ScrollView, PhaseLessWheelsEndTheLiveScroll150msAfterTheLast) {
  Shown shown(10'000);
  CountingScrollView& view = shown.view;
  QWidget* viewport = view.viewport();
  sendWheel(viewport, QPoint(0, -120));
  const qreal step = view.clipOrigin().y();
  EXPECT_GT(step, 0);
  testwait::block(100);  // without running the loop: the end timer cannot fire
  // Restarts the delay. Had it kept running from the first wheel, the end would come about 50 ms
  // after this one and the elapsed check below would fail.
  sendWheel(viewport, QPoint(0, -120));
  QElapsedTimer sinceLast;
  sinceLast.start();
  EXPECT_EQ(view.clipOrigin().y(), 2 * step);
  EXPECT_EQ(view.events, std::vector<std::string>{"start"});
  ASSERT_TRUE(testwait::until([&] { return view.count("end") == 1; }));
  // The clock starts just after the wheel was handled, so a correct delay can measure slightly
  // short; 2 ms are allowed for that.
  EXPECT_GE(sinceLast.elapsed(), ScrollView::WheelLiveScrollEndMs - 2);
  testwait::run(50);
  EXPECT_EQ(view.events, (std::vector<std::string>{"start", "end"}));
}

TEST(ScrollView, ResizeBurstIsOneLiveResizeEnding200msAfterTheLast) {
  Shown shown(10'000);
  CountingScrollView& view = shown.view;
  view.scrollToPoint(QPointF(0, 500.5));
  view.layouts = 0;
  // The loop does not run between the resizes, so they are one burst however slow the machine.
  view.resize(410, 300);
  view.resize(420, 310);
  testwait::block(120);
  view.resize(430, 320);
  QElapsedTimer sinceLast;
  sinceLast.start();
  EXPECT_EQ(view.events, std::vector<std::string>{"resize start"});
  EXPECT_TRUE(view.inLiveResize());
  ASSERT_TRUE(testwait::until([&] { return view.count("resize end") == 1; }));
  // Compares the moment recorded in the hook with the last resize. Reading the elapsed time here
  // would add the wait loop's delay and could hide an end that came too early.
  EXPECT_GE(view.resizeEnded.msecsSinceReference() - sinceLast.msecsSinceReference(), ScrollView::LiveResizeEndMs - 2);
  EXPECT_FALSE(view.inLiveResize());
  EXPECT_EQ(view.events, (std::vector<std::string>{"resize start", "resize end"}));
  EXPECT_EQ(view.clipOrigin().y(), 500.5);
  // Three resizes in one burst lead to a single layout pass.
  EXPECT_EQ(view.layouts, 1);
  view.resize(400, 300);
  testwait::turn();
  EXPECT_EQ(view.layouts, 2);  // the layout pass follows every resize
}

TEST(ScrollView, ResizeDuringALiveScrollKeepsBothBrackets) {
  Shown shown(10'000);
  CountingScrollView& view = shown.view;
  QScrollBar* bar = view.verticalScrollBar();
  bar->setSliderDown(true);
  bar->setSliderPosition(800);
  view.resize(400, 200);
  EXPECT_TRUE(view.isLiveScrolling());
  EXPECT_EQ(view.clipOrigin().y(), 800);
  // The drag ends first and the resize ends later by its delay, so the two brackets overlap
  // instead of nesting. Neither end may close or swallow the other.
  bar->setSliderDown(false);
  ASSERT_TRUE(testwait::until([&] { return view.count("resize end") == 1; }));
  EXPECT_EQ(view.events, (std::vector<std::string>{"start", "resize start", "end", "resize end"}));
}

TEST(ScrollView, LayoutRunsOnceAfterTheDocumentHeightChanges) {
  Shown shown(1000);
  CountingScrollView& view = shown.view;
  view.layouts = 0;
  shown.document->setFrameSize(QSizeF(400, 1500));
  shown.document->setFrameSize(QSizeF(400, 2500));
  // Layout is put off until the loop runs, while the scroll bar's range follows the document at
  // once: 2500 - 300 = 2200.
  EXPECT_EQ(view.layouts, 0);
  EXPECT_EQ(view.verticalScrollBar()->maximum(), 2500 - view.viewport()->height());
  testwait::turn();
  EXPECT_EQ(view.layouts, 1);
  shown.document->setFrameSize(QSizeF(400, 2600));
  // Runs the pending pass now and uses it up, so the next turn of the loop adds no other.
  view.layoutIfNeeded();
  EXPECT_EQ(view.layouts, 2);
  testwait::turn();
  EXPECT_EQ(view.layouts, 2);
}

TEST(ScrollView, IntrinsicContentSizeFeedsTheSizeHint) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* view = new CountingScrollView;
  // A fixed vertical policy makes the layout take the size hint's height as it is; the stretch
  // below absorbs the rest of the 600.
  view->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  layout->addWidget(view);
  layout->addStretch();
  window.resize(300, 600);
  view->intrinsic = QSizeF(ScrollView::NoIntrinsicMetric, 120.3);
  window.show();
  testwait::turn();
  // 120.3 is rounded up, as 120 would cut off the last part of the content.
  EXPECT_EQ(view->sizeHint().height(), 121);
  EXPECT_EQ(view->height(), 121);
  view->intrinsic = QSizeF(ScrollView::NoIntrinsicMetric, 250);
  // Changing the field alone tells the layout nothing. The new height arrives through the event
  // loop, hence the wait.
  view->invalidateIntrinsicContentSize();
  ASSERT_TRUE(testwait::until([&] { return view->height() == 250; }));
}

TEST(ScrollView, UnconsumedWheelEventsScrollTheEnclosingScrollArea) {
  struct Case {
    const char* name;
    qreal documentHeight;
    bool passesWheel;
    bool outerScrolls;
  };
  const Case cases[] = {
      {"document fits", 300, false, true},
      {"view passes the wheel on", 3000, true, true},
      {"inner view scrolls", 3000, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QScrollArea outer;
    auto* page = new QWidget;
    page->setFixedSize(380, 2000);
    auto* inner = new CountingScrollView(page);
    inner->setGeometry(0, 0, 380, 300);
    inner->setDocumentView(new DocumentView(QRectF(0, 0, 380, c.documentHeight)));
    inner->passesWheel = c.passesWheel;
    outer.setWidget(page);
    outer.resize(400, 400);
    outer.show();
    testwait::turn();
    // An inner view that does not consume the wheel leaves it to its parents. A document of 300 in
    // a clip of 300 has nowhere to go, so that case ends like the one that passes the wheel on,
    // and no live scroll starts inside.
    sendWheel(inner->viewport(), QPoint(0, -120));
    EXPECT_EQ(outer.verticalScrollBar()->value() > 0, c.outerScrolls);
    EXPECT_EQ(inner->clipOrigin().y() > 0, !c.outerScrolls);
    EXPECT_EQ(inner->isLiveScrolling(), !c.outerScrolls);
  }
}

TEST(ScrollView, RevealsARectInTheEnclosingScrollAreas) {
  QScrollArea outer;
  auto* page = new QWidget;
  page->setFixedSize(380, 3000);
  auto* middle = new ScrollView(page);  // a scroll view inside the page, itself holding a fitting editor
  middle->setGeometry(0, 1000, 380, 400);
  auto* middlePage = new DocumentView(QRectF(0, 0, 380, 2000));
  middle->setDocumentView(middlePage);
  auto* inner = new ScrollView(middle->viewport());
  auto* innerHost = middlePage->addHostedWidget(inner, QRectF(0, 600, 380, 900));
  (void)innerHost;
  inner->setDocumentView(new DocumentView(QRectF(0, 0, 380, 900)));
  outer.setWidget(page);
  outer.resize(400, 500);
  outer.show();
  testwait::turn();
  ASSERT_EQ(inner->parentWidget(), middle->viewport());

  // Only enclosing views are scrolled, from the inside out, each working with the position the
  // previous scroll has left.
  EXPECT_TRUE(inner->scrollRectToVisibleInOuter(QRectF(0, 700, 50, 20)));
  // In the middle view the rect lies at 600 + 700 = 1300: scrolled to show its bottom at the clip's bottom.
  EXPECT_EQ(middle->clipOrigin().y(), 1320 - 400);
  // The middle view's viewport shows it at 1300 - 920 = 380 (of 400); the page then brings that into view.
  const QPoint onPage = inner->viewport()->mapTo(page, QPoint(0, 700));
  EXPECT_GE(onPage.y() - outer.verticalScrollBar()->value(), 0);
  EXPECT_LE(onPage.y() + 20 - outer.verticalScrollBar()->value(), outer.viewport()->height());
  // Everything is in view already, so a second call moves nothing and returns false.
  EXPECT_FALSE(inner->scrollRectToVisibleInOuter(QRectF(0, 700, 50, 20)));
  EXPECT_EQ(inner->clipOrigin().y(), 0);
}

}  // namespace nv::platform
