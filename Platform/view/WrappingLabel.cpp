// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/view/WrappingLabel.h"

namespace nv::platform {

// Wraps text and keeps the last height worked out, for reuse while text, font, margins and width
// all match.
WrappingLabel::WrappingLabel(QWidget* parent) : QLabel(parent) { setWordWrap(true); }

int WrappingLabel::heightForWidth(int width) const {
  const QString shown = text();
  // The remembered width starts at -1, so the first real width is measured.
  if (width != measured_.width || shown != measured_.text || font() != measured_.font ||
      contentsMargins() != measured_.margins) {
    measured_ = {shown, font(), contentsMargins(), width, QLabel::heightForWidth(width)};
  }
  return measured_.height;
}

}  // namespace nv::platform
