// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Saves what a shown window looks like on screen into the build's screenshot
// folder, after letting pending paints run.
#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include "tests/support/EventLoopWait.h"

namespace testshot {

inline void save(QWidget& window, const QString& name) {
  testwait::run(50);
  QPixmap shot = window.screen()->grabWindow(window.winId());
  if (shot.isNull()) shot = window.grab();
  ASSERT_TRUE(QDir().mkpath(QStringLiteral(NORVEL_SCREENSHOT_DIR)));
  EXPECT_TRUE(shot.save(QStringLiteral(NORVEL_SCREENSHOT_DIR "/") + name));
}

}  // namespace testshot
