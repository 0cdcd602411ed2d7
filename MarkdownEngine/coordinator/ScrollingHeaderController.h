// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The host's header above the text. Its widget sits in a hosting view
// inside a clip hosted at the top of the editor's container, so it scrolls
// away with the text. The controller manages only the header's height:
// expanded (the header's natural height) or collapsed (cut off at a height
// the host chooses), moving between the two with a 0.32 s animation and
// following changes of the natural height. Every height change is pushed
// into the container's headerHeight, which moves the text view down.
//
// The clip's height follows one of two rules: equal to the hosting view's
// height, or a constant. After the first change of state (and after an
// expanded install of a header with a height) it is always the constant.
// Animations carry a token: one is in flight exactly while animationToken
// differs from settledToken, and a completion with an older token changes
// nothing. Main thread only.
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <optional>

class QVariantAnimation;
class QWidget;

namespace nv {
namespace platform {
class HostedView;
}  // namespace platform

class NativeTextViewContainer;
class ScrollingHeaderHostingView;

class ScrollingHeaderController : public QObject {
  Q_OBJECT

 public:
  // One rule for the clip's height; `constant` matters for the constant rule only.
  struct HeightConstraint {
    bool isActive = false;
    qreal constant = 0;
  };

  ScrollingHeaderController();
  ~ScrollingHeaderController() override;

  // Shows `header` at the top of `container`, expanded or cut off at
  // `collapsedHeight` (a negative height counts as 0).
  void install(QWidget* header, bool expanded, NativeTextViewContainer& container, qreal collapsedHeight);
  // Within the snap window and while expanded: takes the header's natural
  // height at once, without animation.
  void snapToFittingHeight(NativeTextViewContainer& container);
  // Animates to the natural height (at least the collapsed one) or to the
  // collapsed height when the state changes; while collapsed, follows a
  // changed collapsed height.
  void setExpanded(bool expanded, NativeTextViewContainer& container, qreal collapsedHeight);
  // Takes the header out (handing its widget back to the host) and sets the container's header height to 0.
  void uninstall(NativeTextViewContainer& container);
  // Replaces the header shown; the old one is hidden and handed back without a parent.
  void setRootView(QWidget* header);
  QWidget* rootView() const;

  void animateHeight(qreal target, NativeTextViewContainer& container);
  void finishHeightAnimation(int token, NativeTextViewContainer* container);
  void clipFrameDidChange(NativeTextViewContainer& container);
  void hostFrameDidChange(NativeTextViewContainer& container);
  // The constant when that rule holds, else the clip's height, else 0.
  qreal headerHeight() const;
  // The height animation running, if any (its time can be set directly).
  QVariantAnimation* heightAnimation() const;

  QPointer<platform::HostedView> clipView;
  QPointer<ScrollingHeaderHostingView> hostingView;
  std::optional<HeightConstraint> equalityConstraint;
  std::optional<HeightConstraint> constantConstraint;
  QMetaObject::Connection clipFrameObserver;
  QMetaObject::Connection hostFrameObserver;
  std::optional<bool> lastExpanded;
  int animationToken = 0;
  double animationDuration = 0.32;
  std::optional<std::chrono::steady_clock::time_point> snapHeightChangesUntil;
  int settledToken = 0;
  std::optional<qreal> animationTargetHeight;

 private:
  // Sizes the hosting view and the clip from the container's width and the
  // active rule (what a layout pass does with the rules).
  void layoutHeader(NativeTextViewContainer& container);
  void pushHeaderHeight(qreal height, NativeTextViewContainer& container);
  void setConstant(qreal height, NativeTextViewContainer& container);
  // Stops the running animation without its completion.
  void stopHeightAnimation();
  void cancelAnimation();
  bool isSnapWindowOpen() const;

  QPointer<QVariantAnimation> animation_;
  // The container's width changes resize the clip and the hosting view.
  QMetaObject::Connection containerFrameObserver_;
  QMetaObject::Connection fittingSizeObserver_;
};

}  // namespace nv
