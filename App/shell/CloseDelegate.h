// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The delegate of a registered workspace window: the window closes only
// once its session has saved. It stands in front of the delegate the window
// had before and passes every other message on to it. Main thread only.
#include <QPointer>
#include <memory>

#include "Platform/window/WindowDelegate.h"

namespace nv {

class WorkspaceSession;

class CloseDelegate : public platform::WindowDelegate {
  Q_OBJECT

 public:
  explicit CloseDelegate(std::shared_ptr<WorkspaceSession> session);
  ~CloseDelegate() override;

  const std::shared_ptr<WorkspaceSession>& session() const { return session_; }
  platform::WindowDelegate* previous() const { return previous_; }

  // Becomes the window's delegate, keeping the one it replaces; nothing
  // when it already is.
  void install(platform::SceneWindow& window);
  // Gives the window its previous delegate back while this one is installed.
  void uninstall(platform::SceneWindow* window);

  // False while the session cannot save; else the previous delegate's answer.
  bool windowShouldClose(platform::SceneWindow& window) override;
  void windowDidBecomeKey(platform::SceneWindow& window) override;
  void windowDidResignKey(platform::SceneWindow& window) override;

 private:
  std::shared_ptr<WorkspaceSession> session_;
  QPointer<platform::WindowDelegate> previous_;
};

}  // namespace nv
