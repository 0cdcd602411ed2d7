// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/layout/TextContainer.h"

namespace nv::platform {

// Stores the geometry and calls the owner's handler only for a new width or padding; a new height
// alone stays silent.
void TextContainer::setSize(QSizeF size) {
  const bool rewraps = size.width() != size_.width();
  size_ = size;
  if (rewraps && changed_) changed_();
}

void TextContainer::setLineFragmentPadding(qreal padding) {
  if (padding == padding_) return;
  padding_ = padding;
  if (changed_) changed_();
}

}  // namespace nv::platform
