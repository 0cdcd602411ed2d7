// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse session: clicks, click counts, drags with autoscroll, links.
#include <QMouseEvent>

#include "Platform/runtime/Scheduler.h"
#include "Platform/textview/TextViewFrame.h"
#include "Platform/view/DocumentView.h"
#include "Platform/view/ScrollView.h"
#include "tests/support/TextViewFixture.h"

namespace nv::platform {
namespace {

// Press and release events with timestamps under our control: presses of
// one gesture come close together, gestures far apart.
class Mouse {
 public:
  // Keeps only a raw pointer, so the widget must outlive this object.
  explicit Mouse(QWidget* widget) : widget_(widget) {}
  // Every click of a gesture is 20 ms after the one before, with its release 5 ms after the press.
  // A first gesture with count 3 presses at 10000, 10020 and 10040 and releases at 10005, 10025
  // and 10045.
  void click(QPointF at, int count = 1, Qt::KeyboardModifiers modifiers = {}) {
    time_ += 10'000;
    for (int i = 0; i < count; ++i) {
      send(QEvent::MouseButtonPress, at, Qt::LeftButton, modifiers, time_ + ulong(i) * 20);
      send(QEvent::MouseButtonRelease, at, Qt::NoButton, modifiers, time_ + ulong(i) * 20 + 5);
    }
  }
  void press(QPointF at) {
    time_ += 10'000;
    send(QEvent::MouseButtonPress, at, Qt::LeftButton, {}, time_);
  }
  // Qt names no causing button for a move, so the button is NoButton while the held buttons still
  // include the left one. Without that held state the move would not be a drag.
  void move(QPointF at) { send(QEvent::MouseMove, at, Qt::LeftButton, {}, time_ += 10, Qt::NoButton); }
  // At a release the button let go is named as the cause but no longer counts as held, hence
  // NoButton for the held state.
  void release(QPointF at) { send(QEvent::MouseButtonRelease, at, Qt::NoButton, {}, time_ += 10); }

 private:
  void send(QEvent::Type type, QPointF at, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, ulong time,
            Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent event(type, at, widget_->mapToGlobal(at), button, buttons, modifiers);
    event.setTimestamp(time);
    // Delivery is synchronous: the view has handled the event when this returns, so tests can
    // check its state at once.
    QApplication::sendEvent(widget_, &event);
  }
  QWidget* widget_;
  ulong time_ = 0;
};

// Reads the view's state inside the callback, because the selecting flag and the current event
// change again once the session ends.
struct SessionDelegate : TextViewDelegate {
  std::vector<std::pair<bool, EventInfo::Type>> selections;  // still selecting, current event
  std::vector<std::pair<QString, qsizetype>> links;
  void textViewDidChangeSelection(TextView* view) override {
    selections.emplace_back(view->isStillSelecting(), view->currentEvent().type);
  }
  bool clickedOnLink(TextView*, const AttrValue& link, qsizetype index) override {
    links.emplace_back(link.toString(), index);
    return true;
  }
};

class SessionView : public TextView {
 public:
  int finished = 0;
  // Starts true so that a false after a click proves mouseDownFinished ran and found selecting
  // already over.
  bool stillSelectingAtFinish = true;
  qsizetype shifted = 0;
  void mouseDownFinished(const MouseEventInfo& event) override {
    ++finished;
    // Read before the base method runs, so it records the state on entry.
    stillSelectingAtFinish = isStillSelecting();
    TextView::mouseDownFinished(event);
  }
  qsizetype characterIndexForInsertionAtPoint(QPointF point) override {
    // The clamp keeps a shifted index from passing the end of the text.
    return std::min(TextView::characterIndexForInsertionAtPoint(point) + shifted, textStorage().length());
  }
};

// The delegate is declared before the scroll view and so is destroyed after it. The view is handed
// to the scroll view and never deleted here.
class TextViewMouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view = new SessionView;
    view->setTypingAttributes(AttributeDict{{AttrKey::font, testing::testFont()}});
    QString text;
    for (int i = 0; i < 80; ++i) text += QStringLiteral("line %1 alpha beta\n").arg(i);
    view->setString(text);
    view->setDelegate(&delegate);
    scroll.setViewportWidget(view);
    auto* document = new DocumentView(QRectF(0, 0, 400, 10));
    document->addSubview(view->frameView());
    scroll.setDocumentView(document);
    testing::showFocused(scroll, *view, QSize(400, 200));
    // The owner sizes the text view to its laid-out text.
    view->layoutManager().ensureLayout(Range(0, view->textStorage().length()));
    // Takes the lowest bottom edge of all fragments; returning true keeps the enumeration going to
    // the end.
    qreal height = 0;
    view->layoutManager().enumerateFragments(0, {}, [&](LayoutFragment& f) {
      height = std::max(height, f.layoutFragmentFrame().bottom());
      return true;
    });
    view->frameView()->setFrame(QRectF(0, 0, 400, height));
    document->setFrame(QRectF(0, 0, 400, height));
    testwait::turn();
    // Drops whatever selection changes the setup caused, so the first entry a test sees comes from
    // its own events.
    delegate.selections.clear();
  }
  void TearDown() override { view->setDelegate(nullptr); }

