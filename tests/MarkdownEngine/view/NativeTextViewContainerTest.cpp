// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QMimeData>
#include <QMouseEvent>

#include "tests/support/EditorViewStack.h"
#include "tests/support/TextViewFixture.h"

namespace nv {
namespace {

// Records the hover hooks it is asked for.
class RecordingContainer : public NativeTextViewContainer {
 public:
  struct Call {
    QString hook;
    // For a shift, y holds the distance and x is 0; hiding the table button leaves the point at
    // zero.
    QPointF point;
    bool hidesAll = false;
  };
  std::vector<Call> calls;
  // Counts only the nested restacks that left the text view's frame as it was, not every attempt.
  int restacksInsideShift = 0;

  // The overrides only record and do not call the base class, so a test sees which hooks were
  // asked for, and in what order, without their usual effects.
  void updateHeadingFoldHover(QPointF point, bool hidesAll) override {
    calls.push_back({QStringLiteral("fold"), point, hidesAll});
  }
  void updateTableMenuButton(QPointF point) override { calls.push_back({QStringLiteral("table"), point}); }
  void hideTableMenuButton() override { calls.push_back({QStringLiteral("hideTable"), {}}); }
  void shiftWideTableOverlays(qreal dy) override {
    calls.push_back({QStringLiteral("shift"), QPointF(0, dy)});
    // A restack asked for while one runs does nothing.
    const QRectF before = textView()->frameView()->frame();
    // This runs while the outer restack is still in progress. The frame is compared before and
    // after to show that the nested call moved nothing.
    restack(true);
    if (textView()->frameView()->frame() == before) ++restacksInsideShift;
  }
};

class ContainerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stack.view->setTypingAttributes(platform::AttributeDict{{platform::AttrKey::font, platform::testing::testFont()}});
    stack.view->baseFont = platform::testing::testFont();
    platform::testing::showFocused(*stack.scroll, *stack.view, QSize(400, 300));
    stack.fitWidth();
  }
  // Declared before the stack on purpose. Members are initialised in order of declaration, and the
  // stack's initialiser reads this pointer.
  RecordingContainer* container = new RecordingContainer;
  test::EditorViewStack stack{container};
};

TEST_F(ContainerTest, ContentHeightRoundsUpAndNeverGoesBelowTheHeader) {
  container->headerHeight = 44;
  // The height is header plus content plus overscroll, rounded up: 44 + 100.2 gives 145, and so
  // does 44 + 60 + 40.5. A content height of -10 would give 34, so the header's 44 is used.
  const struct {
    qreal content, overscroll, expected;
  } cases[] = {{0, 0, 44}, {-10, 0, 44}, {100.2, 0, 145}, {60, 40.5, 145}, {100, 0, 144}};
  for (const auto& c : cases) {
    stack.view->baseContentHeight = c.content;
    stack.view->activeBottomOverscroll = c.overscroll;
    EXPECT_EQ(container->contentHeight(), c.expected) << c.content << " + " << c.overscroll;
  }
}

TEST_F(ContainerTest, RestackPutsTheTextBelowTheHeaderAndSlideWithinTolerances) {
  stack.view->setString(QStringLiteral("short\n"));
  stack.view->refreshViewportLayout();
  const qreal clip = stack.scroll->clipBounds().height();
  // A short text still fills the clip.
  EXPECT_EQ(container->frame().height(), clip);

  container->headerHeight = 44;
  stack.layout().slide = 3.5;
  // Calls recorded during the set-up and the first layout are dropped, so the count below belongs
  // to this restack alone.
  container->calls.clear();
  container->restack();
  // The top is the header's 44 plus the slide's 3.5.
  EXPECT_EQ(stack.view->frameView()->frame().topLeft(), QPointF(0, 47.5));
  ASSERT_EQ(container->calls.size(), 1u);
  EXPECT_EQ(container->calls[0].hook, QStringLiteral("shift"));
  EXPECT_EQ(container->calls[0].point.y(), 47.5);
  EXPECT_EQ(container->restacksInsideShift, 1);

  // 0.01 pt of origin and 0.5 pt of height are left alone.
  stack.layout().slide = 3.505;
  // The new origin would be 47.505, only 0.005 away, so the view stays at 47.5.
  container->restack();
  EXPECT_EQ(stack.view->frameView()->frame().y(), 47.5);
  // The text view now ends exactly at the bottom of the clip. With 0.4 more the difference is
  // under half a point and the container keeps its height; with the full clip height it grows by
  // the 47.5 above the text.
  stack.view->frameView()->applyFrameSize(QSizeF(stack.view->frame().width(), clip - 47.5));
  container->restack();
  EXPECT_EQ(container->frame().height(), clip);
  stack.view->frameView()->applyFrameSize(QSizeF(stack.view->frame().width(), clip - 47.5 + 0.4));
  container->restack();
  EXPECT_EQ(container->frame().height(), clip);
  stack.view->frameView()->applyFrameSize(QSizeF(stack.view->frame().width(), clip));
  container->restack();
  EXPECT_EQ(container->frame().height(), clip + 47.5);

  // Fitting its content, the container is as tall as the text view reaches.
  auto configuration = stack.view->configuration();
  configuration.heightBehavior = MarkdownEditorConfiguration::HeightBehavior::fitsContent;
  stack.view->setConfiguration(configuration);
  // In this mode the container no longer fills the clip: 47.5 above the text plus its height of 30
  // gives 77.5.
  stack.view->frameView()->applyFrameSize(QSizeF(stack.view->frame().width(), 30));
  container->restack();
  EXPECT_EQ(container->frame().height(), 77.5);
}

