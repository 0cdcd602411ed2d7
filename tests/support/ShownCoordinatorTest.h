// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fixture: an editor view stack shown in an active window, its text view's
// delegate a coordinator bound to the fixture's own host text.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMainWindow>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "tests/support/EditorViewWindow.h"

namespace nv::test {

class ShownCoordinatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    showInWindow(stack, window, 3);
    ASSERT_FALSE(HasFatalFailure());
    stack.view->setDelegate(&coordinator);
    coordinator.setTextView(stack.view);
    coordinator.layoutBridge = stack.view->layoutBridge.lock();
  }
  void TearDown() override {
    if (stack.view) stack.view->setDelegate(nullptr);
  }

  QString hostText;
  bool wikiLinkActive = false;
  NativeTextViewCoordinator coordinator{
      Binding<QString>::to(hostText), QStringLiteral("Body"), 16, Binding<bool>::to(wikiLinkActive), nullptr, nullptr};
  EditorViewStack stack;
  QMainWindow window;
};

}  // namespace nv::test