  // Gives the middle of the caret's height before `index`, in the widget coordinates that mouse
  // events use. A small positive dx moves the point just inside the following character. The
  // result holds only for the current scroll position, so compute it anew after scrolling.
  QPointF widgetPoint(qsizetype index, qreal dx = 0) {
    const QRectF caret = view->caretRectForLocation(index, Affinity::downstream);
    return view->widgetFromView(QPointF(caret.x() + dx, caret.center().y()));
  }

  SessionDelegate delegate;
  ScrollView scroll;
  SessionView* view = nullptr;
};

TEST_F(TextViewMouseTest, ClicksPlaceTheCaretAndSelectWordsAndParagraphs) {
  Mouse mouse(view);
  mouse.click(widgetPoint(9, 2));  // inside "alpha" of line 0 ("line 0 alpha beta\n")
  EXPECT_EQ(view->selectedRange(), Range(9, 0));
  mouse.click(widgetPoint(9, 2), 2);
  // "alpha" covers indexes 7 to 11; the triple click below takes the whole paragraph with its
  // newline, 18 characters.
  EXPECT_EQ(view->selectedRange(), Range(7, 5));
  mouse.click(widgetPoint(9, 2), 3);
  EXPECT_EQ(view->selectedRange(), Range(0, 18));
  // Shift extends.
  mouse.click(widgetPoint(2, 1));
  mouse.click(widgetPoint(20, 1), 1, Qt::ShiftModifier);
  EXPECT_EQ(view->selectedRange(), Range(2, 18));
  // The overridable insertion index decides where the caret goes.
  view->shifted = 1;
  // The point maps to index 3 and the shift of 1 makes it 4.
  mouse.click(widgetPoint(3, 1));
  EXPECT_EQ(view->selectedRange(), Range(4, 0));
  // The gestures release 1 + 2 + 3 + 1 + 1 + 1 = 9 times.
  EXPECT_EQ(view->finished, 9);  // once per release
  EXPECT_FALSE(view->stillSelectingAtFinish);
}

