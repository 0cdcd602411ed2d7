// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngineLatex/CacheKey.h"

#include <QHashFunctions>
#include <algorithm>

#include "MarkdownEngine/services/EditorServices.h"

namespace nv {

std::size_t CacheKeyHash::operator()(const CacheKey& key) const {
  // −0 and +0 are equal keys, so they hash alike.
  const double size = key.fontSize == 0 ? 0.0 : key.fontSize;
  return qHashMulti(0, key.latex, int(key.mode), size, key.isDarkMode, key.lightColorRGB, key.darkColorRGB);
}

quint32 packedRGB(const platform::Color& color, platform::Appearance appearance) {
  const QColor resolved = color.resolved(appearance);
  if (!resolved.isValid()) return 0;
  const QColor rgb = resolved.toExtendedRgb();
  if (!rgb.isValid()) return 0;
  const auto component = [](float value) -> quint32 {
    // Truncated toward zero, then clamped; NaN packs as 0.
    if (!(value > 0)) return 0;
    return quint32(std::min(double(value) * 255.0, 255.0));
  };
  return component(rgb.redF()) << 16 | component(rgb.greenF()) << 8 | component(rgb.blueF());
}

}  // namespace nv
