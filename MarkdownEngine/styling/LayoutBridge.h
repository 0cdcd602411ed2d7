// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bridge between the editor's character ranges and one view's layout
// manager: checks a range against the laid-out text and measures where it
// is laid out. Made once per editor view with the view's layout manager.
#include <QPointer>
#include <QRectF>
#include <optional>

#include "Platform/layout/LayoutManager.h"

namespace nv {

class LayoutBridge {
 public:
  explicit LayoutBridge(platform::LayoutManager* textLayoutManager) : textLayoutManager_(textLayoutManager) {}

  // Null once the layout manager is gone.
  platform::LayoutManager* textLayoutManager() const { return textLayoutManager_.data(); }

  // The range in the layout manager's text; nothing when the manager has no
  // text storage or the range reaches outside [0, length].
  std::optional<platform::Range> textRange(platform::Range range) const;
  // The union of the standard segments laid out for the range, in text
  // container coordinates; the zero rectangle when the range does not
  // convert or no segment is laid out for it.
  QRectF boundingRect(platform::Range range) const;

 private:
  QPointer<platform::LayoutManager> textLayoutManager_;
};

}  // namespace nv
