// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/editorwindow/EditorFocusGate.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "Platform/runtime/MainThread.h"
#include "Platform/textview/TextView.h"

namespace nv {

namespace {

// Moves keyboard focus from a text widget lying under an inactive gate to the gate itself.
// movedToWindow() follows the gate from window to window, holding one connection to the
// application's focusChanged signal; that signal, setActive() and reparent or show events lead to
// enforce(), which makes the check. placeOver() installs an event filter on the host so that the
// gate keeps covering it.
bool isTextView(QWidget* widget) {
  return qobject_cast<platform::TextView*>(widget) || qobject_cast<QLineEdit*>(widget) ||
         qobject_cast<QTextEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget);
}

// The part of `widget` its ancestors leave visible, in `top`'s coordinates.
// Sibling widgets painted over it do not count: a preview laid over the
// document must not hide the document's text from the gate.
QRect visibleRectIn(QWidget* widget, QWidget* top) {
  QRect visible(widget->mapTo(top, QPoint(0, 0)), widget->size());
  // Clips by each ancestor in turn: a text 2000 high inside a viewport 600 high counts as at most
  // 600.
  for (QWidget* at = widget->parentWidget(); at && at != top; at = at->parentWidget()) {
    visible &= QRect(at->mapTo(top, QPoint(0, 0)), at->size());
  }
  return visible & top->rect();
}

}  // namespace

EditorFocusGate::EditorFocusGate(QWidget* parent) : QWidget(parent) {
  Q_ASSERT(platform::isMainThread());
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  // A parent passed in may already be in a window, and this class's event() is not reached while
  // the base is being constructed.
  movedToWindow();
}

EditorFocusGate::~EditorFocusGate() {
  // QWidget's destructor can still change the focus, which must not call back into a partly
  // destroyed gate.
  QObject::disconnect(observation_);
  if (parentWidget()) parentWidget()->removeEventFilter(this);
}

void EditorFocusGate::placeOver(QWidget& host) {
  Q_ASSERT(platform::isMainThread());
  if (parentWidget()) parentWidget()->removeEventFilter(this);
  setParent(&host);
  host.installEventFilter(this);
  setGeometry(host.rect());
  raise();
  // setParent() hides the widget, so it has to be shown again.
  show();
}

void EditorFocusGate::setActive(bool isActive) {
  Q_ASSERT(platform::isMainThread());
  const bool wasActive = active_;
  active_ = isActive;
  // The policy governs Tab and click focus, so Tab skips an active gate. It does not stop
  // setFocus(), which is why focusChanged() handles that case.
  setFocusPolicy(isActive ? Qt::NoFocus : Qt::StrongFocus);
  if (!wasActive && isActive && hostWindow() && hostWindow()->focusWidget() == this) clearFocus();
  enforce();
}

// Null while the gate has no parent, as window() then returns the gate itself.
QWidget* EditorFocusGate::hostWindow() const {
  QWidget* top = window();
  return top == this ? nullptr : top;
}

void EditorFocusGate::enforce() {
  Q_ASSERT(platform::isMainThread());
  if (active_) return;
  QWidget* top = hostWindow();
  if (!top) return;
  QWidget* responder = top->focusWidget();
  if (!responder || !isTextView(responder)) return;
  QWidget* superview = responder->parentWidget();
  if (!superview) return;
  // Converts from window to gate coordinates: a text at x 300 under a gate at x 200 lands at x
  // 100, comparable with rect().
  const QRect visible = visibleRectIn(responder, top).translated(-mapTo(top, QPoint(0, 0)));
  if (!visible.intersects(rect())) return;
  if (superview->window() != top) return;
  setFocus(Qt::OtherFocusReason);
}

bool EditorFocusGate::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) movedToWindow();
  return handled;
}

bool EditorFocusGate::eventFilter(QObject* watched, QEvent* event) {
  // The host already has its new size when Resize arrives. Returning false lets the host handle
  // the event as well.
  if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return false;
}

void EditorFocusGate::movedToWindow() {
  Q_ASSERT(platform::isMainThread());
  QWidget* top = hostWindow();
  // Showing or reparenting within the same window keeps the existing connection, so focus changes
  // are not handled twice.
  if (top != observedWindow_) {
    QObject::disconnect(observation_);
    observation_ = {};
    observedWindow_ = top;
    if (top) {
      observation_ = connect(qApp, &QApplication::focusChanged, this,
                             [this](QWidget* old, QWidget* now) { focusChanged(old, now); });
    }
  }
  enforce();
}

void EditorFocusGate::focusChanged(QWidget* old, QWidget* now) {
  QWidget* top = hostWindow();
  if (!top) return;
  // The signal covers the whole application. The old widget counts too, because now is null when
  // focus is lost altogether.
  const bool inWindow = (now && now->window() == top) || (old && old->window() == top);
  if (!inWindow) return;
  // While the document is shown the gate never keeps focus it was given.
  if (active_ && now == this) {
    // Gives focus back to its previous holder if that is still visible in this window. This
    // re-enters focusChanged(), where enforce() returns at once because the gate is active.
    if (old && old != this && old->window() == top && old->isVisible()) {
      old->setFocus(Qt::OtherFocusReason);
    } else {
      clearFocus();
    }
    return;
  }
  enforce();
}

}  // namespace nv
