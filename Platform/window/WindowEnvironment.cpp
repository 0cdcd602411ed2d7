// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/window/WindowEnvironment.h"

#include <QApplication>
#include <QWindow>

#include "Platform/runtime/MainThread.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowDelegate.h"
#include "Platform/window/WindowFrame.h"

namespace nv::platform {

// Tracks the scene windows and frames through weak pointers and works out which window has the
// focus, along two separate paths. refresh() runs on focus changes, frame activation and page
// selection, and derives key_ and main_ from the active frame's selected page.
// focusWindowChanged() records in lastKey_ the last ordinary window or dialog focused, and
// announces it as a KeyWindowChange. frames_ is kept front to back by bringToFront(), and
// windows() builds its order on that.
WindowEnvironment& WindowEnvironment::shared() {
  static WindowEnvironment environment;
  return environment;
}

WindowEnvironment::WindowEnvironment() {
  Q_ASSERT(isMainThread());
  // The signals are connected just once, here, so the QApplication must exist before the first
  // call of shared().
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    connect(app, &QApplication::focusChanged, this, &WindowEnvironment::refresh);
    connect(app, &QGuiApplication::focusWindowChanged, this, &WindowEnvironment::focusWindowChanged);
  }
}

WindowEnvironment::~WindowEnvironment() = default;

// Frames [F, G], where F has tabs 1, 2, 3 with 2 selected and G has tab 4, give 2, 1, 3, 4.
QList<SceneWindow*> WindowEnvironment::windows() const {
  QList<SceneWindow*> list;
  for (WindowFrame* frame : frames()) {
    SceneWindow* selected = frame->selectedPage();
    if (selected) list.append(selected);
    for (SceneWindow* page : frame->pages()) {
      if (page != selected) list.append(page);
    }
  }
  return list;
}

SceneWindow* WindowEnvironment::keyWindow() const { return key_; }

SceneWindow* WindowEnvironment::mainWindow() const {
  // Checked on each call and main_ is left as it is, so a window whose frame is hidden counts as
  // main again once the frame is shown.
  if (!main_ || main_->isClosing() || !main_->frame() || !main_->frame()->isVisible()) return nullptr;
  return main_;
}

QList<SceneWindow*> WindowEnvironment::sceneWindows() const {
  QList<SceneWindow*> list;
  for (const QPointer<SceneWindow>& window : windows_) {
    if (window) list.append(window);
  }
  return list;
}

QList<WindowFrame*> WindowEnvironment::frames() const {
  QList<WindowFrame*> list;
  for (const QPointer<WindowFrame>& frame : frames_) {
    if (frame) list.append(frame);
  }
  return list;
}

void WindowEnvironment::add(SceneWindow* window) {
  windows_.append(window);
  emit windowsChanged();
}

void WindowEnvironment::remove(SceneWindow* window) {
  // Nothing is emitted for a window that is not listed, such as one removed before.
  if (!windows_.removeAll(window)) return;
  if (main_ == window) main_ = nullptr;
  if (key_ == window) {
    key_ = nullptr;
    disconnect(keyValues_);
    emit keyWindowChanged();
    emit observer_.changed();
  }
  emit windowsChanged();
}

void WindowEnvironment::addFrame(WindowFrame* frame) {
  frames_.append(frame);
  emit frameAdded(frame);
}

// Called by closeIfEmpty() and again by the frame's destructor; the second call finds nothing and
// emits nothing.
void WindowEnvironment::removeFrame(WindowFrame* frame) {
  if (frames_.removeAll(frame)) emit windowsChanged();
}

void WindowEnvironment::bringToFront(WindowFrame* frame) {
  const qsizetype at = frames_.indexOf(frame);
  // Covers a frame not listed (-1) and one already in front (0).
  if (at <= 0) return;
  frames_.move(at, 0);
  emit windowsChanged();
}

void WindowEnvironment::refresh() {
  SceneWindow* key = nullptr;
  // The cast gives null for a dialog or panel, and there is no active window while another
  // application is active; key stays null in both cases.
  if (auto* frame = qobject_cast<WindowFrame*>(QApplication::activeWindow()); frame && frame->isVisible()) {
    SceneWindow* page = frame->selectedPage();
    if (page && !page->isClosing() && windows_.contains(page)) key = page;
  }
  // Focus moving between widgets of one window ends here, so listeners hear of real changes only.
  if (key == key_) return;
  const QPointer<SceneWindow> previous = key_;
  // The new state is stored before anyone is told, so keyWindow() called from a delegate or a slot
  // already gives the new window.
  key_ = key;
  disconnect(keyValues_);
  if (key) {
    // Set only for a non-null key, so the main window outlasts the focus going to a dialog.
    main_ = key;
    keyValues_ = connect(&key->focusedValues(), &FocusedValues::changed, &observer_, &FocusedValuesObserver::changed);
  }
  if (previous && previous->delegate()) previous->delegate()->windowDidResignKey(*previous);
  if (key && key->delegate()) key->delegate()->windowDidBecomeKey(*key);
  emit keyWindowChanged();
  emit observer_.changed();
}

namespace {

// The widget of a top-level window that may be key: ordinary windows and
// dialogs, never popups, menus, tool tips or the desktop.
QWidget* keyCandidate(QWindow* window) {
  if (!window) return nullptr;
  switch (window->type()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool:
      break;
    default:
      return nullptr;
  }
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    // A widget without a native window yet has a null handle and cannot match, since window is not
    // null here.
    if (widget->windowHandle() == window) return widget;
  }
  return nullptr;
}

KeyWindowChange keyWindowChange(QWidget* widget) {
  KeyWindowChange change;
  if (!widget) return change;
  if (auto* frame = qobject_cast<WindowFrame*>(widget)) {
    SceneWindow* page = frame->selectedPage();
    if (page) change.window = page;
    return change;
  }
  change.window = widget;
  if (widget->windowModality() != Qt::WindowModal) return change;
  // A sheet parented to a page finds it at the first step; a dialog parented to the frame itself
  // gets the page selected there.
  for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
    if (auto* page = qobject_cast<SceneWindow*>(parent)) {
      change.sheetParent = page;
      break;
    }
    if (auto* frame = qobject_cast<WindowFrame*>(parent)) {
      change.sheetParent = frame->selectedPage();
      break;
    }
  }
  return change;
}

}  // namespace

KeyWindowChange WindowEnvironment::currentKeyWindowChange() const {
  if (QWidget* widget = keyCandidate(QGuiApplication::focusWindow())) return keyWindowChange(widget);
  // The focus is in a popup or in no window at all: closing a menu leaves
  // it nowhere on X without a window manager, and another application may
  // hold it. The window that last took it stays key until another one of
  // ours does, as long as it is still shown.
  if (!lastKey_ || !lastKey_->isVisible()) return {};
  // Mapped afresh, so if the tab changed since that frame took the focus, the page selected now is
  // reported.
  return keyWindowChange(lastKey_);
}

void WindowEnvironment::focusWindowChanged(QWindow* window) {
  QWidget* widget = keyCandidate(window);
  if (!widget) return;
  lastKey_ = widget;
  const KeyWindowChange change = keyWindowChange(widget);
  if (change.window) emit windowBecameKey(change);
}

void WindowEnvironment::tabGroupsChanged() { WindowFrame::followTabGroups(); }

}  // namespace nv::platform
