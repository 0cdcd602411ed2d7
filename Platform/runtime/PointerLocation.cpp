// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/runtime/PointerLocation.h"

#include <QCoreApplication>
#include <QCursor>
#include <QSinglePointEvent>
#include <QWindow>

#include "Platform/runtime/MainThread.h"

namespace nv::platform {

// Remembers the last global pointer position carried by events that pass an application-wide
// filter. An unset known_ means that no event has placed the pointer yet, so global() asks the
// cursor once and keeps the answer. Set with an empty global_, it means that the pointer has left
// a window.
PointerLocation& PointerLocation::instance() {
  static PointerLocation location;
  return location;
}

PointerLocation::PointerLocation() {
  Q_ASSERT(isMainThread());
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

PointerLocation::~PointerLocation() = default;

std::optional<QPointF> PointerLocation::global() {
  if (!known_) {
    global_ = QPointF(QCursor::pos());
    known_ = true;
  }
  return global_;
}

bool PointerLocation::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Enter:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::Wheel:
      // The position is read only if the event really is a single-point one; otherwise the last
      // position stays.
      if (const auto* pointer = dynamic_cast<const QSinglePointEvent*>(event)) {
        global_ = pointer->globalPosition();
        known_ = true;
      }
      break;
    case QEvent::Leave:
      // The pointer left a window of the application (not just a widget in it).
      if (qobject_cast<QWindow*>(watched)) {
        global_.reset();
        // Still known, so that global() answers none instead of asking the cursor again.
        known_ = true;
      }
      break;
    default:
      break;
  }
  return false;
}

}  // namespace nv::platform
