// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeps the keyboard out of a text that the user cannot see: laid over the
// area of a document layer that an image or video preview covers, the gate
// takes focus from any text view under it while it is inactive (a preview
// is shown), and stays out of the way while it is active (the document is
// shown). It draws nothing and lets every click through.
//
// The gate keeps no reference to its window or the text view: it looks them
// up each time it runs, after every focus change in its window and whenever
// it moves into a window. Main thread only.
#include <QMetaObject>
#include <QWidget>

namespace nv {

class EditorFocusGate : public QWidget {
 public:
  explicit EditorFocusGate(QWidget* parent = nullptr);
  ~EditorFocusGate() override;

  // Lays the gate over `host`'s whole area, above its other children, and
  // follows its size.
  void placeOver(QWidget& host);

  // True (the document shown) until the first update.
  bool active() const { return active_; }
  // The update: a gate that becomes active while it holds focus leaves the
  // window holding none (the editor does not get it back); then enforce().
  void setActive(bool isActive);

  // While inactive and in a window: when the window's focus widget is a text
  // view whose visible part lies under the gate, the gate takes the focus.
  void enforce();

  // Whether a focus change in some window is being watched.
  bool isObserving() const { return static_cast<bool>(observation_); }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* hostWindow() const;
  void movedToWindow();
  void focusChanged(QWidget* old, QWidget* now);

  bool active_ = true;
  QWidget* observedWindow_ = nullptr;  // compared only, never dereferenced
  QMetaObject::Connection observation_;
};

}  // namespace nv
