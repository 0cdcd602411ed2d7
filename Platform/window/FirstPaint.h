// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Work that waits for a widget's first frame on screen: a window shows its
// contents before the main thread turns to something long. Main thread only.
#include <QWidget>
#include <functional>

namespace nv::platform {

// Calls `painted` once, on the turn after the first paint of `widget` (the
// paint's flush ends its own turn), or after `fallbackMilliseconds` when no
// paint comes, also when the widget is gone by then.
void afterFirstPaint(QWidget& widget, std::function<void()> painted, int fallbackMilliseconds);

}  // namespace nv::platform
