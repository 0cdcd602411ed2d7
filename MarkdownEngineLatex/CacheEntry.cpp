// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngineLatex/CacheEntry.h"

#include <algorithm>

namespace nv {

// Estimates an image's memory use: a 100 × 50 pixel bitmap costs 20,000, while a 10 × 5 point
// drawing gives 800, raised to 1,024.
qint64 memoryCost(const platform::Picture& image) {
  qint64 cost = 0;
  if (const std::optional<QSize> pixels = image.pixelSize()) {
    cost = qint64(pixels->width()) * pixels->height() * 4;
  } else {
    cost = qint64(image.size().width() * image.size().height()) * 16;
  }
  return std::max<qint64>(cost, 1024);
}

}  // namespace nv
