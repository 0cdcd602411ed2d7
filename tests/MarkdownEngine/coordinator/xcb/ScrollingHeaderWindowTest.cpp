// SPDX-License-Identifier: GPL-3.0-or-later
// The host's header in a real window: an empty editor shows its placeholder
// below the header, typing hides it, and collapsing the header (at set
// animation times) moves the text up with it; expanding brings it back.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QVariantAnimation>

#include "MarkdownEngine/coordinator/ScrollingHeaderController.h"
#include "MarkdownEngine/view/PlaceholderLabelView.h"
#include "MarkdownEngine/view/ViewportLayout.h"
#include "Platform/textview/TextViewFrame.h"
#include "Platform/view/HostedView.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

// Used both to paint the band and to recognise it in the screenshot. The comparison is exact, so
// the two must stay the same colour.
QColor headerWindowColour() { return QColor(40, 110, 200); }

// A header of a fixed natural height filled with one colour.
class HeaderWindowBand : public QWidget {
 public:
  // The height of 60 is the expanded header height that the test expects; changing it also changes
  // the halfway value of 40.
  QSize sizeHint() const override { return QSize(300, 60); }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), headerWindowColour()); }
};

// Rows of the window, from the top, whose middle pixel is the header's colour.
int headerWindowRows(test::WrapperHost& host) {
  // The grabbed image is in device pixels, so the count is divided by the pixel ratio: 120
  // matching rows at a ratio of 2 are a header 60 high. Counting stops at the first row of another
  // colour, so only a band touching the top of the window counts.
  const QImage image = host.window.grab().toImage();
  const qreal ratio = image.devicePixelRatio();
  int rows = 0;
  while (rows < image.height() && image.pixelColor(image.width() / 2, rows) == headerWindowColour()) ++rows;
  return int(std::lround(rows / ratio));
}

// The label may exist while its content is hidden, so the hosted view is checked as well as the
// label itself.
bool headerWindowPlaceholderShown(NativeTextView& view) {
  PlaceholderLabelView* label = view.placeholderView;
  return label && label->hostedView && !label->hostedView->isHidden() && label->isVisible();
}

TEST(ScrollingHeaderWindowTest, PlaceholderBelowTheHeaderAndCollapsingMovesTheText) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  test::WrapperHost host(QString{});
  host.wrapper.placeholder = platform::AttributedString(QStringLiteral("Start writing"));
  auto* band = new HeaderWindowBand;
  host.wrapper.header = band;
  // With 60 as the natural height, the animation covers 40, and its middle lies at 60 - 20 = 40.
  host.wrapper.headerCollapsedHeight = 20;
  host.make();
  ASSERT_TRUE(host.showActive(QSize(600, 400)));
  host.update();
  NativeTextView& view = host.view();
  view.setFocus();
  testwait::run(100);
  testshot::save(host.window, QStringLiteral("header-placeholder.png"));

  EXPECT_DOUBLE_EQ(host.container().headerHeight, 60);
  EXPECT_EQ(headerWindowRows(host), 60);
  ASSERT_TRUE(headerWindowPlaceholderShown(view));
  EXPECT_GE(view.placeholderView->mapTo(&host.window, QPoint()).y(), 60);

  // One character is typed and removed again to see the placeholder go and come back. `update`
  // follows each change so that the wrapper is applied to the new text before the label is
  // checked.
  QTest::keyClick(&view, Qt::Key_X);
  testwait::turn();
  host.update();
  EXPECT_FALSE(headerWindowPlaceholderShown(view));
  QTest::keyClick(&view, Qt::Key_Backspace);
  testwait::turn();
  host.update();
  EXPECT_TRUE(headerWindowPlaceholderShown(view));
  QTest::keyClicks(&view, QStringLiteral("Text under the header"));
  testwait::turn();
  host.update();

  ScrollingHeaderController& controller = *host.coordinator->headerController;
  // Taken while the header is fully open and then used as a constant: the text's frame is expected
  // at header height plus `slide` at each height checked, for example 40 + `slide` halfway.
  const qreal slide = view.viewportLayout().slide;
  // Pausing first makes the height depend on the time set here and not on the clock; the short
  // wait lets layout and painting follow. The animation is fetched on each call, since expanding
  // may use a different one from collapsing. A failed assertion leaves only this lambda, not the
  // test.
  const auto runTo = [&](int ms) {
    QVariantAnimation* animation = controller.heightAnimation();
    ASSERT_NE(animation, nullptr);
    animation->pause();
    animation->setCurrentTime(ms);
    testwait::run(50);
  };
  host.wrapper.headerExpanded = false;
  host.update();
  ASSERT_NE(controller.heightAnimation(), nullptr);
  EXPECT_EQ(controller.heightAnimation()->duration(), 320);
  // Half of the 320 duration, so the height should be halfway from 60 to 20. The row count gets a
  // wider tolerance because it can only be whole rows.
  runTo(160);
  EXPECT_NEAR(host.container().headerHeight, 40, 0.5);
  EXPECT_NEAR(view.frameView()->frame().y(), 40 + slide, 0.5);
  EXPECT_NEAR(headerWindowRows(host), 40, 1);
  testshot::save(host.window, QStringLiteral("header-collapsing.png"));
  runTo(320);
  EXPECT_DOUBLE_EQ(host.container().headerHeight, 20);
  EXPECT_EQ(headerWindowRows(host), 20);
  EXPECT_NEAR(view.frameView()->frame().y(), 20 + slide, 0.5);
  testshot::save(host.window, QStringLiteral("header-collapsed.png"));

  // Back to the open state through the same path; the text is compared at the end because the
  // header's movement must not alter it.
  host.wrapper.headerExpanded = true;
  host.update();
  runTo(320);
  EXPECT_DOUBLE_EQ(host.container().headerHeight, 60);
  EXPECT_EQ(headerWindowRows(host), 60);
  EXPECT_NEAR(view.frameView()->frame().y(), 60 + slide, 0.5);
  EXPECT_EQ(view.string(), QStringLiteral("Text under the header"));
}

}  // namespace
}  // namespace nv
