// SPDX-License-Identifier: GPL-3.0-or-later
// The editor around its text in a real window: the placeholder shows while
// the document is empty, and the selection is painted by the centred
// overlay only while the window is active.
#include <QGuiApplication>
#include <QImage>
#include <QTest>

#include "MarkdownEngine/view/PlaceholderLabelView.h"
#include "MarkdownEngine/view/TableSelectionView.h"
#include "Platform/view/HostedView.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

// A label that exists is not enough: its hosted view must be present and not hidden, and the label
// itself visible. A missing label counts as not shown.
bool aroundWindowPlaceholderShown(NativeTextView& view) {
  PlaceholderLabelView* label = view.placeholderView;
  return label && label->hostedView && !label->hostedView->isHidden() && label->isVisible();
}

// Window pixels that carry the selection tint multiplied over the background, and
// those of them outside the overlay's rectangles.
struct AroundWindowTint {
  int inside = 0;
  int outside = 0;
};

// Counts pixels by colour in a grab of the window, so it checks what was painted and not merely
// what the overlay reports about itself. Without an overlay there are no areas, and every tinted
// pixel counts as outside.
AroundWindowTint aroundWindowTint(test::WrapperHost& host) {
  NativeTextView& view = host.view();
  const QImage image = host.window.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QColor tint = view.selectionBackgroundColor.resolved(platform::Appearance::light);
  const double a = tint.alphaF();
  // Multiplied over the editor's background, sampled where no text is.
  const QColor base = image.pixelColor(image.width() - 2, image.height() - 2);
  // Blends the multiplied colour with the background by the tint's alpha. With a background of
  // 255, a tint component of 100 and an alpha of 0.5, this gives 127.5 + 50 = 177.5.
  const auto expected = [&](int baseComponent, int c) {
    return baseComponent * (1 - a) + baseComponent * c / 255.0 * a;
  };
  QList<QRect> areas;
  if (view.selectionHighlightView) {
    const TableSelectionView& overlay = *view.selectionHighlightView;
    for (const QRectF& rect : overlay.rects) {
      // The rectangles are relative to the overlay, so they go through the view's and the widget's
      // coordinates to reach those of the window.
      const QRectF inView = rect.translated(overlay.frame.topLeft());
      const QPoint topLeft = view.mapTo(&host.window, view.widgetFromView(inView.topLeft()).toPoint());
      // One more pixel on each side absorbs the rounding to whole points, which could otherwise
      // put a tinted edge outside.
      areas.append(QRect(topLeft, inView.size().toSize()).adjusted(-1, -1, 1, 1));
    }
  }
  AroundWindowTint found;
  const qreal ratio = image.devicePixelRatio();
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // A pixel counts as tinted only if all three channels are within 10 levels of the expected
      // colour.
      if (std::abs(c.red() - expected(base.red(), tint.red())) > 10 ||
          std::abs(c.green() - expected(base.green(), tint.green())) > 10 ||
          std::abs(c.blue() - expected(base.blue(), tint.blue())) > 10)
        continue;
      // The grab is in device pixels and the areas are in logical ones: at a ratio of 2, pixel 101
      // belongs to point 50.
      const QPoint at(int(x / ratio), int(y / ratio));
      const bool inside = std::any_of(areas.begin(), areas.end(), [&](const QRect& r) { return r.contains(at); });
      ++(inside ? found.inside : found.outside);
    }
  }
  return found;
}

TEST(AroundTheTextWindowTest, PlaceholderAndCentredSelectionInARealWindow) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  test::WrapperHost host(QString{});
  host.wrapper.placeholder = platform::AttributedString(QStringLiteral("Start writing"));
  host.make();
  ASSERT_TRUE(host.showActive(QSize(600, 400)));
  NativeTextView& view = host.view();
  host.update();
  view.setFocus();
  testwait::run(100);
  EXPECT_TRUE(aroundWindowPlaceholderShown(view));
  testshot::save(host.window, QStringLiteral("around-placeholder.png"));

  QTest::keyClick(&view, Qt::Key_X);
  testwait::turn();
  host.update();
  EXPECT_FALSE(aroundWindowPlaceholderShown(view));
  // Emptying the document again shows that the placeholder follows the text and is not just a
  // matter of the first display.
  QTest::keyClick(&view, Qt::Key_Backspace);
  testwait::turn();
  host.update();
  EXPECT_TRUE(view.string().isEmpty());
  EXPECT_TRUE(aroundWindowPlaceholderShown(view));

  QTest::keyClicks(&view, QStringLiteral("First line of text"));
  QTest::keyClick(&view, Qt::Key_Return);
  QTest::keyClicks(&view, QStringLiteral("Second line here"));
  testwait::turn();
  host.update();
  // The first line is 18 characters long and its break is at 18. The range from 6 to 26 therefore
  // covers "line of text", the break and "Second ", which makes one rectangle on each of two
  // lines.
  view.setSelectedRange(platform::Range(6, 20));
  testwait::run(100);
  testshot::save(host.window, QStringLiteral("around-selection.png"));
  ASSERT_TRUE(view.selectionHighlightView);
  EXPECT_EQ(view.selectionHighlightView->rects.size(), 2);
  const AroundWindowTint active = aroundWindowTint(host);
  EXPECT_GT(active.inside, 100);
  EXPECT_EQ(active.outside, 0);

  QWidget other;
  other.resize(200, 100);
  // Placed to the right of the editor's window, so that the two do not overlap.
  other.move(host.window.geometry().right() + 40, 0);
  other.show();
  other.activateWindow();
  // The overlay can be checked only once the other window really is active, as activation on X11
  // is asynchronous.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  testwait::run(100);
  EXPECT_TRUE(view.selectionHighlightView->hidden);
  EXPECT_EQ(aroundWindowTint(host).inside + aroundWindowTint(host).outside, 0);
  testshot::save(host.window, QStringLiteral("around-inactive.png"));
}

}  // namespace
}  // namespace nv
