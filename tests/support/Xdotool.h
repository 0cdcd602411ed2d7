// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Real input through the X server for window tests: xdotool run while the
// event loop runs, so the window sees the events as a user's.
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include "tests/support/EventLoopWait.h"

namespace nv::testing {

// Runs xdotool with `arguments`; false when it is missing or fails.
inline bool xdotool(const QStringList& arguments) {
  if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) return false;
  QProcess process;
  process.start(QStringLiteral("xdotool"), arguments);
  if (!process.waitForStarted(5000)) return false;
  testwait::until([&] { return process.state() == QProcess::NotRunning; }, 30000);
  const bool ran = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  if (!ran) qWarning("xdotool %s: %s", qPrintable(arguments.join(u' ')), process.readAllStandardError().constData());
  return ran;
}

}  // namespace nv::testing
