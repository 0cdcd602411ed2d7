// SPDX-License-Identifier: GPL-3.0-or-later
// The host's header above the text: installed, collapsed and expanded with
// an animation whose time the tests set, following the header's natural
// height, and taken out again; every height reaches the container.
#include <gtest/gtest.h>

#include <QVariantAnimation>
#include <chrono>

#include "MarkdownEngine/coordinator/ScrollingHeaderController.h"
#include "MarkdownEngine/coordinator/ScrollingHeaderHostingView.h"
#include "MarkdownEngine/view/ViewportLayout.h"
#include "Platform/textview/TextViewFrame.h"
#include "Platform/view/HostedView.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

// A header whose natural height the test sets.
class HeaderTestWidget : public QWidget {
 public:
  explicit HeaderTestWidget(int height) : height_(height) {}
  QSize sizeHint() const override { return QSize(200, height_); }
  void setNaturalHeight(int height) {
    height_ = height;
    updateGeometry();
  }

 private:
  int height_;
};

class ScrollingHeaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    header = new HeaderTestWidget(50);
    host.wrapper.header = header;
  }
  void TearDown() override { delete header.data(); }

  // Made, shown and updated once, expanded unless told otherwise.
  void start(bool expanded = true, double collapsedHeight = 20) {
    host.wrapper.headerExpanded = expanded;
    host.wrapper.headerCollapsedHeight = collapsedHeight;
    host.make();
    ASSERT_TRUE(host.show());
    host.update();
  }
  ScrollingHeaderController& controller() { return *host.coordinator->headerController; }
  qreal textTop() { return host.view().frameView()->frame().y(); }
  // Runs the animation in flight to `ms` (of 320) without the clock.
  void runAnimationTo(int ms) {
    QVariantAnimation* animation = controller().heightAnimation();
    ASSERT_NE(animation, nullptr);
    animation->pause();
    animation->setCurrentTime(ms);
  }
  void setExpanded(bool expanded, double collapsedHeight = 20) {
    host.wrapper.headerExpanded = expanded;
    host.wrapper.headerCollapsedHeight = collapsedHeight;
    host.update();
  }

  test::WrapperHost host{QStringLiteral("# Title\n\nSome text.\n")};
  QPointer<HeaderTestWidget> header;
};

TEST_F(ScrollingHeaderTest, ExpandedInstallHoldsTheMeasuredHeightAndPushesTheTextDown) {
  start();
  ScrollingHeaderController& c = controller();
  ASSERT_TRUE(c.constantConstraint && c.equalityConstraint);
  EXPECT_TRUE(c.constantConstraint->isActive);
  EXPECT_FALSE(c.equalityConstraint->isActive);
  EXPECT_DOUBLE_EQ(c.constantConstraint->constant, 50);
  EXPECT_DOUBLE_EQ(host.container().headerHeight, 50);
  EXPECT_DOUBLE_EQ(textTop(), 50 + host.view().viewportLayout().slide);
  EXPECT_EQ(c.rootView(), header.data());
  ASSERT_TRUE(c.clipView);
  EXPECT_EQ(c.clipView->frame(), QRectF(0, 0, host.container().bounds().width(), 50));
}

TEST_F(ScrollingHeaderTest, CollapsedInstallWithANegativeHeightIsZeroHigh) {
  start(false, -5);
  ScrollingHeaderController& c = controller();
  ASSERT_TRUE(c.clipView);
  EXPECT_DOUBLE_EQ(c.clipView->frame().height(), 0);
  EXPECT_DOUBLE_EQ(host.container().headerHeight, 0);
  // The header keeps its natural height; the clip cuts it off.
  EXPECT_EQ(c.hostingView->height(), 50);
}

TEST_F(ScrollingHeaderTest, CollapsingAndExpandingAnimateOverTheDurationAndMoveTheText) {
  start();
  setExpanded(false, 20);
  ScrollingHeaderController& c = controller();
  QVariantAnimation* animation = c.heightAnimation();
  ASSERT_NE(animation, nullptr);
  EXPECT_EQ(animation->duration(), 320);
  EXPECT_NE(c.animationToken, c.settledToken);
  EXPECT_EQ(c.animationTargetHeight, 20);
  runAnimationTo(160);
  // Ease in, ease out: half-way in time is half-way in height.
  EXPECT_NEAR(host.container().headerHeight, 35, 0.5);
  EXPECT_NEAR(textTop(), 35 + host.view().viewportLayout().slide, 0.5);
  runAnimationTo(40);
  EXPECT_GT(host.container().headerHeight, 48);  // slow start
  runAnimationTo(320);
  EXPECT_DOUBLE_EQ(host.container().headerHeight, 20);
  EXPECT_EQ(c.animationToken, c.settledToken);
  EXPECT_FALSE(c.animationTargetHeight);

  setExpanded(true, 20);
  runAnimationTo(320);
  EXPECT_DOUBLE_EQ(host.container().headerHeight, 50);
  EXPECT_EQ(c.animationToken, c.settledToken);

  // The same expanded state again changes nothing.
  const int token = c.animationToken;
  setExpanded(true, 20);
  EXPECT_EQ(c.animationToken, token);
  EXPECT_EQ(c.heightAnimation(), nullptr);
}

