// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The widget that shows the host's header inside the scrolling header's
// clip: the header (its root view) fills it through a margin-less layout.
// It reports changes of its own rectangle and requests of the header for
// a new size, whether or not it is shown.
#include <QPointer>
#include <QWidget>

namespace nv {

class ScrollingHeaderHostingView : public QWidget {
  Q_OBJECT

 public:
  explicit ScrollingHeaderHostingView(QWidget* rootView);

  QWidget* rootView() const { return rootView_.data(); }
  // Shows `view` instead of the current root, which is hidden and handed
  // back without a parent (it belongs to the host).
  void setRootView(QWidget* view);
  // Hands the root view back as setRootView does, leaving none.
  void releaseRootView();
  // The root view's height at `width`: its height for that width when it has
  // one, else its size hint's; 0 without a root view.
  int fittingHeight(int width) const;
  // Sets the rectangle; frameDidChange when it moved or changed size.
  void setFrame(const QRect& frame);

 signals:
  void frameDidChange();
  // The root view asked for a new size (its size hint changed).
  void fittingSizeDidChange();

 protected:
  bool event(QEvent* event) override;

 private:
  QPointer<QWidget> rootView_;
};

}  // namespace nv
