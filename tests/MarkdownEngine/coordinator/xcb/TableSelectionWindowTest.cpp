// SPDX-License-Identifier: GPL-3.0-or-later
// Table pictures in a shown editor built through its wrapper, driven with
// real mouse events: a double click and a drag over cells selects words of
// the source and tints them over the picture (multiplied, so the glyphs stay
// dark), also inside a wide table's overlay; the tint turns inactive with
// the window; the "Table Options" button follows the pointer over the cells,
// opens the table menu for its cell and goes when the pointer or the focus
// leaves.
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyleHints>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/tables/TableHitMap.h"
#include "MarkdownEngine/view/TableMenuButton.h"
#include "MarkdownEngine/view/WideTableOverlay.h"
#include "Platform/view/HostedView.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

using platform::Range;

QString selectionWindowText() {
  return QStringLiteral(
      "Intro\n\n| Name | Notes | Price |\n| --- | --- | --- |\n| red pen | writes well | 12 |\n"
      "| blue ink | dries fast | 3 |\n\nafter the table\n");
}

QString wideSelectionWindowText() {
  QString text = QStringLiteral("Intro line.\n\n");
  text += QStringLiteral("| Alpha | Bravo | Charlie | Delta | Echo | Foxtrot | Golf | India | Juliet | Kilo |\n");
  text += QStringLiteral("| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |\n");
  text += QStringLiteral(
      "| a long first cell text | another long cell text | yet another long cell | a fourth long cell text | "
      "fifth long cell text | sixth long cell text | seventh long cell text | an eighth cell | a ninth cell | "
      "the last cell of the row |\n\nend\n");
  return text;
}

// The editor above a label and a line edit, so that the pointer and the focus can leave it.
struct SelectionWindow {
  explicit SelectionWindow(const QString& text) : host(text) {
    host.make();
    auto* below = new QLabel(QStringLiteral("Below the editor"));
    below->setMinimumHeight(40);
    field = new QLineEdit();
    host.window.layout()->addWidget(below);
    host.window.layout()->addWidget(field);
    shown = host.showActive(QSize(620, 460));
    host.coordinator->restyleDocument({Range(0, view().string().size())}, std::nullopt);
    testwait::turn();
    view().setFocus();
    testwait::turn();
  }
  NativeTextView& view() const { return host.view(); }
  QWindow* handle() const { return host.window.windowHandle(); }
  QPoint toWindow(QPointF viewPoint) const {
    return view().mapTo(&host.window, view().widgetFromView(viewPoint).toPoint());
  }
  // The window point over the caret spot of source offset `location`.
  QPoint spot(qsizetype location) const {
    const std::optional<RenderedTable> table = view().renderedTableAt(location);
    if (!table) return {};
    return toWindow(view().tableSpotRect(*table, location)->center());
  }
  QRectF image(const RenderedTable& table) const {
    return view().characterRect(table.anchor, table.map->imageSize())->translated(view().textContainerOrigin());
  }
  QRectF band(const RenderedTable& table, qsizetype row, qsizetype column) const {
    return table.map->cells().at(row * table.map->columnCount() + column).band;
  }
  qsizetype at(const QString& needle) const { return view().string().indexOf(needle); }
  bool buttonShows() const { return view().tableMenuButton && !view().tableMenuButton->isButtonHidden(); }

  test::WrapperHost host;
  QLineEdit* field = nullptr;
  bool shown = false;
};

// Presses `clicks` times at `at` as one multiple click and keeps the last press
// held (the test clock otherwise parts every release from the next press).
void tableSelectionMultiPress(QWindow* window, QPoint at, int clicks) {
  for (int i = 1; i < clicks; ++i) {
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
    QTest::lastMouseTimestamp -= QGuiApplication::styleHints()->mouseDoubleClickInterval();
  }
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
}

