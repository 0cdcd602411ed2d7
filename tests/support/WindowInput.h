// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keys, typing and clicks for window tests: through the X server when
// xdotool reaches the window, else the same input sent to the window
// through QTest.
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <iostream>

#include "tests/support/EventLoopWait.h"
#include "tests/support/Xdotool.h"

namespace nv::testing {

class WindowInput {
 public:
  explicit WindowInput(QWidget& frame) : frame_(frame) {
    real_ = xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(frame.winId())}) &&
            QTest::qWaitForWindowActive(&frame);
    if (!real_) std::cerr << "xdotool cannot reach the window; sending events through QTest\n";
  }

  void key(const QString& name, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    if (!real_ || !xdotool({QStringLiteral("key"), name})) QTest::keyClick(frame_.windowHandle(), key, modifiers);
    testwait::run(50);
  }
  void type(const QString& text) {
    if (!real_ || !xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("25"),
                            QStringLiteral("--"), text})) {
      for (const QChar c : text) QTest::keyClick(frame_.windowHandle(), c.toLatin1());
    }
    testwait::run(50);
  }
  // A click at `point` of `widget`.
  void click(QWidget& widget, QPoint point) {
    const QPoint global = widget.mapToGlobal(point);
    if (!real_ || !xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
                            QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")})) {
      QTest::mouseClick(frame_.windowHandle(), Qt::LeftButton, {}, frame_.mapFromGlobal(global));
    }
    testwait::run(80);
  }

 private:
  QWidget& frame_;
  bool real_ = false;
};

}  // namespace nv::testing
