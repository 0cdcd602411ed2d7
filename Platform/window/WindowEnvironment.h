#pragma once
// The application's scene windows and frames: which window is key (the
// selected page of the active frame; none while a dialog, a panel or another
// application is active) and which is main (the last key window still
// shown). Follows focus changes and frame activation. Made on first use.
// Main thread only.
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include "Platform/window/FocusedValues.h"

namespace nv::platform {

class SceneWindow;
class WindowFrame;

class WindowEnvironment : public QObject {
  Q_OBJECT

 public:
  static WindowEnvironment& shared();

  // Front to back: frames by their last activation, within a frame the
  // selected page first, then the others in tab order.
  QList<SceneWindow*> windows() const;
  SceneWindow* keyWindow() const;
  SceneWindow* mainWindow() const;
  FocusedValuesObserver& focusedValuesObserver() { return observer_; }
  // Front to back.
  QList<WindowFrame*> frames() const;

 signals:
  void keyWindowChanged();
  void windowsChanged();
  // A frame was made; its window menu bar may be set up now.
  void frameAdded(WindowFrame* frame);

 private:
  friend class SceneWindow;
  friend class WindowFrame;

  WindowEnvironment();
  ~WindowEnvironment() override;
  void add(SceneWindow* window);
  void remove(SceneWindow* window);
  void addFrame(WindowFrame* frame);
  void removeFrame(WindowFrame* frame);
  void bringToFront(WindowFrame* frame);
  // Scene windows in creation order, frames front to back.
  QList<SceneWindow*> sceneWindows() const;
  void refresh();
  void tabGroupsChanged();

  QList<QPointer<SceneWindow>> windows_;
  QList<QPointer<WindowFrame>> frames_;
  QPointer<SceneWindow> key_;
  QPointer<SceneWindow> main_;
  QMetaObject::Connection keyValues_;
  FocusedValuesObserver observer_;
};

}  // namespace nv::platform
