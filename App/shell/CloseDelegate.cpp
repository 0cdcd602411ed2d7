// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/shell/CloseDelegate.h"

#include "Editor/workspace/WorkspaceSession.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/window/SceneWindow.h"

namespace nv {

// Puts a save in front of a window's closing. install() remembers the delegate it replaces, the
// window messages are forwarded to that one, and uninstall() puts it back. The session must not be
// null, since windowShouldClose() uses it unchecked.
CloseDelegate::CloseDelegate(std::shared_ptr<WorkspaceSession> session) : session_(std::move(session)) {
  Q_ASSERT(session_);
}

CloseDelegate::~CloseDelegate() = default;

void CloseDelegate::install(platform::SceneWindow& window) {
  Q_ASSERT(platform::isMainThread());
  // A second install would otherwise record this object as its own predecessor, and forwarding
  // would recurse without end.
  if (window.delegate() == this) return;
  previous_ = window.delegate();
  window.setDelegate(this);
}

void CloseDelegate::uninstall(platform::SceneWindow* window) {
  Q_ASSERT(platform::isMainThread());
  // If another delegate has since taken over, it stays in place.
  if (!window || window->delegate() != this) return;
  window->setDelegate(previous_);
}

bool CloseDelegate::windowShouldClose(platform::SceneWindow& window) {
  Q_ASSERT(platform::isMainThread());
  // A failed save ends the matter before the previous delegate is asked. Without a previous
  // delegate, or once it has been destroyed, a successful save is enough.
  if (!session_->saveForClosing()) return false;
  return previous_ ? previous_->windowShouldClose(window) : true;
}

void CloseDelegate::windowDidBecomeKey(platform::SceneWindow& window) {
  if (previous_) previous_->windowDidBecomeKey(window);
}

void CloseDelegate::windowDidResignKey(platform::SceneWindow& window) {
  if (previous_) previous_->windowDidResignKey(window);
}

}  // namespace nv
