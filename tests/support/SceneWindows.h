// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Scene windows made for a test and gone after it: each window, its frame and
// every frame it moved through are deleted at the end, so no window outlives
// its test and the process-wide window list starts empty.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QTest>

#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowEnvironment.h"
#include "Platform/window/WindowFrame.h"

namespace nv::testing {

class SceneWindowTest : public ::testing::Test {
 protected:
  void TearDown() override {
    platform::WindowFrame::setNewTabHandler({});
    for (const QPointer<platform::SceneWindow>& window : windows_) delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(platform::WindowEnvironment::shared().windows().isEmpty());
  }

  platform::SceneWindow* make(const QString& title, const QString& tabbing = QStringLiteral("Norvel.workspace")) {
    auto* window = new platform::SceneWindow(QStringLiteral("workspace"), QSize(400, 300));
    window->setTitle(title);
    window->setTabbingIdentifier(tabbing);
    windows_.append(window);
    return window;
  }

  // Shows `window`'s frame and waits until it is the active window.
  static bool activate(platform::SceneWindow& window) {
    window.makeKeyAndOrderFront();
    return QTest::qWaitForWindowActive(window.frame());
  }

 private:
  QList<QPointer<platform::SceneWindow>> windows_;
};

}  // namespace nv::testing
