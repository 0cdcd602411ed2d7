// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An editor view stack with a mixed document, shown as the central widget of
// a real window, active, focused and laid out at the stack's width.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QTest>

#include "tests/support/EditorViewStack.h"
#include "tests/support/EventLoopWait.h"

namespace nv::test {

inline void showInWindow(EditorViewStack& stack, QMainWindow& window, int paragraphs) {
  NativeTextView& view = *stack.view;
  view.baseFont = platform::testing::testFont();
  view.setTypingAttributes(platform::AttributeDict{{platform::AttrKey::font, view.baseFont}});
  setMixedText(view, paragraphs);
  window.setCentralWidget(stack.scroll);
  window.resize(700, 600);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  view.setFocus();
  stack.fitWidth();
  view.refreshViewportLayout();
  testwait::turn();
}

}  // namespace nv::test