TEST_F(TextViewMouseTest, DragBelowTheViewportAutoscrollsAndExtends) {
  Mouse mouse(view);
  mouse.press(widgetPoint(2));
  mouse.move(widgetPoint(30));
  const QPointF below(100, view->height() + 30);
  mouse.move(below);
  const qreal startY = scroll.clipOrigin().y();
  // No further mouse event is sent while waiting, so the scrolling has to come from the view's own
  // repeated work in the event loop.
  ASSERT_TRUE(testwait::until([&] { return scroll.clipOrigin().y() > startY + 60; }));
  const Range during = view->selectedRange();
  EXPECT_EQ(during.location, 2);
  EXPECT_GT(during.end(), 60);
  EXPECT_TRUE(view->isStillSelecting());
  mouse.release(below);
  EXPECT_FALSE(view->isStillSelecting());
  EXPECT_EQ(view->finished, 1);
  // Every change while dragging had still-selecting on and read Dragging or
  // Periodic; the last one, at release, turned it off.
  ASSERT_GE(delegate.selections.size(), 3u);
  // The press itself already reports a change, with selecting on.
  EXPECT_EQ(delegate.selections.front(), std::make_pair(true, EventInfo::Type::mouseDown));
  EXPECT_EQ(delegate.selections[1], std::make_pair(true, EventInfo::Type::dragging));
  EXPECT_EQ(delegate.selections.back(), std::make_pair(false, EventInfo::Type::mouseUp));
  EXPECT_EQ(std::count_if(delegate.selections.begin(), delegate.selections.end(), [](auto& s) { return !s.first; }), 1);
  // The current event is set only while one is being handled.
  EXPECT_EQ(view->currentEvent().type, EventInfo::Type::none);
}

TEST_F(TextViewMouseTest, APlainClickOnALinkReportsItAtReleaseAndADragDoesNot) {
  view->textStorage().addAttribute(AttrKey::link, QStringLiteral("https://example.org"), Range(7, 5));
  Mouse mouse(view);
  mouse.press(widgetPoint(8, 2));
  EXPECT_TRUE(delegate.links.empty());
  mouse.release(widgetPoint(8, 2));
  ASSERT_EQ(delegate.links.size(), 1u);
  EXPECT_EQ(delegate.links.front(), std::make_pair(QStringLiteral("https://example.org"), qsizetype(8)));
  mouse.press(widgetPoint(8, 2));
  // Index 14 is in "beta", past the link's end, so this gesture is a drag selection. The Shift
  // click after it extends the selection, and neither adds a report.
  mouse.move(widgetPoint(14, 2));
  mouse.release(widgetPoint(14, 2));
  mouse.click(widgetPoint(8, 2), 1, Qt::ShiftModifier);
  EXPECT_EQ(delegate.links.size(), 1u);
  // The pointer is a hand over the link and an I-beam over text.
  MouseEventInfo over;
  // The pointer update takes view coordinates, so the widget point is converted back.
  over.location = view->viewFromWidget(widgetPoint(8, 2));
  view->updatePointer(over);
  EXPECT_EQ(view->cursor().shape(), Qt::PointingHandCursor);
  over.location = view->viewFromWidget(widgetPoint(2, 2));
  view->updatePointer(over);
  EXPECT_EQ(view->cursor().shape(), Qt::IBeamCursor);
}

TEST_F(TextViewMouseTest, RevealScrollsTheScrollViewToTheCaret) {
  view->setSelectedRange(Range(view->textStorage().length(), 0));
  EXPECT_EQ(scroll.clipOrigin().y(), 0);  // programmatic: no reveal
  // Moves the caret from the end of the text to just before the last newline. Being a user's key,
  // it scrolls the caret into view, unlike the call above.
  QTest::keyClick(view, Qt::Key_Left);
  testwait::turn();
  const QRectF caret = view->caretRectForLocation(view->selectedRange().location, Affinity::downstream);
  EXPECT_TRUE(view->visibleRect().contains(caret));
  EXPECT_GT(scroll.clipOrigin().y(), 0);
}

}  // namespace
}  // namespace nv::platform

