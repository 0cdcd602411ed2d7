// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/runtime/InputIdle.h"

#include <QCoreApplication>
#include <QEvent>

#include "Platform/runtime/MainThread.h"

namespace nv::platform {

// Measures idle time as the age of one elapsed timer, which an event filter on the application
// object restarts at each key, mouse, wheel, tablet or touch event.
InputIdle& InputIdle::instance() {
  static InputIdle idle;
  return idle;
}

InputIdle::InputIdle() {
  Q_ASSERT(isMainThread());
  // Starts the count at construction, because an elapsed timer that was never started has no valid
  // reading.
  sinceInput_.start();
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

InputIdle::~InputIdle() = default;

double InputIdle::secondsSinceLastInput() const { return double(sinceInput_.nsecsElapsed()) / 1e9; }

bool InputIdle::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
      sinceInput_.start();
      break;
    default:
      break;
  }
  // False passes the event on to its receiver; true would swallow it.
  return false;
}

}  // namespace nv::platform
