// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What identifies one formula render in the memory and disk caches.
#include <QString>
#include <QtGlobal>
#include <cstddef>

#include "Platform/graphics/Color.h"

namespace nv {

enum class LatexRenderMode;

struct CacheKey {
  QString latex;  // trimmed
  LatexRenderMode mode;
  double fontSize = 0;  // compared as a double: +0 equals −0, NaN equals nothing
  bool isDarkMode = false;
  quint32 lightColorRGB = 0;  // 0xRRGGBB
  quint32 darkColorRGB = 0;

  friend bool operator==(const CacheKey&, const CacheKey&) = default;
};

struct CacheKeyHash {
  std::size_t operator()(const CacheKey& key) const;
};

// `color` resolved for `appearance` as 0xRRGGBB: each sRGB component × 255,
// truncated and clamped to 0…255; alpha is dropped. 0 for an invalid colour.
quint32 packedRGB(const platform::Color& color, platform::Appearance appearance);

}  // namespace nv
