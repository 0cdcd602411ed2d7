// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The colours diagrams are drawn in: plain light (the library's own
// colours), plain dark, or a palette of the caller's, and the table of
// variable values each gives to the SVG rewriting.
#include <QHash>
#include <QString>

namespace nv {

struct DiagramPalette {
  bool isDark = false;
  QString background;     // "bg"
  QString text;           // "fg"
  QString secondaryText;  // "muted"
  QString fill;           // "surface"
  QString border;         // "border"
  QString line;           // "line"
  QString soft;           // "surface-alt"
  QString accent;         // "accent" and "critical", and the source of the series colours
  bool operator==(const DiagramPalette&) const = default;
};

struct DiagramAppearance {
  enum class Kind { light, dark, palette };
  Kind kind = Kind::light;
  DiagramPalette colors;  // palette

  static DiagramAppearance light() { return {Kind::light, {}}; }
  static DiagramAppearance dark() { return {Kind::dark, {}}; }
  static DiagramAppearance palette(const DiagramPalette& colors) { return {Kind::palette, colors}; }
  bool operator==(const DiagramAppearance&) const = default;
};

size_t qHash(const DiagramPalette& palette, size_t seed = 0);
size_t qHash(const DiagramAppearance& appearance, size_t seed = 0);

// Variable name (after "--dravo-") to colour text: empty for light, eight
// fixed colours for dark, and for a palette its nine entries plus
// "series-1" … "series-8" derived from a six-digit hexadecimal accent.
QHash<QString, QString> diagramVariables(const DiagramAppearance& appearance);

}  // namespace nv
