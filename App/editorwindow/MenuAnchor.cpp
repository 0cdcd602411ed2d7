// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/editorwindow/MenuAnchor.h"

namespace nv {

// Sets up an invisible widget that takes no mouse or focus, and tests window points against the
// widget last recorded in the box; a second anchor on the same box replaces the first.
MenuAnchor::MenuAnchor(Box& box, QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::NoFocus);
  box.view_ = this;
}

bool MenuAnchor::Box::containsWindowPoint(QPointF point) const {
  QWidget* view = view_;
  // A destroyed widget reads as null here through the QPointer.
  if (!view || view->isWindow() || !view->isVisible()) return false;
  return QRectF(view->rect()).contains(view->mapFrom(view->window(), point));
}

}  // namespace nv
