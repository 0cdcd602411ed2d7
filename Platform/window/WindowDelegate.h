// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a scene window asks and tells its delegate. A delegate that replaces
// another keeps it and forwards what it does not decide itself.
#include <QObject>

namespace nv::platform {

class SceneWindow;

class WindowDelegate : public QObject {
  Q_OBJECT

 public:
  explicit WindowDelegate(QObject* parent = nullptr);
  ~WindowDelegate() override;

  // False keeps the window open when the user or performClose() closes it.
  virtual bool windowShouldClose(SceneWindow& window);
  virtual void windowDidBecomeKey(SceneWindow& window);
  virtual void windowDidResignKey(SceneWindow& window);
};

}  // namespace nv::platform
