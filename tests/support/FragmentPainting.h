// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A layout's fragments painted into an image, to check drawn decorations by
// their pixels.
#include <QImage>
#include <QPainter>

#include "Platform/layout/LayoutFragment.h"
#include "Platform/layout/LayoutManager.h"

namespace nv::test {

// Every fragment of the first `length` units drawn at its frame on white, the
// container's left edge at x 0, with `extraRows` of white below the text.
inline QImage paintFragments(platform::LayoutManager& layout, qsizetype length, int extraRows) {
  layout.ensureLayout(platform::Range(0, length));
  QImage image(QSize(int(layout.textContainer().width()), int(layout.usedHeight()) + extraRows),
               QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  layout.enumerateFragments(0, platform::LayoutManager::EnumerationOption::ensuresLayout,
                            [&](platform::LayoutFragment& fragment) {
                              fragment.draw(painter, fragment.layoutFragmentFrame().topLeft());
                              return true;
                            });
  return image;
}

}  // namespace nv::test
