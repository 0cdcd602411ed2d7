// SPDX-License-Identifier: GPL-3.0-or-later
// A menu anchor over a floating bar in a real window: the pointer's window
// point falls on it only where the anchor lies, while it is shown, and a
// click there still reaches the bar beneath.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include "App/editorwindow/MenuAnchor.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowScreenshot.h"

namespace nv {
namespace {

class MenuAnchorClickBar : public QWidget {
 public:
  using QWidget::QWidget;
  int presses = 0;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    ++presses;
    event->accept();
  }
};

TEST(MenuAnchorWindowTest, ThePointerFallsOnTheShownAnchorOnly) {
  QWidget window;
  window.resize(320, 200);
  window.setStyleSheet(QStringLiteral("background: white;"));
  auto* bar = new MenuAnchorClickBar(&window);
  bar->setGeometry(80, 60, 160, 48);
  bar->setAttribute(Qt::WA_StyledBackground);
  bar->setStyleSheet(QStringLiteral("background: #3a7bd5;"));
  MenuAnchor::Box box;
  auto* anchor = new MenuAnchor(box, bar);
  anchor->setGeometry(16, 8, 64, 32);  // (96, 68)–(160, 100) in the window
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  testwait::run(50);

  const QPoint onAnchor(120, 80);
  const QPoint onBarOnly(200, 80);
  QTest::mouseMove(&window, onAnchor);
  testwait::run(20);
  EXPECT_TRUE(box.containsWindowPoint(window.mapFromGlobal(QCursor::pos())));
  QTest::mouseMove(&window, onBarOnly);
  testwait::run(20);
  EXPECT_FALSE(box.containsWindowPoint(window.mapFromGlobal(QCursor::pos())));
  EXPECT_TRUE(box.containsWindowPoint(onAnchor));

  // The anchor takes no input: the bar beneath gets the click.
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, onAnchor);
  testwait::run(20);
  EXPECT_EQ(bar->presses, 1);
  testshot::save(window, QStringLiteral("menu-anchor-over-bar.png"));

  bar->hide();
  testwait::run(20);
  EXPECT_FALSE(box.containsWindowPoint(onAnchor));
  testshot::save(window, QStringLiteral("menu-anchor-bar-hidden.png"));
}

}  // namespace
}  // namespace nv
