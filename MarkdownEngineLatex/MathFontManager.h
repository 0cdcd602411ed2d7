// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The math library's fonts. MathJax's SVG output draws in its TeX font only,
// so that font stands for "latinmodern-math", the one name answered.
#include <QString>
#include <optional>

namespace nv {

struct MathFont {
  QString name;
  double size = 0;  // points
  friend bool operator==(const MathFont&, const MathFont&) = default;
};

namespace MathFontManager {

// The font `name` at `size` points; none for any other name than
// "latinmodern-math" or a size that is not positive.
std::optional<MathFont> font(const QString& name, double size);

}  // namespace MathFontManager

}  // namespace nv
