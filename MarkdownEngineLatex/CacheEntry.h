// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The product of one formula render, as the memory cache keeps it.
#include <QSizeF>
#include <QtGlobal>

#include "Platform/graphics/Picture.h"

namespace nv {

struct CacheEntry {
  platform::PictureRef image;  // drawn on demand, never a bitmap made up front
  QSizeF size;                 // points
  double baselineOffset = 0;   // points from the image's bottom edge to the baseline
  qint64 cost = 0;             // bytes, by memoryCost
  quint64 lastUse = 0;         // the memory cache's clock at the last insertion or hit; 0 before

  friend bool operator==(const CacheEntry&, const CacheEntry&) = default;
};

// What an image costs in memory: the pixels of a bitmap × 4 bytes, else its
// size in points × 16; at least 1,024.
qint64 memoryCost(const platform::Picture& image);

}  // namespace nv
