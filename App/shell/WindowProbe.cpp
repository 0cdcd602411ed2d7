// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/shell/WindowProbe.h"

#include <QEvent>

#include "Platform/runtime/MainThread.h"

namespace nv {

WindowProbe::WindowProbe() {
  Q_ASSERT(platform::isMainThread());
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
}

WindowProbe::~WindowProbe() {
  // host_ reads null once the host itself is gone, so only a living host is asked.
  if (host_) host_->removeEventFilter(this);
}

void WindowProbe::placeOver(QWidget& host) {
  setParent(&host);
  lower();
  show();
}

bool WindowProbe::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  if (event->type() == QEvent::ParentChange) {
    // The size is taken over first, so the probe already covers its new host when
    // movedIntoWindow() runs.
    followHost();
    lookAtWindow();
  } else if (event->type() == QEvent::Show) {
    lookAtWindow();
  }
  return handled;
}

bool WindowProbe::eventFilter(QObject* watched, QEvent* event) {
  if (watched == host_ && event->type() == QEvent::Resize) setGeometry(host_->rect());
  // The host still handles its own resize; the probe only listens.
  return false;
}

void WindowProbe::followHost() {
  QWidget* host = parentWidget();
  if (host == host_) return;
  if (host_) host_->removeEventFilter(this);
  host_ = host;
  if (!host) return;
  host->installEventFilter(this);
  setGeometry(host->rect());
}

void WindowProbe::lookAtWindow() {
  auto* now = qobject_cast<platform::SceneWindow*>(platform::windowOf(this));
  if (now == window_) return;
  // Stored before the call, so hostWindow() already answers with the new window inside
  // movedIntoWindow(). Storing null as well makes a later return to the same window count as a
  // move.
  window_ = now;
  if (now) movedIntoWindow(*now);
}

}  // namespace nv