int selectionChannelDistance(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

TEST(TableSelectionWindowTest, DoubleClickAndDragSelectWordsAndTintThePicture) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  SelectionWindow editor(selectionWindowText());
  ASSERT_TRUE(editor.shown);
  NativeTextView& view = editor.view();
  const qsizetype writes = editor.at(QStringLiteral("writes"));
  const qsizetype dries = editor.at(QStringLiteral("dries"));
  const std::optional<RenderedTable> table = view.renderedTableAt(writes);
  ASSERT_TRUE(table);
  view.setSelectedRange(Range(editor.at(QStringLiteral("after")), 0));
  testwait::run(100);
  const QImage before = view.grab().toImage();

  int stillSelectingEnds = 0;
  bool wasSelecting = false;
  QObject::connect(&view, &platform::TextView::selectionDidChange, &view, [&] {
    if (wasSelecting && !view.isStillSelecting()) ++stillSelectingEnds;
    wasSelecting = view.isStillSelecting();
  });

  // A double click on "writes", held, dragged onto "dries" and released.
  const QPoint start = editor.spot(writes + 2);
  tableSelectionMultiPress(editor.handle(), start, 2);
  stillSelectingEnds = 0;  // the first click's release ended its own press
  EXPECT_EQ(view.selectedRange(), Range(writes, 6));
  QTest::mouseMove(editor.handle(), editor.spot(dries + 1));
  EXPECT_EQ(view.selectedRange(), Range(writes, dries + 5 - writes));
  EXPECT_TRUE(view.isStillSelecting());
  QTest::mouseRelease(editor.handle(), Qt::LeftButton, Qt::NoModifier, editor.spot(dries + 1));
  EXPECT_EQ(view.selectedRange(), Range(writes, dries + 5 - writes));
  EXPECT_FALSE(view.isStillSelecting());
  EXPECT_EQ(stillSelectingEnds, 1);

  // The tint multiplies over the picture: every pixel is the one before times the tint.
  ASSERT_GE(view.tableSelectionViews.size(), 1u);
  const TableSelectionView& tint = view.tableSelectionViews[0];
  ASSERT_FALSE(tint.hidden);
  ASSERT_FALSE(tint.rects.isEmpty());
  testwait::run(100);
  const QImage after = view.grab().toImage();
  testshot::save(editor.host.window, QStringLiteral("table-selection-words.png"));
  const QColor color = tint.color.resolved(view.effectiveAppearance());
  const QRect probe = editor.view()
                          .widgetFromView(tint.rects.first().translated(tint.frame.topLeft()))
                          .toAlignedRect()
                          .adjusted(2, 2, -2, -2);
  ASSERT_FALSE(probe.isEmpty());
  int worst = 0;
  int darkest = 255;
  for (int y = probe.top(); y <= probe.bottom(); ++y) {
    for (int x = probe.left(); x <= probe.right(); ++x) {
      const QRgb was = before.pixel(x, y);
      const QRgb expected =
          qRgb(qRed(was) * color.red() / 255, qGreen(was) * color.green() / 255, qBlue(was) * color.blue() / 255);
      worst = std::max(worst, selectionChannelDistance(after.pixel(x, y), expected));
      darkest = std::min(darkest, qGray(after.pixel(x, y)));
    }
  }
  EXPECT_LE(worst, 3);
  EXPECT_LT(darkest, 110) << "the glyphs stay dark under the tint";
  EXPECT_NE(after.pixel(probe.center()), before.pixel(probe.center()));

  // Another window in front: the tint takes the inactive colour; back, the active one.
  const platform::Color active = tint.color;
  QWidget other;
  other.resize(200, 100);
  other.move(editor.host.window.frameGeometry().topRight() + QPoint(20, 0));
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_TRUE(testwait::until([&] {
    return view.tableSelectionViews[0].color ==
           platform::Color::system(platform::SystemColor::unemphasizedSelectedTextBackgroundColor);
  }));
  testshot::save(editor.host.window, QStringLiteral("table-selection-inactive.png"));
  editor.host.window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&editor.host.window));
  EXPECT_TRUE(testwait::until([&] { return view.tableSelectionViews[0].color == active; }));

  // A triple click selects the whole cell text.
  view.setSelectedRange(Range(0, 0));
  const QPoint pen = editor.spot(editor.at(QStringLiteral("red pen")) + 1);
  tableSelectionMultiPress(editor.handle(), pen, 3);
  QTest::mouseRelease(editor.handle(), Qt::LeftButton, Qt::NoModifier, pen);
  EXPECT_EQ(view.selectedRange(), Range(editor.at(QStringLiteral("red pen")), 7));
}

