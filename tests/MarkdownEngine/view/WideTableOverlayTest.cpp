// SPDX-License-Identifier: GPL-3.0-or-later
// The wide-table overlay on its own: where revealing a caret scrolls it,
// that it never scrolls vertically, which wheel movement it keeps, and the
// anchor answered for a click on a picture without a hit map.
#include <gtest/gtest.h>

#include <QWheelEvent>

#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/WideTableOverlay.h"
#include "Platform/text/TextStorage.h"
#include "Platform/view/ThinScrollBar.h"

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
  // Its scroller is the thin one.
  EXPECT_NE(qobject_cast<platform::ThinScrollBar*>(overlay.horizontalScrollBar()), nullptr);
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

TEST(WideTableOverlayTest, AnEditedTableCarriesItsOffsetToItsNewSourceID) {
  // Two tables: ID 20 at 5 (re-rendered as 21 in some cases) and ID 30 at 20.
  struct Case {
    const char* name;
    qint64 idAtFirstTable;  // the ID the text now holds at 5
    qsizetype staleAnchor;  // where the overlay of ID 20 stood
    bool carried;
  };
  const Case cases[] = {
      {"same anchor, the old ID gone from the text: carried", 21, 5, true},
      {"the old ID still in the text: kept apart", 20, 5, false},
      {"another anchor: kept apart", 21, 12, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    NativeTextView view;
    view.setString(QStringLiteral("text\n| a | b |\nmid\n| c | d |\n"));
    view.textStorage().addAttribute(attr::scrollableBlockSourceID(), test.idAtFirstTable, platform::Range(5, 1));
    view.textStorage().addAttribute(attr::scrollableBlockSourceID(), qint64(30), platform::Range(20, 1));
    const QList<platform::Range> anchors = {platform::Range(5, 1), platform::Range(20, 1)};

    WideTableOverlay stale(20, wideTablePicture(1200), &view, test.staleAnchor);
    stale.resize(400, 100);
    stale.scrollToPoint(QPointF(320, 0));
    WideTableOverlay other(30, wideTablePicture(1200), &view, 20);
    view.wideTableOverlays = {{20, &stale}, {30, &other}};
    view.tableHorizontalScrollOffsets = {{20, 320}, {30, 75}};

    view.carryOverTableScrollOffset(5, 21, anchors);
    if (test.carried) {
      EXPECT_EQ(view.tableHorizontalScrollOffsets, (std::map<qint64, qreal>{{21, 320}, {30, 75}}));
    } else {
      EXPECT_EQ(view.tableHorizontalScrollOffsets, (std::map<qint64, qreal>{{20, 320}, {30, 75}}));
    }
    view.wideTableOverlays.clear();
  }
}

}  // namespace
}  // namespace nv
