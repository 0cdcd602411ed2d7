// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The region lines are laid into: a width (the height is unlimited), the
// padding kept free at both ends of every line (5 by default, so that a caret
// at the start of a line is not clipped), and whether the owning view
// resizes it. The layout manager that owns the container drops every
// fragment when the width or the padding changes.
#include <QSizeF>
#include <functional>
#include <limits>

class QObject;

namespace nv::platform {

class TextContainer {
 public:
  static constexpr qreal unlimited = std::numeric_limits<qreal>::max();
  static constexpr qreal defaultLineFragmentPadding = 5;

  QSizeF size() const { return size_; }
  // Only the width takes part in layout.
  void setSize(QSizeF size);
  qreal width() const { return size_.width(); }

  qreal lineFragmentPadding() const { return padding_; }
  void setLineFragmentPadding(qreal padding);

  bool widthTracksTextView() const { return widthTracksTextView_; }
  void setWidthTracksTextView(bool tracks) { widthTracksTextView_ = tracks; }
  bool heightTracksTextView() const { return heightTracksTextView_; }
  void setHeightTracksTextView(bool tracks) { heightTracksTextView_ = tracks; }

  // The view showing this container, if any.
  QObject* textView() const { return textView_; }
  void setTextView(QObject* view) { textView_ = view; }

  // Called after a change that alters line breaking (set by the owner).
  void setGeometryChangedHandler(std::function<void()> handler) { changed_ = std::move(handler); }

 private:
  QSizeF size_{10'000'000.0, unlimited};
  qreal padding_ = defaultLineFragmentPadding;
  bool widthTracksTextView_ = false;
  bool heightTracksTextView_ = false;
  QObject* textView_ = nullptr;
  std::function<void()> changed_;
};

}  // namespace nv::platform
