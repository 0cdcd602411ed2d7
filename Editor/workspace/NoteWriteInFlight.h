// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A note's write running on a thread of its own, so that the main thread
// goes on taking keys while a large note reaches the disk. The thread tells
// the main thread when the write has landed; the owner then takes the
// outcome, or takes it at once (waiting for the write) when it cannot wait.
#include <QObject>
#include <functional>
#include <thread>

#include "Editor/workspace/NoteWrite.h"

namespace nv {

class NoteWriteInFlight {
 public:
  // `landed` runs on `context`'s thread in a later turn of its event loop,
  // once the write has finished; not when `context` is gone by then.
  NoteWriteInFlight(NoteWrite write, QObject* context, std::function<void()> landed);
  // Waits for the write: a write once begun always ends.
  ~NoteWriteInFlight();
  NoteWriteInFlight(const NoteWriteInFlight&) = delete;
  NoteWriteInFlight& operator=(const NoteWriteInFlight&) = delete;

  // Waits for the write when it is still running, and gives its outcome.
  NoteWritten take();

 private:
  NoteWritten outcome_;
  std::thread thread_;
};

}  // namespace nv
