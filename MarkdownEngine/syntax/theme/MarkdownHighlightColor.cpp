// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/theme/MarkdownHighlightColor.h"

#include <QCoreApplication>
#include <cmath>

namespace nv {

namespace highlightcolor {

namespace {

// Holds the highlight palette and derives the colours, hex strings, titles and closing markers
// from it. rgb() is the one source of channel values: color() and hex() convert them directly,
// while backgroundColor() and backgroundHex() first blend them with a background in mixed(). The
// names in rawValue() serve both fromRawValue() and the closing marker, so renaming one changes
// what is written and what is recognised.
struct Rgb {
  int red, green, blue;
};

// Channels run from 0 to 255; callers that need fractions divide by 255.
constexpr Rgb rgb(MarkdownHighlightColor color) {
  switch (color) {
    case MarkdownHighlightColor::red:
      return {203, 27, 69};
    case MarkdownHighlightColor::orange:
      return {255, 177, 27};
    case MarkdownHighlightColor::yellow:
      return {251, 226, 81};
    case MarkdownHighlightColor::green:
      return {93, 172, 129};
    case MarkdownHighlightColor::blue:
      return {46, 169, 223};
    case MarkdownHighlightColor::indigo:
      return {86, 84, 162};
    case MarkdownHighlightColor::purple:
      return {139, 129, 195};
  }
  // Only a value outside the seven enumerators gets here, and it yields black.
  return {0, 0, 0};
}

// Channels as fractions of 1, kept unrounded so that rounding happens once, when backgroundHex()
// makes bytes.
struct Components {
  double red, green, blue;
};

// background × 0.78 + own colour × 0.22 per component, in sRGB.
Components mixed(MarkdownHighlightColor color, const platform::Color& background, platform::Appearance appearance) {
  // White stays in place as the base when the resolved background is not a valid QColor.
  Components base{1.0, 1.0, 1.0};
  const QColor resolved = background.resolved(appearance).toRgb();
  // The background's alpha is not read, so a translucent background blends as if it were opaque.
  if (resolved.isValid()) base = {resolved.redF(), resolved.greenF(), resolved.blueF()};
  const Rgb own = rgb(color);
  // The weights add up to 1, so fractions between 0 and 1 stay in that range. Red on white gives
  // 0.78 + 203 / 255 * 0.22, about 0.955, for its first channel.
  return {base.red * 0.78 + own.red / 255.0 * 0.22, base.green * 0.78 + own.green / 255.0 * 0.22,
          base.blue * 0.78 + own.blue / 255.0 * 0.22};
}

}  // namespace

// fromRawValue() searches this array, so a colour left out of it would never be recognised by
// name.
const std::array<MarkdownHighlightColor, 7>& allCases() {
  static constexpr std::array<MarkdownHighlightColor, 7> cases = {
      MarkdownHighlightColor::red,   MarkdownHighlightColor::orange, MarkdownHighlightColor::yellow,
      MarkdownHighlightColor::green, MarkdownHighlightColor::blue,   MarkdownHighlightColor::indigo,
      MarkdownHighlightColor::purple};
  return cases;
}

QString rawValue(MarkdownHighlightColor color) {
  switch (color) {
    case MarkdownHighlightColor::red:
      return QStringLiteral("red");
    case MarkdownHighlightColor::orange:
      return QStringLiteral("orange");
    case MarkdownHighlightColor::yellow:
      return QStringLiteral("yellow");
    case MarkdownHighlightColor::green:
      return QStringLiteral("green");
    case MarkdownHighlightColor::blue:
      return QStringLiteral("blue");
    case MarkdownHighlightColor::indigo:
      return QStringLiteral("indigo");
    case MarkdownHighlightColor::purple:
      return QStringLiteral("purple");
  }
  return {};
}

// Searching through rawValue() keeps the two functions inverse to each other without a second
// table of names.
std::optional<MarkdownHighlightColor> fromRawValue(QStringView raw) {
  for (MarkdownHighlightColor color : allCases()) {
    if (raw == rawValue(color)) return color;
  }
  return std::nullopt;
}

// Writes the palette bytes without blending: 203, 27, 69 become cb, 1b, 45 and are then
// upper-cased.
QString hex(MarkdownHighlightColor color) {
  const Rgb c = rgb(color);
  return QStringLiteral("#%1%2%3")
      .arg(c.red, 2, 16, QLatin1Char('0'))
      .arg(c.green, 2, 16, QLatin1Char('0'))
      .arg(c.blue, 2, 16, QLatin1Char('0'))
      .toUpper();
}

platform::Color color(MarkdownHighlightColor color) {
  const Rgb c = rgb(color);
  return platform::Color::srgb(c.red / 255.0, c.green / 255.0, c.blue / 255.0);
}

// The whole title is the translation key, so editing a literal detaches it from its existing
// translations.
QString title(MarkdownHighlightColor color) {
  switch (color) {
    case MarkdownHighlightColor::red:
      return QCoreApplication::translate("MarkdownHighlightColor", "Red · Kurenai");
    case MarkdownHighlightColor::orange:
      return QCoreApplication::translate("MarkdownHighlightColor", "Orange · Yamabuki");
    case MarkdownHighlightColor::yellow:
      return QCoreApplication::translate("MarkdownHighlightColor", "Yellow · Kihada");
    case MarkdownHighlightColor::green:
      return QCoreApplication::translate("MarkdownHighlightColor", "Green · Wakatake");
    case MarkdownHighlightColor::blue:
      return QCoreApplication::translate("MarkdownHighlightColor", "Blue · Tsuyukusa");
    case MarkdownHighlightColor::indigo:
      return QCoreApplication::translate("MarkdownHighlightColor", "Indigo · Konkikyo");
    case MarkdownHighlightColor::purple:
      return QCoreApplication::translate("MarkdownHighlightColor", "Purple · Fuji");
  }
  return {};
}

// Returns the blend unrounded, so it can differ slightly from the colour that backgroundHex()
// writes.
platform::Color backgroundColor(MarkdownHighlightColor color, const platform::Color& background,
                                platform::Appearance appearance) {
  const Components c = mixed(color, background, appearance);
  return platform::Color::srgb(c.red, c.green, c.blue);
}

QString backgroundHex(MarkdownHighlightColor color, const platform::Color& background,
                      platform::Appearance appearance) {
  const Components c = mixed(color, background, appearance);
  // Rounding matters because the int conversion alone would truncate: red on white has a first
  // channel of about 243.56, which becomes 244, and the full result is "#F4CDD6".
  const auto byte = [](double v) { return int(std::round(v * 255.0)); };
  // The zero padding keeps six digits for dark results: red on black gives 45, 6 and 15, written
  // as "#2D060F".
  return QStringLiteral("#%1%2%3")
      .arg(byte(c.red), 2, 16, QLatin1Char('0'))
      .arg(byte(c.green), 2, 16, QLatin1Char('0'))
      .arg(byte(c.blue), 2, 16, QLatin1Char('0'))
      .toUpper();
}

}  // namespace highlightcolor

// Both forms begin with "==", and the coloured one adds the name in an HTML comment, as in
// "==<!--norvel:highlight=green-->". The name comes from rawValue(), so fromRawValue() can turn it
// back into the colour.
QString highlightClosingMarker(std::optional<MarkdownHighlightColor> color) {
  if (!color) return QStringLiteral("==");
  return QStringLiteral("==<!--norvel:highlight=") + highlightcolor::rawValue(*color) + QStringLiteral("-->");
}

}  // namespace nv
