// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the pointer is on the screen, as the application's own pointer
// events last placed it, so that code run on every key can ask without a
// round trip to the window system (`QCursor::pos` waits for the server's
// answer). Unknown once the pointer has left the application's windows.
// Created on first use. Main thread only.
#include <QObject>
#include <QPointF>
#include <optional>

namespace nv::platform {

class PointerLocation : public QObject {
  Q_OBJECT

 public:
  static PointerLocation& instance();

  // The global position, or none while the pointer is outside every window
  // of the application. Before the first pointer event, asks the window
  // system once.
  std::optional<QPointF> global();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  PointerLocation();
  ~PointerLocation() override;

  std::optional<QPointF> global_;
  bool known_ = false;
};

}  // namespace nv::platform
