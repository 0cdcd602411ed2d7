// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/runtime/CurrentEvent.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include "Platform/runtime/MainThread.h"

namespace nv::platform {

namespace {

// Remembers the type of the input event being handled, by filtering the application's events.
// eventFilter maps an event through typeOf, and record stores the result and queues a call that
// clears it later. Events that map to nothing, such as a repaint during a click, leave the stored
// type alone. The filter returns false, so events still reach their receivers.
std::optional<InputEventType> typeOf(const QEvent& event) {
  switch (event.type()) {
    case QEvent::KeyPress:
      return InputEventType::keyDown;
    case QEvent::KeyRelease:
      return InputEventType::keyUp;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
      // A double click arrives in place of a second press, so it counts as down.
      const bool down = event.type() != QEvent::MouseButtonRelease;
      switch (static_cast<const QMouseEvent&>(event).button()) {
        case Qt::LeftButton:
          return down ? InputEventType::leftMouseDown : InputEventType::leftMouseUp;
        case Qt::RightButton:
          return down ? InputEventType::rightMouseDown : InputEventType::rightMouseUp;
        default:
          return down ? InputEventType::otherMouseDown : InputEventType::otherMouseUp;
      }
    }
    case QEvent::MouseMove: {
      // button() is empty for a move, so the held buttons decide; left wins when several are down.
      const Qt::MouseButtons buttons = static_cast<const QMouseEvent&>(event).buttons();
      if (buttons & Qt::LeftButton) return InputEventType::leftMouseDragged;
      if (buttons & Qt::RightButton) return InputEventType::rightMouseDragged;
      return buttons ? InputEventType::otherMouseDragged : InputEventType::mouseMoved;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

CurrentEvent& CurrentEvent::instance() {
  static CurrentEvent current;
  return current;
}

CurrentEvent::CurrentEvent() {
  Q_ASSERT(isMainThread());
  // The application object must exist before the first instance() call, as the filter is installed
  // only here.
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

CurrentEvent::~CurrentEvent() = default;

bool CurrentEvent::isUserAction() const {
  // With nothing recorded, mouseMoved stands in and gives false.
  switch (type_.value_or(InputEventType::mouseMoved)) {
    case InputEventType::leftMouseDown:
    case InputEventType::leftMouseUp:
    case InputEventType::rightMouseDown:
    case InputEventType::rightMouseUp:
    case InputEventType::leftMouseDragged:
    case InputEventType::keyDown:
      return true;
    default:
      return false;
  }
}

void CurrentEvent::record(InputEventType type) {
  type_ = type;
  const quint64 stamp = ++recorded_;
  // Runs once the dispatch of this event has returned to the event loop.
  QMetaObject::invokeMethod(
      this,
      [this, stamp] {
        // If a press takes stamp 1 and a release takes stamp 2 before the first queued call runs,
        // that call sees 2 and leaves the release recorded.
        if (recorded_ == stamp) type_.reset();
      },
      Qt::QueuedConnection);
}

bool CurrentEvent::eventFilter(QObject*, QEvent* event) {
  if (const auto type = typeOf(*event)) record(*type);
  return false;
}

}  // namespace nv::platform
