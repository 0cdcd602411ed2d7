// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngineLatex/MathFontManager.h"

namespace nv::MathFontManager {

// Answers a single font name; the negated comparison refuses a NaN size along with zero and
// negatives.
std::optional<MathFont> font(const QString& name, double size) {
  if (name != u"latinmodern-math" || !(size > 0)) return std::nullopt;
  return MathFont{name, size};
}

}  // namespace nv::MathFontManager