TEST(TableSelectionWindowTest, DraggingInsideAWideTablesOverlaySelectsItsCells) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  SelectionWindow editor(wideSelectionWindowText());
  ASSERT_TRUE(editor.shown);
  NativeTextView& view = editor.view();
  ASSERT_TRUE(testwait::until([&] { return view.wideTableOverlays.size() == 1; }));
  const std::optional<RenderedTable> table = view.renderedTableAt(editor.at(QStringLiteral("| Alpha")));
  ASSERT_TRUE(table && table->overlay);
  WideTableOverlay& overlay = *table->overlay;
  const QRectF frame = overlay.overlayFrame();
  // The window point over the middle of a body cell's band of the overlay.
  const auto cellPoint = [&](qsizetype column) {
    const QRectF band = editor.band(*table, 1, column);
    return editor.toWindow(frame.topLeft() + band.center() - overlay.clipOrigin());
  };
  const qsizetype first = editor.at(QStringLiteral("a long first"));
  const qsizetype second = editor.at(QStringLiteral("another long"));
  const qsizetype secondEnd = second + QStringLiteral("another long cell text").size();

  // Three presses on the first cell, then a drag onto the second: both cells' texts.
  const QPoint start = cellPoint(0);
  tableSelectionMultiPress(editor.handle(), start, 3);
  EXPECT_EQ(view.selectedRange(), Range(first, QStringLiteral("a long first cell text").size()));
  QTest::mouseMove(editor.handle(), cellPoint(1));
  EXPECT_EQ(view.selectedRange(), Range(first, secondEnd - first));
  QTest::mouseRelease(editor.handle(), Qt::LeftButton, Qt::NoModifier, cellPoint(1));
  EXPECT_FALSE(view.isStillSelecting());
  EXPECT_FALSE(view.isTrackingMouse());
  EXPECT_TRUE(std::all_of(view.tableSelectionViews.cbegin(), view.tableSelectionViews.cend(),
                          [](const TableSelectionView& tint) { return tint.hidden; }))
      << "the overlay draws its own selection";
  testwait::run(100);
  testshot::save(editor.host.window, QStringLiteral("table-selection-wide.png"));

  // The pointer moving over the overlay's cells brings the Table Options button there.
  QTest::mouseMove(editor.handle(), cellPoint(2));
  ASSERT_TRUE(testwait::until([&] { return editor.buttonShows(); }));
  EXPECT_EQ(view.tableMenuButton->cell, (TableMenuCell{table->origin, 1, 2}));
  const QRectF button = view.tableMenuButton->hostedView->frame();
  EXPECT_NEAR(button.center().x(), frame.left() + editor.band(*table, 1, 2).right() - 0.5 - overlay.clipOrigin().x(),
              0.01);
  testshot::save(editor.host.window, QStringLiteral("table-options-button-wide.png"));
}

