// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An ordered group of windows shown as tabs of one frame, with one selected.
// Windows are held weakly and compared by identity. A group always has two
// or more windows: one left alone leaves it, and the group dissolves.
// Main thread only.
#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>

#include "Platform/window/TabbedWindow.h"

namespace nv::platform {

class WindowTabGroup : public QObject, public std::enable_shared_from_this<WindowTabGroup> {
  Q_OBJECT

 public:
  // Where a window goes beside its anchor: before it, or right after it.
  enum class Ordering { below, above };

  ~WindowTabGroup() override;

  QList<TabbedWindow*> windows() const;
  TabbedWindow* selectedWindow() const { return selected_; }

  // Puts `window` beside `anchor` in the anchor's group (taking it out of any
  // other), making a group of the two when the anchor stands alone. Nothing
  // when they are one window.
  static void addTabbedWindow(TabbedWindow& anchor, TabbedWindow& window, Ordering ordering);

  // Takes `window` out; it then has no group. A selected window hands the
  // selection to its neighbour.
  void removeWindow(TabbedWindow* window);
  // Puts `window` at `index` (clamped), taking it out of where it stood; a
  // move within the group keeps the selection.
  void insertWindow(TabbedWindow* window, qsizetype index);
  // Nothing for a window outside the group.
  void setSelectedWindow(TabbedWindow* window);

 signals:
  void windowsChanged();
  void selectedWindowChanged();

 private:
  WindowTabGroup() = default;
  qsizetype indexOf(const TabbedWindow* window) const;
  void take(TabbedWindow* window);
  void place(TabbedWindow* window, qsizetype index);
  void dissolveIfAlone();

  QList<QPointer<TabbedWindow>> windows_;
  QPointer<TabbedWindow> selected_;
};

}  // namespace nv::platform