TEST_F(ContainerTest, ANewContainerWidthResizesTheTextView) {
  container->setFrameSize(QSizeF(250, container->frame().height()));
  EXPECT_EQ(stack.view->frame().width(), 250);
}

TEST_F(ContainerTest, PointerOverTheViewportDrivesTheHoverHooks) {
  // Events carry positions in the view, but the hooks receive window coordinates, so this offset
  // is added to each expected point.
  const QPointF inWindow = stack.view->mapTo(stack.view->window(), QPointF(0, 0));
  // The hooks one event called.
  const auto callsOf = [&](QEvent& event) {
    // Clearing first and returning a copy lets each event be judged by itself.
    container->calls.clear();
    QCoreApplication::sendEvent(stack.view, &event);
    return container->calls;
  };
  QEnterEvent enter(QPointF(30, 40), QPointF(30, 40), stack.view->mapToGlobal(QPointF(30, 40)));
  auto calls = callsOf(enter);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].hook, QStringLiteral("fold"));
  EXPECT_EQ(calls[0].point, inWindow + QPointF(30, 40));
  EXPECT_FALSE(calls[0].hidesAll);
  EXPECT_EQ(calls[1].hook, QStringLiteral("table"));
  EXPECT_EQ(calls[1].point, inWindow + QPointF(30, 40));

  QMouseEvent move(QEvent::MouseMove, QPointF(50, 60), stack.view->mapToGlobal(QPointF(50, 60)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  calls = callsOf(move);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].hook, QStringLiteral("fold"));
  EXPECT_EQ(calls[0].point, inWindow + QPointF(50, 60));
  EXPECT_EQ(calls[1].hook, QStringLiteral("table"));

  QEvent leave(QEvent::Leave);
  calls = callsOf(leave);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].hook, QStringLiteral("fold"));
  EXPECT_TRUE(calls[0].hidesAll);
  EXPECT_EQ(calls[1].hook, QStringLiteral("hideTable"));

  container->calls.clear();
  // Without an event of its own, a refresh asks only for the fold hook and leaves the table button
  // alone.
  container->refreshHeadingFoldHover();
  ASSERT_EQ(container->calls.size(), 1u);
  EXPECT_FALSE(container->calls[0].hidesAll);
}

TEST_F(ContainerTest, DroppedFilesGoToTheTextView) {
  EXPECT_TRUE(container->registeredDraggedTypes().contains(QStringLiteral("text/uri-list")));
  QList<QUrl> opened;
  stack.view->onOpenFiles = [&](const QList<QUrl>& files) { opened = files; };
  QMimeData data;
  // One local file and one web address are dropped together. The drag is accepted because of the
  // file, and only the file is passed on to be opened.
  data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.md")), QUrl(QStringLiteral("https://example.com/b.md"))});
  platform::DragInfo drag;
  drag.mimeData = &data;
  EXPECT_EQ(container->draggingEntered(drag), platform::DragOperation::copy);
  EXPECT_TRUE(container->performDragOperation(drag));
  EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/a.md"))});

  QMimeData text;
  text.setText(QStringLiteral("plain"));
  // The same drag now carries plain text without any file, so it is refused both on entering and
  // on dropping.
  drag.mimeData = &text;
  EXPECT_EQ(container->draggingEntered(drag), platform::DragOperation::none);
  EXPECT_FALSE(container->performDragOperation(drag));
}

}  // namespace
}  // namespace nv
