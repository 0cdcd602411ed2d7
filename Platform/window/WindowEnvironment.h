// SPDX-License-Identifier: GPL-3.0-or-later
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

class QWindow;

namespace nv::platform {

class SceneWindow;
class WindowFrame;

// A window that became key: the selected page of an activated frame, else
// the window itself (a dialog, a panel); a window-modal dialog's sheet
// parent is the scene window its parent widget belongs to.
struct KeyWindowChange {
  QPointer<QWidget> window;
  QPointer<SceneWindow> sheetParent;

  bool operator==(const KeyWindowChange&) const = default;
};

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
  // Every window made and not yet closed, in creation order, also one that
  // no frame shows yet.
  QList<SceneWindow*> sceneWindows() const;
  // The window that is key now, mapped as windowBecameKey maps it. While
  // the focus is in a popup or in no window (a menu just closed, another
  // application active), the last window that took it while it is shown;
  // none when there is no such window.
  KeyWindowChange currentKeyWindowChange() const;

 signals:
  void keyWindowChanged();
  // An ordinary window or a dialog took the focus; never popups, menus,
  // tool tips or the focus leaving the application.
  void windowBecameKey(const nv::platform::KeyWindowChange& change);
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
  void refresh();
  void focusWindowChanged(QWindow* window);
  void tabGroupsChanged();

  QList<QPointer<SceneWindow>> windows_;
  QList<QPointer<WindowFrame>> frames_;
  QPointer<SceneWindow> key_;
  QPointer<SceneWindow> main_;
  QPointer<QWidget> lastKey_;
  QMetaObject::Connection keyValues_;
  FocusedValuesObserver observer_;
};

}  // namespace nv::platform
