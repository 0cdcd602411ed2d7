// SPDX-License-Identifier: GPL-3.0-or-later
// A shown editor built through its wrapper with tables drawn as pictures:
// real keys move the caret from cell to cell, Tab in the last cell adds a
// row, Backspace after a "<BR/>" removes the tag, and real clicks place the
// caret, select a word or a cell, and fill a row's missing cells.
#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/tables/TableHitMap.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

using platform::Range;

QString tableWindowText() {
  return QStringLiteral(
      "| a | bb | c |\n| --- | --- | --- |\n| one more | two | three |\n| four<BR/>x | five | six |\n\n"
      "| p | q |\n| --- | --- |\n| r |\n\nafter\n");
}

class TableCaretWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    host = std::make_unique<test::WrapperHost>(tableWindowText());
    host->make();
    ASSERT_TRUE(host->show(QSize(700, 500)));
    host->window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host->window));
    restyle();
    view().setFocus();
  }
  void restyle() {
    host->coordinator->restyleDocument({Range(0, view().string().size())}, std::nullopt);
    testwait::run(50);
  }
  NativeTextView& view() const { return host->view(); }
  qsizetype at(const QString& needle) const { return view().string().indexOf(needle); }
  void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(&view(), key, modifiers);
    testwait::turn();
  }
  // The widget point of the caret spot at `index` inside its table picture.
  QPoint spotPoint(qsizetype index) const {
    const std::optional<RenderedTable> table = view().renderedTableAt(index);
    EXPECT_TRUE(table);
    const QRectF spot = *view().tableSpotRect(*table, index);
    return view().widgetFromView(spot.center()).toPoint();
  }

  std::unique_ptr<test::WrapperHost> host;
};

TEST_F(TableCaretWindowTest, KeysMoveThroughTheCells) {
  NativeTextView& view = this->view();
  testshot::save(host->window, QStringLiteral("table-caret-start.png"));
  const qsizetype first = at(QStringLiteral("a |"));

  view.setSelectedRange(Range(first, 0));
  key(Qt::Key_Tab);
  EXPECT_EQ(view.selectedRange(), Range(at(QStringLiteral("bb")) + 2, 0));
  key(Qt::Key_Right);
  EXPECT_EQ(view.selectedRange(), Range(at(QStringLiteral("c |")), 0));

  // Two Downs keep the horizontal position the first one started from.
  view.setSelectedRange(Range(at(QStringLiteral("bb")) + 1, 0));
  key(Qt::Key_Down);
  ASSERT_TRUE(host->coordinator->tableGoal);
  const qreal goal = host->coordinator->tableGoal->x;
  const Range two(at(QStringLiteral("two")), 3);
  EXPECT_GE(view.selectedRange().location, two.location);
  EXPECT_LE(view.selectedRange().location, two.end());
  key(Qt::Key_Down);
  const Range five(at(QStringLiteral("five")), 4);
  EXPECT_GE(view.selectedRange().location, five.location);
  EXPECT_LE(view.selectedRange().location, five.end());
  ASSERT_TRUE(host->coordinator->tableGoal);
  EXPECT_EQ(host->coordinator->tableGoal->x, goal);
  testshot::save(host->window, QStringLiteral("table-caret-down.png"));

  // Backspace right after the tag removes all of it.
  view.setSelectedRange(Range(at(QStringLiteral("<BR/>")) + 5, 0));
  key(Qt::Key_Backspace);
  EXPECT_EQ(view.string().indexOf(QStringLiteral("<BR/>")), -1);
  EXPECT_NE(view.string().indexOf(QStringLiteral("| fourx |")), -1);

  // Tab in the last cell appends a row of empty cells.
  const qsizetype six = at(QStringLiteral("six")) + 3;
  view.setSelectedRange(Range(six, 0));
  key(Qt::Key_Tab);
  const qsizetype rowStart = six + QStringLiteral(" |\n").size();
  EXPECT_EQ(view.string().mid(rowStart - 1, 12), QStringLiteral("\n|  |  |  |\n"));
  EXPECT_GT(view.selectedRange().location, rowStart);
  EXPECT_LT(view.selectedRange().location, rowStart + 3);
  EXPECT_TRUE(testwait::until([&] {
    const std::optional<RenderedTable> table = view.renderedTableAt(0);
    return table && table->map->cells().size() == 12;
  }));
  testshot::save(host->window, QStringLiteral("table-caret-row-added.png"));

  // Left in the first cell of a table that starts the text is the view's own move.
  view.setSelectedRange(Range(first, 0));
  key(Qt::Key_Left);
  EXPECT_EQ(view.selectedRange(), Range(first - 1, 0));
}

TEST_F(TableCaretWindowTest, ClicksPlaceTheCaretAndSelectInACell) {
  NativeTextView& view = this->view();
  const qsizetype three = at(QStringLiteral("three")) + 2;
  QTest::mouseClick(&view, Qt::LeftButton, {}, spotPoint(three));
  testwait::turn();
  EXPECT_EQ(view.selectedRange(), Range(three, 0));

  // A double click selects the word inside its cell; a third the cell's text.
  const qsizetype more = at(QStringLiteral("more"));
  const QPoint point = spotPoint(more + 1);
  // QTest spaces its clicks beyond the double-click interval; these presses
  // come 10 ms apart, as a user's double and triple clicks do.
  quint64 timestamp = 1'000'000;
  const auto press = [&] {
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, point, view.mapToGlobal(point), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      event.setTimestamp(timestamp += 10);
      QApplication::sendEvent(&view, &event);
    }
  };
  press();
  press();
  testwait::turn();
  EXPECT_EQ(view.selectedRange(), Range(more, 4));
  testshot::save(host->window, QStringLiteral("table-caret-word.png"));
  press();
  testwait::turn();
  EXPECT_EQ(view.selectedRange(), Range(at(QStringLiteral("one more")), 8));

  // A click on a cell the row lacks adds it, but not with Shift.
  const qsizetype r = at(QStringLiteral("| r |"));
  const std::optional<RenderedTable> table = view.renderedTableAt(r);
  ASSERT_TRUE(table);
  const QRectF image = *view.characterRect(table->anchor, table->map->imageSize());
  const auto missing = std::find_if(table->map->cells().cbegin(), table->map->cells().cend(),
                                    [](const TableHitMap::Cell& cell) { return cell.row == 1 && cell.column == 1; });
  ASSERT_NE(missing, table->map->cells().cend());
  const QPoint missingPoint =
      view.widgetFromView(missing->band.center() + image.topLeft() + view.textContainerOrigin()).toPoint();
  QTest::mouseClick(&view, Qt::LeftButton, Qt::ShiftModifier, missingPoint);
  testwait::turn();
  EXPECT_EQ(view.string(), tableWindowText());
  QTest::mouseClick(&view, Qt::LeftButton, {}, missingPoint);
  testwait::turn();
  EXPECT_NE(view.string().indexOf(QStringLiteral("| r |  |")), -1) << view.string().toStdString();
  EXPECT_EQ(view.selectedRange().location, at(QStringLiteral("| r |  |")) + 6);
  testwait::run(100);
  testshot::save(host->window, QStringLiteral("table-caret-filled.png"));
}

}  // namespace
}  // namespace nv
