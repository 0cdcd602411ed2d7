// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The input event the application is dispatching now, from an application
// event filter: its type, by the desktop platform's event numbers. Recorded
// when the event arrives and forgotten on the next turn of the event loop,
// once its handling is over. Created on first use. Main thread only.
#include <QObject>
#include <optional>

namespace nv::platform {

enum class InputEventType {
  leftMouseDown = 1,
  leftMouseUp = 2,
  rightMouseDown = 3,
  rightMouseUp = 4,
  mouseMoved = 5,
  leftMouseDragged = 6,
  rightMouseDragged = 7,
  keyDown = 10,
  keyUp = 11,
  otherMouseDown = 25,
  otherMouseUp = 26,
  otherMouseDragged = 27,
};

class CurrentEvent : public QObject {
  Q_OBJECT

 public:
  static CurrentEvent& instance();

  std::optional<InputEventType> type() const { return type_; }
  // A press, release or drag of the left or right button, or a key press.
  bool isUserAction() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CurrentEvent();
  ~CurrentEvent() override;
  void record(InputEventType type);

  std::optional<InputEventType> type_;
  quint64 recorded_ = 0;
};

}  // namespace nv::platform
