// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/styling/MarkdownFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QLocale>

#include "Platform/graphics/FontFamilies.h"

namespace nv::MarkdownFont {

namespace fontfamilies = platform::fontfamilies;

namespace {

// Turns a configured name and a point size into a font. The three reserved names are tried first,
// then the name is looked up as a family, and a failure at any step gives nothing, leaving the
// fallback to the caller. The serif design also carries a list of CJK families ordered by the
// user's languages.
QFont sized(const QString& family, double size) {
  QFont result(family);
  result.setPointSizeF(size);
  return result;
}

}  // namespace

std::optional<QFont> font(QStringView name, double size) {
  // The negated test refuses NaN along with zero and negative sizes.
  if (!(size > 0)) return std::nullopt;
  if (name == systemSerif) {
    const auto family = fontfamilies::generic(fontfamilies::Generic::serif);
    if (!family) return std::nullopt;
    QFont result = sized(*family, size);
    // setFamilies replaces the whole list, so the serif family must be repeated at its head or the
    // CJK families would come first.
    result.setFamilies(QStringList{*family} + serifCascade());
    return result;
  }
  if (name == systemMonospaced) {
    const auto family = fontfamilies::generic(fontfamilies::Generic::monospace);
    if (!family) return std::nullopt;
    QFont result = sized(*family, size);
    result.setStyleHint(QFont::Monospace);
    return result;
  }
  if (name == systemRounded) {
    const auto family = fontfamilies::rounded();
    if (!family) return std::nullopt;
    return sized(*family, size);
  }
  if (name.isEmpty() || !fontfamilies::hasFamily(name)) return std::nullopt;
  return sized(name.toString(), size);
}

QStringList serifCascade() { return serifCascade(QLocale::system().uiLanguages()); }

QStringList serifCascade(const QStringList& preferredLanguages) {
  const QString chinese = QStringLiteral("Noto Serif CJK SC");
  const QString japanese = QStringLiteral("Noto Serif CJK JP");
  // Only the first language counts: "ja-JP" puts Japanese first, while "en-US" followed by
  // "ja-JP", or an empty list, keeps Chinese first.
  if (!preferredLanguages.isEmpty() && preferredLanguages.first().startsWith(QLatin1String("ja")))
    return {japanese, chinese};
  return {chinese, japanese};
}

QFont systemFont(double size) {
  QFont result = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  // Without a desktop theme the general font is a generic name ("Sans Serif")
  // whose listed faces lack bold; the family it is drawn with has them all.
  const QString resolved = QFontInfo(result).family();
  // The resolved family is taken only when the font database lists styles for it.
  if (resolved != result.family() && !QFontDatabase::styles(resolved).isEmpty()) result.setFamily(resolved);
  // A size of zero or less keeps the desktop font's own size.
  if (size > 0) result.setPointSizeF(size);
  return result;
}

}  // namespace nv::MarkdownFont
