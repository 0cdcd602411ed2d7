// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/workspace/NoteWriteInFlight.h"

#include <QMetaObject>

namespace nv {

NoteWriteInFlight::NoteWriteInFlight(NoteWrite write, QObject* context, std::function<void()> landed)
    : thread_([this, write = std::move(write), context, landed = std::move(landed)] {
        outcome_ = writeNote(write);
        // The owner joins this thread before `context` goes, so the call is
        // queued while it lives; Qt drops it if it is gone when it is due.
        QMetaObject::invokeMethod(context, landed, Qt::QueuedConnection);
      }) {}

NoteWriteInFlight::~NoteWriteInFlight() {
  if (thread_.joinable()) thread_.join();
}

NoteWritten NoteWriteInFlight::take() {
  if (thread_.joinable()) thread_.join();
  return std::move(outcome_);
}

}  // namespace nv
