// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An invisible widget that finds out which scene window its host ended up
// in. It lies over its host's whole area beneath the host's other children,
// draws nothing, takes no focus and lets every click through to what lies
// beneath. Whenever it is shown or given another parent it looks at its
// window; when that is now another scene window, it has moved into it. A
// page moving to another frame (tabs merged or split) keeps its window, so
// that is no move. Main thread only.
#include <QPointer>
#include <QWidget>

#include "Platform/window/SceneWindow.h"

namespace nv {

class WindowProbe : public QWidget {
 public:
  ~WindowProbe() override;

  // Lays the probe over `host`, which it then follows in size.
  void placeOver(QWidget& host);
  // The scene window it last moved into; null while it is in none.
  platform::SceneWindow* hostWindow() const { return window_; }

 protected:
  WindowProbe();
  virtual void movedIntoWindow(platform::SceneWindow& window) = 0;

  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void followHost();
  void lookAtWindow();

  QPointer<QWidget> host_;
  QPointer<platform::SceneWindow> window_;
};

}  // namespace nv
