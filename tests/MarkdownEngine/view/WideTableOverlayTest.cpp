// The wide-table overlay on its own: where revealing a caret scrolls it,
// that it never scrolls vertically, which wheel movement it keeps, and the
// anchor answered for a click on a picture without a hit map.
#include <gtest/gtest.h>

#include <QWheelEvent>

#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/WideTableOverlay.h"

namespace nv {
namespace {

platform::PictureRef wideTablePicture(qreal width) {
  return platform::Picture::fromDrawing(QSizeF(width, 100), [](QPainter&, const QRectF&) {});
}

struct WideTableRevealCase {
  const char* name;
  qreal startX;  // clip x before the reveal
  qreal caretX;
  qreal cellMinX;
  qreal expectedX;
};

TEST(WideTableOverlayTest, RevealCaretKeepsA24PointMargin) {
  // A 400 pt wide overlay over a 1200 pt picture.
  const WideTableRevealCase cases[] = {
      {"visible with margins: unchanged", 100, 300, 250, 100},
      {"right of the view: 24 pt from the right edge", 0, 900, 850, 900 + 24 - 400},
      {"left, cell and caret fit: the cell's edge 24 pt in", 600, 300, 250, 250 - 24},
      {"left, the cell is too wide: the caret 24 pt in", 600, 500, 50, 500 - 24},
      {"near the start: back to the left inset", 600, 20, 0, 0},
      {"past the end: clamped to the picture", 0, 1190, 1100, 1200 - 400},
  };
  for (const WideTableRevealCase& test : cases) {
    SCOPED_TRACE(test.name);
    WideTableOverlay overlay(1, wideTablePicture(1200), nullptr, 0);
    overlay.resize(400, 100);
    overlay.show();
    ASSERT_EQ(overlay.clipBounds().width(), 400);
    overlay.scrollToPoint(QPointF(test.startX, 0));
    overlay.revealCaret(test.caretX, test.cellMinX, 24);
    EXPECT_NEAR(overlay.clipOrigin().x(), test.expectedX, 0.01);
  }
}

TEST(WideTableOverlayTest, ScrollsSidewaysOnly) {
  WideTableOverlay overlay(7, wideTablePicture(1200), nullptr, 0);
  overlay.resize(400, 100);
  overlay.scrollToPoint(QPointF(50, 30));
  overlay.layout();
  EXPECT_EQ(overlay.clipOrigin(), QPointF(50, 0));

  const auto wheel = [&](QPoint delta) {
    QWheelEvent event(QPointF(10, 10), QPointF(10, 10), delta, delta, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    return overlay.scrollWheel(&event);
  };
  EXPECT_FALSE(wheel(QPoint(10, -40)));  // mostly vertical: the document's
  EXPECT_EQ(overlay.clipOrigin().x(), 50);
  EXPECT_TRUE(wheel(QPoint(-80, 10)));
  EXPECT_EQ(overlay.clipOrigin().x(), 130);
}

TEST(WideTableOverlayTest, AClickOnAPictureWithoutAHitMapMeansTheAnchor) {
  NativeTextView view;
  view.setString(QStringLiteral("text\n| a | b |\n"));
  WideTableOverlay overlay(3, wideTablePicture(600), &view, 5);
  EXPECT_EQ(overlay.tableImageView->sourceLocation(QPointF(200, 20), true), 5);
  // Without a text view there is nothing to answer.
  WideTableOverlay orphan(4, wideTablePicture(600), nullptr, 5);
  EXPECT_EQ(orphan.tableImageView->sourceLocation(QPointF(200, 20), true), std::nullopt);
}

}  // namespace
}  // namespace nv
