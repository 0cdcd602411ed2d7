// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The scroll view that hosts an editor, its document the
// NativeTextViewContainer. It keeps the scroll position inside the content
// (the text view's frame carries an overscroll and an estimated height),
// restores a requested position over the next layout passes until layout
// can reach it, keeps the reading position across a live resize, and, when
// the editor fits its content, passes wheel scrolling to the area around it.
#include <chrono>
#include <functional>
#include <optional>

#include "Platform/view/ScrollView.h"

namespace nv {

class ClampedScrollView : public platform::ScrollView {
  Q_OBJECT

 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  explicit ClampedScrollView(QWidget* parent = nullptr);
  ~ClampedScrollView() override;

  bool fitsContent = false;
  bool isLiveResizeActive = false;
  // A live resize ended before the text view's width caught up.
  bool isAwaitingPostLiveResizeWidthUpdate = false;
  std::optional<qreal> scrollYBeforeLiveResize;
  std::optional<qreal> pendingRestoreY;
  int pendingRestoreLayouts = 0;
  std::optional<std::chrono::steady_clock::time_point> pendingRestoreDeadline;
  // The time restores are measured against (the steady clock unless replaced).
  Clock clock;

  // Keeps the clip between -(top inset) and the end of the content.
  void clampScrollOffset();
  // Reaches `y` over up to 8 layout passes within one second.
  void scheduleScrollRestore(qreal y);
  // Drops a pending restore.
  void cancelScrollRestore();
  bool needsPostLiveResizeWidthUpdate() const;

  QSizeF intrinsicContentSize() const override;
  void layout() override;
  bool scrollWheel(QWheelEvent* event) override;
  void viewWillStartLiveResize() override;
  void viewDidEndLiveResize() override;

 private:
  void scrollClipTo(qreal y);
};

}  // namespace nv
