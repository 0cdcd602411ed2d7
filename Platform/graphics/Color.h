// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A colour as the editor's values hold it: either fixed sRGB components with
// alpha, or a named system colour that resolves per appearance (light or
// dark) from one table. Convertible to QColor.
#include <QColor>
#include <QMetaType>
#include <QString>
#include <optional>

namespace nv::platform {

enum class Appearance { light, dark };

// Semantic colours of the desktop, resolved per appearance.
enum class SystemColor {
  labelColor,
  secondaryLabelColor,
  tertiaryLabelColor,
  quaternaryLabelColor,
  textColor,
  textBackgroundColor,
  placeholderTextColor,
  linkColor,
  selectedTextBackgroundColor,
  unemphasizedSelectedTextBackgroundColor,
  separatorColor,
  windowBackgroundColor,
  controlAccentColor,
  systemBlue,
  systemGreen,
  systemPurple,
  systemOrange,
  systemRed,
  systemYellow,
  systemGray,
  systemPink,
  systemTeal,
  systemIndigo,
  systemBrown,
  systemMint,
  systemCyan,
  unemphasizedSelectedContentBackgroundColor,
};

class Color {
 public:
  // Opaque black.
  Color() = default;
  static Color srgb(double red, double green, double blue, double alpha = 1.0);
  static Color white(double white, double alpha = 1.0) { return srgb(white, white, white, alpha); }
  static Color fromQColor(const QColor& color);
  // "#rrggbb" or "#rrggbbaa"; absent for anything else.
  static std::optional<Color> fromHex(QStringView hex);
  static Color system(SystemColor name);

  // Fixed colours of the platform palette.
  static Color black() { return srgb(0, 0, 0); }
  static Color whiteColor() { return srgb(1, 1, 1); }
  static Color gray() { return srgb(0.5, 0.5, 0.5); }
  static Color clear() { return srgb(0, 0, 0, 0); }

  bool isSystem() const { return system_.has_value(); }
  std::optional<SystemColor> systemColor() const { return system_; }

  // The same colour with its alpha replaced.
  Color withAlphaComponent(double alpha) const;
  // Alpha as resolved in the light appearance.
  double alphaComponent() const;

  QColor resolved(Appearance appearance) const;
  QColor toQColor() const { return resolved(Appearance::light); }

  // "#rrggbb" of the light resolution, lower case.
  QString hexString() const;

  friend bool operator==(const Color& a, const Color& b);

 private:
  std::optional<SystemColor> system_;
  std::optional<double> alphaOverride_;  // system colours only
  double red_ = 0, green_ = 0, blue_ = 0, alpha_ = 1;
};

}  // namespace nv::platform

Q_DECLARE_METATYPE(nv::platform::Color)
