// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include "Platform/runtime/PointerLocation.h"

namespace nv::platform {
namespace {

// Sends made-up mouse, leave and enter events and checks the position the shared PointerLocation
// reports after each. sendEvent delivers before it returns, so no event loop or real pointer is
// needed. The steps build on one another: the leave sent to a widget has to keep the position set
// by the press before it.
TEST(PointerLocationTest, FollowsThePointersEventsAndForgetsItOutsideTheWindows) {
  PointerLocation& location = PointerLocation::instance();
  QWidget widget;
  // Local and global positions differ, so keeping 5,6 instead of 300,200 would show.
  QMouseEvent move(QEvent::MouseMove, QPointF(5, 6), QPointF(5, 6), QPointF(300, 200), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&widget, &move);
  EXPECT_EQ(location.global(), QPointF(300, 200));

  QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 2), QPointF(1, 2), QPointF(310, 220), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&widget, &press);
  EXPECT_EQ(location.global(), QPointF(310, 220));

  // Leaving a widget inside a window says nothing of where the pointer is.
  QEvent leaveWidget(QEvent::Leave);
  QApplication::sendEvent(&widget, &leaveWidget);
  EXPECT_EQ(location.global(), QPointF(310, 220));

  QWindow window;
  QEvent leaveWindow(QEvent::Leave);
  QApplication::sendEvent(&window, &leaveWindow);
  // A leave sent to a QWindow does clear the position, until the enter below sets it again.
  EXPECT_EQ(location.global(), std::nullopt);

  QEnterEvent enter(QPointF(0, 0), QPointF(0, 0), QPointF(40, 50));
  QApplication::sendEvent(&window, &enter);
  EXPECT_EQ(location.global(), QPointF(40, 50));
}

}  // namespace
}  // namespace nv::platform
