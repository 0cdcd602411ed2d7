// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/directives/DirectiveFontTransform.h"

#include <QFontDatabase>
#include <QStringList>
#include <cmath>

namespace nv {

namespace {

// The installed family with this name (any case), or nothing.
std::optional<QString> installedFamily(const QString& name) {
  const QStringList families = QFontDatabase::families();
  for (const QString& family : families) {
    if (family.compare(name, Qt::CaseInsensitive) == 0) return family;
  }
  return std::nullopt;
}

// A font is sized in points, or in pixels when it was made that way.
double sizeOf(const QFont& font) { return font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize(); }

// Sizes that are not positive and finite leave the font as it was.
QFont withSize(QFont font, double size) {
  if (!std::isfinite(size) || size <= 0) return font;
  if (font.pointSizeF() > 0) {
    font.setPointSizeF(size);
  } else {
    font.setPixelSize(qMax(1, qRound(size)));
  }
  return font;
}

}  // namespace

QFont DirectiveFontTransform::apply(const QFont& font) const {
  QFont result = font;
  if (familyName) {
    if (const auto family = installedFamily(*familyName)) {
      result = withSize(QFont(*family), sizeOf(font));
    }
  }
  if (size) {
    const double target = size->tag() == Size::Tag::scale ? size->value() * sizeOf(result) : size->value();
    result = withSize(result, target);
  }
  if (traits) {
    if (traits->testFlag(Trait::bold)) result.setWeight(QFont::Bold);
    if (traits->testFlag(Trait::unbold)) result.setWeight(QFont::Normal);
    if (traits->testFlag(Trait::italic)) result.setItalic(true);
    if (traits->testFlag(Trait::unitalic)) result.setItalic(false);
  }
  if (custom) result = custom(result);
  return result;
}

}  // namespace nv