namespace nv::platform {
namespace {

// Takes presses on the first line away from the selection session.
class TrackingView : public TextView {
 public:
  struct Recorder : MouseTracker {
    // Points to the view's own log, so the entries can still be read after the tracker is gone.
    std::vector<EventInfo::Type>* log;
    explicit Recorder(std::vector<EventInfo::Type>* log) : log(log) {}
    void mouseDragged(TextView& view, const MouseEventInfo& event) override {
      log->push_back(event.type);
      EXPECT_EQ(view.currentEvent().type, event.type);
    }
    void mouseUp(TextView&, const MouseEventInfo& event) override { log->push_back(event.type); }
  };
  std::vector<EventInfo::Type> log;
  int finished = 0;
  void mouseDown(const MouseEventInfo& event) override {
    // A press in the top 10 units starts a tracker and skips the base method, which leaves the
    // selection untouched. Lower presses select as usual.
    if (event.location.y() < 10) {
      beginMouseTracking(std::make_unique<Recorder>(&log));
      return;
    }
    TextView::mouseDown(event);
  }
  void mouseDownFinished(const MouseEventInfo&) override { ++finished; }
};

TEST(TextViewMouseTracking, ATrackerTakesTheDragsAndTheReleaseFromQtOrAnotherSource) {
  TrackingView view;
  view.setString("some text\nmore");
  testing::showFocused(view, view);
  // A selection the press must not change; it is compared again at the end.
  view.setSelectedRange(Range(2, 0));
  QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(30, 5));
  QMouseEvent move(QEvent::MouseMove, QPointF(60, 5), view.mapToGlobal(QPointF(60, 5)), Qt::NoButton, Qt::LeftButton,
                   {});
  QApplication::sendEvent(&view, &move);
  // Events from elsewhere reach the same tracker.
  MouseEventInfo injected;
  injected.type = EventInfo::Type::dragging;
  injected.location = QPointF(80, 5);
  // Calls the handler directly, without a Qt event. The recorder also checks that the current
  // event is set for this path.
  view.mouseDragged(injected);
  QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(80, 5));
  // The press is not logged, as it only creates the tracker: one drag from Qt, one injected, then
  // the release.
  EXPECT_EQ(view.log, (std::vector<EventInfo::Type>{EventInfo::Type::dragging, EventInfo::Type::dragging,
                                                    EventInfo::Type::mouseUp}));
  EXPECT_EQ(view.selectedRange(), Range(2, 0));
  EXPECT_EQ(view.finished, 1);
  EXPECT_FALSE(view.isTrackingMouse());
  // The release must end the scheduler's tracking state as well as the view's.
  EXPECT_FALSE(Scheduler::instance().tracking());
}

}  // namespace
}  // namespace nv::platform

namespace nv::platform {
namespace {

TEST_F(TextViewMouseTest, PageKeysMoveByTheVisibleHeightAndCentringScrolls) {
  view->setSelectedRange(Range(0, 0));
  QTest::keyClick(view, Qt::Key_PageDown);
  testwait::turn();
  const QRectF caret = view->caretRectForLocation(view->selectedRange().location, Affinity::downstream);
  const qreal page = view->visibleRect().height();
  // The bounds leave room for whole lines and overlap: with a visible height of 200 the caret top
  // must lie between 160 and 260.
  EXPECT_GE(caret.top(), page * 0.8);
  EXPECT_LE(caret.top(), page * 1.3);
  // The slack of 0.01 absorbs rounding when the caret touches the edge of the visible area.
  EXPECT_TRUE(view->visibleRect().adjusted(0, -0.01, 0, 0.01).contains(caret));
  QTest::keyClick(view, Qt::Key_PageUp);
  EXPECT_EQ(view->selectedRange(), Range(0, 0));

  const qsizetype middle = view->textStorage().length() / 2;
  view->setSelectedRange(Range(middle, 0));
  // Scrolls at once: the check below runs without a turn of the event loop. The middle index, 1510
  // / 2 = 755, is far enough from both ends for the view to centre it.
  view->centerSelectionInVisibleArea();
  const QRectF centred = view->caretRectForLocation(middle, Affinity::downstream);
  EXPECT_NEAR(centred.center().y(), view->visibleRect().center().y(), 2);
}

}  // namespace
}  // namespace nv::platform
