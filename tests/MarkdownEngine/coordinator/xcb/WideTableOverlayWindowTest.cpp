// SPDX-License-Identifier: GPL-3.0-or-later
// A table wider than a shown editor built through its wrapper scrolls
// sideways in an overlay over the text: horizontal wheel movement scrolls the
// table, vertical movement the document; the offset survives scrolling away
// and back and an edit; folding the section or widening the window removes
// the overlay; Tab and Shift-Tab keep the caret's cell in view.
#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/styling/LayoutBridge.h"
#include "MarkdownEngine/tables/TableHitMap.h"
#include "MarkdownEngine/view/WideTableOverlay.h"
#include "Platform/view/HostedView.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

using platform::Range;

QString wideTableWindowText() {
  QString text = QStringLiteral("# Prices\n\nIntro line.\n\n");
  text += QStringLiteral(
      "| Alpha | Bravo | Charlie | Delta | Echo | Foxtrot | Golf | India | Juliet | Kilo | Lima | Mike | Hotel |\n");
  text += QStringLiteral("| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |\n");
  for (int row = 0; row < 3; ++row)
    text += QStringLiteral(
        "| a long first cell text | another long cell text | yet another long cell | a fourth long cell text | "
        "fifth long cell text | sixth long cell text | seventh long cell text | an eighth cell | a ninth cell | "
        "a tenth cell | the eleventh | the twelfth | last cell of the row |\n");
  text += QStringLiteral("\n# After\n\n");
  for (int i = 0; i < 80; ++i) text += QStringLiteral("Paragraph %1 below the table.\n\n").arg(i);
  return text;
}

WideTableOverlay* onlyWideTableOverlay(const NativeTextView& view) {
  if (view.wideTableOverlays.size() != 1) return nullptr;
  return view.wideTableOverlays.begin()->second.data();
}

void wheelOver(QWidget* target, QPoint delta) {
  const QPointF at(target->width() / 2.0, target->height() / 2.0);
  QWheelEvent event(at, target->mapToGlobal(at), delta, delta, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &event);
}

TEST(WideTableOverlayWindowTest, AWideTableScrollsSidewaysInItsOverlay) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  test::WrapperHost host(wideTableWindowText());
  host.make();
  ASSERT_TRUE(host.showActive(QSize(500, 420)));
  NativeTextView& view = host.view();
  host.coordinator->restyleDocument({Range(0, view.string().size())}, std::nullopt);
  view.setFocus();
  testwait::turn();

  WideTableOverlay* overlay = onlyWideTableOverlay(view);
  ASSERT_NE(overlay, nullptr);
  const qsizetype tableStart = view.string().indexOf(QStringLiteral("| Alpha"));
  ASSERT_TRUE(overlay->tableImageView->picture);
  EXPECT_GT(overlay->tableImageView->picture->size().width(), 1000);
  // The overlay starts at the text column's left edge.
  EXPECT_NEAR(overlay->overlayFrame().left(), view.textContainerOrigin().x(), 1.0);
  EXPECT_NEAR(overlay->overlayFrame().width(), view.textContainer().size().width(), 0.5);
  EXPECT_GE(overlay->anchorTextLocation, tableStart);
  testshot::save(host.window, "wide-table-overlay-start.png");

  // Horizontal wheel movement scrolls the table, vertical the document.
  const qreal documentY = host.scroll->clipOrigin().y();
  wheelOver(overlay->viewport(), QPoint(-300, 0));
  testwait::turn();
  const qreal offset = overlay->clipOrigin().x();
  EXPECT_GT(offset, 100);
  EXPECT_EQ(overlay->clipOrigin().y(), 0);
  EXPECT_EQ(host.scroll->clipOrigin().y(), documentY);
  testshot::save(host.window, "wide-table-overlay-scrolled.png");
  wheelOver(overlay->viewport(), QPoint(0, -120));
  testwait::turn();
  EXPECT_GT(host.scroll->clipOrigin().y(), documentY);
  EXPECT_EQ(overlay->clipOrigin().x(), offset);
  EXPECT_EQ(view.tableHorizontalScrollOffsets.at(overlay->sourceID), offset);

  // Far away and back: the table opens at the same offset.
  for (int i = 0; i < 40; ++i) host.wheel(400);
  testwait::until([&] { return view.wideTableOverlays.empty(); }, 2000);
  for (int i = 0; i < 60; ++i) host.wheel(-400);
  testwait::turn();
  ASSERT_TRUE(testwait::until([&] { return onlyWideTableOverlay(view) != nullptr; }));
  overlay = onlyWideTableOverlay(view);
  EXPECT_EQ(overlay->clipOrigin().x(), offset);

  // An edit above the table keeps it.
  view.setSelectedRange(Range(view.string().indexOf(QStringLiteral("Intro")), 0));
  QTest::keyClicks(&view, QStringLiteral("New "));
  testwait::turn();
  ASSERT_TRUE(testwait::until([&] { return onlyWideTableOverlay(view) != nullptr; }));
  overlay = onlyWideTableOverlay(view);
  EXPECT_EQ(overlay->clipOrigin().x(), offset);

  // Tab to the last cell: its caret ends 24 pt from the right edge; Shift-Tab back to the start.
  const qsizetype firstCell = view.string().indexOf(QStringLiteral("Alpha"));
  view.setSelectedRange(Range(firstCell, 0));
  testwait::turn();
  for (int i = 0; i < 12; ++i) QTest::keyClick(&view, Qt::Key_Tab);
  testwait::turn();
  overlay = onlyWideTableOverlay(view);
  ASSERT_NE(overlay, nullptr);
  const qsizetype lastCell = view.string().indexOf(QStringLiteral("Hotel"));
  EXPECT_GE(view.selectedRange().location, lastCell);
  EXPECT_LE(view.selectedRange().end(), lastCell + 5);
  const std::optional<RenderedTable> table = view.renderedTableAt(lastCell);
  ASSERT_TRUE(table);
  const std::optional<qsizetype> spot = table->map->spotIndex(view.selectedRange().end() - table->origin);
  ASSERT_TRUE(spot);
  const qreal caretX = table->map->spots().at(*spot).x;
  // 24 pt right of the caret, unless the picture ends sooner.
  const qreal pictureWidth = overlay->tableImageView->frame().width();
  EXPECT_NEAR(overlay->clipBounds().right(), std::min(caretX + 24, pictureWidth), 1.0);
  EXPECT_GT(overlay->clipBounds().left(), 0);
  testshot::save(host.window, "wide-table-overlay-last-cell.png");
  for (int i = 0; i < 12; ++i) QTest::keyClick(&view, Qt::Key_Backtab, Qt::ShiftModifier);
  testwait::turn();
  EXPECT_LE(overlay->clipOrigin().x(), 0);
  testshot::save(host.window, "wide-table-overlay-back.png");

  // Folding the section hides the table: no overlay while folded.
  const qsizetype after = view.string().indexOf(QStringLiteral("# After"));
  view.applyHeadingFolds({HeadingFold{0, Range(9, after - 9)}});
  view.synchronizeWideTableOverlays();
  testwait::turn();
  EXPECT_TRUE(view.wideTableOverlays.empty());
  view.applyHeadingFolds({});
  view.synchronizeWideTableOverlays();
  testwait::turn();
  EXPECT_NE(onlyWideTableOverlay(view), nullptr);

  // A window wide enough for the table removes the overlay.
  host.window.resize(1400, 420);
  ASSERT_TRUE(testwait::until([&] { return view.wideTableOverlays.empty(); }, 3000));
  testshot::save(host.window, "wide-table-overlay-widened.png");
}

}  // namespace
}  // namespace nv
