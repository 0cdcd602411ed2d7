// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A transparent widget that takes no input and marks where a floating bar
// or its menu sits, so that the pane can tell whether a window point falls
// on it. It records itself in a Box for as long as it exists.
#include <QPointF>
#include <QPointer>
#include <QWidget>

namespace nv {

class MenuAnchor : public QWidget {
 public:
  class Box {
   public:
    QWidget* view() const { return view_; }
    // Whether the recorded widget exists, is in a window, is shown (and so
    // are its ancestors), and contains `point`, given in its window's
    // coordinates.
    bool containsWindowPoint(QPointF point) const;

   private:
    friend class MenuAnchor;
    QPointer<QWidget> view_;
  };

  MenuAnchor(Box& box, QWidget* parent = nullptr);
};

}  // namespace nv