TEST_F(ScrollingHeaderTest, OnlyTheLastOfTwoQuickAnimationsSettles) {
  start();
  ScrollingHeaderController& c = controller();
  setExpanded(false, 20);
  const int first = c.animationToken;
  runAnimationTo(100);
  setExpanded(true, 20);
  const int second = c.animationToken;
  EXPECT_NE(first, second);
  c.finishHeightAnimation(first, &host.container());  // a late completion
  EXPECT_NE(c.settledToken, first);
  EXPECT_EQ(c.animationTargetHeight, 50);
  runAnimationTo(320);
  EXPECT_EQ(c.settledToken, second);
  EXPECT_DOUBLE_EQ(host.container().headerHeight, 50);
}

TEST_F(ScrollingHeaderTest, ExpandingToANaturalHeightBelowTheCollapsedOneStopsAtTheCollapsed) {
  start(false, 20);
  header->setNaturalHeight(10);
  setExpanded(true, 30);
  EXPECT_EQ(controller().animationTargetHeight, 30);
}

TEST_F(ScrollingHeaderTest, CollapsedHeightChangesWhileCollapsed) {
  start(false, 40);
  ScrollingHeaderController& c = controller();
  ASSERT_EQ(c.animationToken, c.settledToken);
  EXPECT_DOUBLE_EQ(host.container().headerHeight, 40);
  setExpanded(false, 40.3);
  EXPECT_DOUBLE_EQ(host.container().headerHeight, 40);
  setExpanded(false, 60);
  EXPECT_DOUBLE_EQ(host.container().headerHeight, 60);
  EXPECT_EQ(c.heightAnimation(), nullptr);
  EXPECT_EQ(c.animationToken, c.settledToken);

  // In flight to 40, a new collapsed height of 60... from the expanded state.
  setExpanded(true, 40);
  runAnimationTo(320);
  setExpanded(false, 40);
  runAnimationTo(100);
  const int toForty = c.animationToken;
  setExpanded(false, 60);
  EXPECT_NE(c.animationToken, toForty);
  EXPECT_EQ(c.animationTargetHeight, 60);
  runAnimationTo(320);
  EXPECT_DOUBLE_EQ(host.container().headerHeight, 60);
}

TEST_F(ScrollingHeaderTest, AGrowingHeaderAnimatesButJumpsAfterADocumentSwitchOrDuringALiveResize) {
  host.documents[QStringLiteral("doc-2")] = QStringLiteral("Other text.\n");
  start();
  ScrollingHeaderController& c = controller();
  c.snapHeightChangesUntil.reset();
  header->setNaturalHeight(80);
  ASSERT_TRUE(testwait::until([&] { return c.heightAnimation() != nullptr; }, 2000));
  EXPECT_EQ(c.animationTargetHeight, 80);
  runAnimationTo(320);
  EXPECT_DOUBLE_EQ(host.container().headerHeight, 80);

  // A document switch opens the snap window: the new height is taken at once.
  const auto switched = std::chrono::steady_clock::now();
  host.showDocument(QStringLiteral("doc-2"));
  ASSERT_TRUE(c.snapHeightChangesUntil);
  EXPECT_GT(*c.snapHeightChangesUntil, switched + std::chrono::milliseconds(150));
  EXPECT_LE(*c.snapHeightChangesUntil, std::chrono::steady_clock::now() + std::chrono::milliseconds(200));
  // Held open here so that a slow machine does not close it before the height changes.
  c.snapHeightChangesUntil = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  header->setNaturalHeight(110);
  ASSERT_TRUE(testwait::until([&] { return host.container().headerHeight == 110; }, 2000));
  EXPECT_EQ(c.heightAnimation(), nullptr);
  EXPECT_EQ(c.animationToken, c.settledToken);

  // So does a live resize.
  c.snapHeightChangesUntil = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  host.window.resize(640, 420);
  ASSERT_TRUE(testwait::until([&] { return host.container().inLiveResize(); }, 2000));
  header->setNaturalHeight(140);
  ASSERT_TRUE(testwait::until([&] { return host.container().headerHeight == 140; }, 2000));
  EXPECT_EQ(c.heightAnimation(), nullptr);
}

TEST_F(ScrollingHeaderTest, UninstallingDuringAnAnimationDropsTheHeightAtOnceAndHandsTheHeaderBack) {
  start();
  setExpanded(false, 20);
  std::shared_ptr<ScrollingHeaderController> kept = host.coordinator->headerController;
  const int token = kept->animationToken;
  runAnimationTo(100);
  host.wrapper.header = nullptr;
  host.update();
  EXPECT_FALSE(host.coordinator->headerController);
  EXPECT_DOUBLE_EQ(host.container().headerHeight, 0);
  EXPECT_DOUBLE_EQ(textTop(), host.view().viewportLayout().slide);
  EXPECT_FALSE(kept->clipView);
  kept->finishHeightAnimation(token, &host.container());
  EXPECT_DOUBLE_EQ(host.container().headerHeight, 0);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->parentWidget(), nullptr);

  // Given again, it is shown again, collapsed as the host asks.
  host.wrapper.header = header;
  host.update();
  EXPECT_EQ(host.coordinator->headerController->rootView(), header.data());
  EXPECT_DOUBLE_EQ(host.container().headerHeight, 20);
}

TEST_F(ScrollingHeaderTest, AnotherHeaderReplacesTheShownOne) {
  start();
  auto* other = new HeaderTestWidget(70);
  host.wrapper.header = other;
  host.update();
  EXPECT_EQ(controller().rootView(), other);
  EXPECT_EQ(header->parentWidget(), nullptr);
  // A new document was not shown, so the new height animates.
  ASSERT_TRUE(testwait::until([&] { return controller().animationTargetHeight == 70; }, 2000));
  runAnimationTo(320);
  EXPECT_DOUBLE_EQ(host.container().headerHeight, 70);
}

}  // namespace
}  // namespace nv
