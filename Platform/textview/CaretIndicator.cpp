// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/textview/CaretIndicator.h"

namespace nv::platform {

// Keeps a caret's frame and hidden flag; a real change asks for repainting, and a move covers both
// the old and new frames.
void CaretIndicator::setFrame(const QRectF& frame) {
  if (frame == frame_) return;
  const QRectF old = frame_;
  frame_ = frame;
  emit needsDisplay(old);
  emit needsDisplay(frame_);
  emit frameDidChange(old);
}

void CaretIndicator::setHidden(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  emit needsDisplay(frame_);
}

}  // namespace nv::platform