TEST(TableSelectionWindowTest, TheTableOptionsButtonFollowsThePointerAndOpensTheCellsMenu) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  SelectionWindow editor(selectionWindowText());
  ASSERT_TRUE(editor.shown);
  NativeTextView& view = editor.view();
  const qsizetype origin = editor.at(QStringLiteral("| Name"));
  const std::optional<RenderedTable> table = view.renderedTableAt(origin);
  ASSERT_TRUE(table);
  const QRectF image = editor.image(*table);
  view.setSelectedRange(Range(editor.at(QStringLiteral("Intro")), 0));

  // The pointer on the "writes well" cell: the button on its right border.
  const QRectF band = editor.band(*table, 1, 1);
  QTest::mouseMove(editor.handle(), editor.toWindow(image.topLeft() + band.center()));
  ASSERT_TRUE(testwait::until([&] { return editor.buttonShows(); }));
  TableMenuButton& button = *view.tableMenuButton;
  EXPECT_EQ(button.cell, (TableMenuCell{origin, 1, 1}));
  const QRectF frame = button.hostedView->frame();
  EXPECT_LE(frame.height(), 22);
  EXPECT_EQ(frame.width(), 10);
  EXPECT_NEAR(frame.center().x(), image.left() + band.right() - 0.5, 0.01);
  EXPECT_TRUE(button.isVisible());
  testshot::save(editor.host.window, QStringLiteral("table-options-button.png"));

  // Onto the part of the button over the next cell: it stays, hovered.
  const QPoint onButton = editor.toWindow(QPointF(frame.right() - 3, frame.center().y()));
  QTest::mouseMove(editor.handle(), onButton);
  EXPECT_TRUE(testwait::until([&] { return button.isHovered(); }));
  EXPECT_EQ(button.cell, (TableMenuCell{origin, 1, 1}));
  EXPECT_EQ(button.hostedView->frame(), frame);
  testshot::save(editor.host.window, QStringLiteral("table-options-button-hovered.png"));

  // A click opens the table menu for that cell.
  QTest::mouseClick(editor.handle(), Qt::LeftButton, Qt::NoModifier, onButton);
  ASSERT_TRUE(testwait::until([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  EXPECT_EQ(menu, button.openMenu.data());
  const QPoint buttonTopRight = button.mapToGlobal(QPoint(button.width(), 0));
  EXPECT_NEAR(menu->pos().x(), buttonTopRight.x() + 4, 1);
  EXPECT_NEAR(menu->pos().y(), buttonTopRight.y(), 1);
  testwait::run(100);
  testshot::save(*menu, QStringLiteral("table-options-menu.png"));
  QAction* insert = nullptr;
  for (QAction* item : menu->actions())
    if (item->text() == QStringLiteral("Insert Row Below")) insert = item;
  ASSERT_TRUE(insert);
  QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(insert).center());
  const QString inserted = QStringLiteral(
      "Intro\n\n| Name | Notes | Price |\n| --- | --- | --- |\n| red pen | writes well | 12 |\n|  |  |  |\n"
      "| blue ink | dries fast | 3 |\n\nafter the table\n");
  EXPECT_TRUE(testwait::until([&] { return view.string() == inserted; }));
  testwait::run(150);

  // A menu closed with the pointer still on the button keeps its hovered
  // look; closed with the pointer elsewhere, drops it.
  editor.host.coordinator->restyleDocument({Range(0, view.string().size())}, std::nullopt);
  testwait::turn();
  QTest::mouseMove(editor.handle(), editor.toWindow(image.topLeft() + band.center()));
  QTest::mouseMove(editor.handle(), onButton);
  ASSERT_TRUE(testwait::until([&] { return editor.buttonShows() && button.isHovered(); }));
  QCursor::setPos(button.mapToGlobal(button.rect().center()));
  testwait::run(100);
  ASSERT_TRUE(button.showMenu());
  ASSERT_TRUE(testwait::until([&] { return button.openMenu && button.openMenu->isVisible(); }));
  button.openMenu->close();
  ASSERT_TRUE(testwait::until([&] { return !button.openMenu; }));
  testwait::run(150);
  EXPECT_TRUE(button.isHovered());
  ASSERT_TRUE(button.showMenu());
  ASSERT_TRUE(testwait::until([&] { return button.openMenu && button.openMenu->isVisible(); }));
  QCursor::setPos(view.mapToGlobal(view.widgetFromView(view.textContainerOrigin() + QPointF(4, 6)).toPoint()));
  testwait::run(100);
  button.openMenu->close();
  EXPECT_TRUE(testwait::until([&] { return !button.isHovered(); }));

  // The pointer leaving for the label below hides the button at once.
  editor.host.coordinator->restyleDocument({Range(0, view.string().size())}, std::nullopt);
  testwait::turn();
  const std::optional<RenderedTable> again = view.renderedTableAt(origin);
  ASSERT_TRUE(again);
  QTest::mouseMove(editor.handle(),
                   editor.toWindow(editor.image(*again).topLeft() + editor.band(*again, 1, 0).center()));
  ASSERT_TRUE(testwait::until([&] { return editor.buttonShows(); }));
  QWidget* label = editor.host.window.layout()->itemAt(1)->widget();
  QTest::mouseMove(editor.handle(), label->mapTo(&editor.host.window, label->rect().center()));
  EXPECT_TRUE(testwait::until([&] { return !editor.buttonShows(); }));

  // Back on a cell, then the focus leaves for the field: hidden at once.
  QTest::mouseMove(editor.handle(),
                   editor.toWindow(editor.image(*again).topLeft() + editor.band(*again, 1, 0).center()));
  ASSERT_TRUE(testwait::until([&] { return editor.buttonShows(); }));
  editor.field->setFocus();
  EXPECT_TRUE(testwait::until([&] { return !editor.buttonShows(); }));
}

}  // namespace
}  // namespace nv
