// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/documents/DiagramPalette.h"

#include <algorithm>
#include <cmath>

namespace nv {

namespace {

struct Hsb {
  double hue = 0;  // a fraction of a turn, [0, 1)
  double saturation = 0;
  double brightness = 0;
};

// The largest channel picks which third of the colour wheel the hue lies in, and the difference of
// the other two moves it within that third. For #7c9cff blue is largest: 4 + (124 - 156) / 131 is
// about 3.76, and a sixth of that gives a hue of about 0.63.
Hsb hsbFromRgb(double r, double g, double b) {
  const double high = std::max({r, g, b});
  const double low = std::min({r, g, b});
  const double range = high - low;
  // Black has no largest channel to divide by, so its saturation is set to 0; greys have no range
  // and keep hue 0.
  Hsb hsb{0, high > 0 ? range / high : 0, high};
  if (range > 0) {
    double hue = 0;
    if (high == r) {
      hue = (g - b) / range;
    } else if (high == g) {
      hue = 2 + (b - r) / range;
    } else {
      hue = 4 + (r - g) / range;
    }
    hue /= 6;
    // A red with more blue than green comes out negative and wraps: r 1, g 0, b 0.5 gives -0.083,
    // stored as 0.917.
    hsb.hue = hue < 0 ? hue + 1 : hue;
  }
  return hsb;
}

void rgbFromHsb(const Hsb& hsb, double& r, double& g, double& b) {
  // Whole turns are dropped first. The remainder can still round up to exactly 1, which makes h 6,
  // and the modulo below then brings it back to sector 0.
  const double h = (hsb.hue - std::floor(hsb.hue)) * 6;
  const int sector = int(std::floor(h)) % 6;
  const double f = h - std::floor(h);
  const double v = hsb.brightness;
  const double p = v * (1 - hsb.saturation);
  const double q = v * (1 - hsb.saturation * f);
  const double t = v * (1 - hsb.saturation * (1 - f));
  switch (sector) {
    case 0:
      r = v, g = t, b = p;
      break;
    case 1:
      r = q, g = v, b = p;
      break;
    case 2:
      r = p, g = v, b = t;
      break;
    case 3:
      r = p, g = q, b = v;
      break;
    case 4:
      r = t, g = p, b = v;
      break;
    default:
      r = v, g = p, b = q;
      break;
  }
}

int component(double value) { return value <= 0 ? 0 : int(std::lround(std::min(value, 1.0) * 255)); }

QString hexColor(double r, double g, double b) {
  return QString::asprintf("#%02x%02x%02x", component(r), component(g), component(b));
}

// Adds the eight series colours, or none: every return on an unreadable accent comes before the
// first insert, so the table never holds a partial series. The "#" is optional and upper-case
// digits are accepted.
void addSeries(const DiagramPalette& palette, QHash<QString, QString>& table) {
  QStringView digits(palette.accent);
  if (digits.startsWith(u'#')) digits = digits.mid(1);
  if (digits.size() != 6) return;
  uint value = 0;
  for (const QChar c : digits) {
    const int digit = QStringLiteral("0123456789abcdef").indexOf(c.toLower());
    if (digit < 0 || c.unicode() > 0x7F) return;
    value = value * 16 + uint(digit);
  }
  const Hsb accent = hsbFromRgb(((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0);
  // The accent lends its hue, while saturation and brightness are held to a middle band. A grey
  // accent, with saturation 0, is raised to 0.35, so its series still differ in hue.
  const double saturation = std::min(0.6, std::max(0.35, accent.saturation));
  const double brightness = palette.isDark ? std::min(0.82, std::max(0.65, accent.brightness))
                                           : std::min(0.72, std::max(0.5, accent.brightness));
  for (int i = 0; i < 8; ++i) {
    // Steps three eighths of a turn at a time, so neighbouring series lie far apart on the wheel:
    // k runs 0, 3, 6, 1, 4, 7, 2, 5. As 3 and 8 share no factor, no hue repeats, and series-1
    // keeps the accent's own hue.
    const int k = (3 * i) % 8;
    const double hue = accent.hue + k * 0.125;
    double r = 0, g = 0, b = 0;
    rgbFromHsb({hue - std::floor(hue), saturation, brightness}, r, g, b);
    table.insert(QStringLiteral("series-%1").arg(i + 1), hexColor(r, g, b));
  }
}

}  // namespace

size_t qHash(const DiagramPalette& p, size_t seed) {
  return qHashMulti(seed, p.isDark, p.background, p.text, p.secondaryText, p.fill, p.border, p.line, p.soft, p.accent);
}

size_t qHash(const DiagramAppearance& appearance, size_t seed) {
  seed = qHashMulti(seed, int(appearance.kind));
  // The colours are hashed for a palette only. Equality still compares them for the other kinds,
  // which is allowed: equal values hash alike, and unequal ones may collide.
  return appearance.kind == DiagramAppearance::Kind::palette ? qHash(appearance.colors, seed) : seed;
}

QHash<QString, QString> diagramVariables(const DiagramAppearance& appearance) {
  switch (appearance.kind) {
    case DiagramAppearance::Kind::light:
      // An empty table makes each reference in the SVG take the fallback written beside it.
      return {};
    case DiagramAppearance::Kind::dark:
      return {{QStringLiteral("bg"), QStringLiteral("#1e1e1e")},
              {QStringLiteral("fg"), QStringLiteral("#e6e6e6")},
              {QStringLiteral("muted"), QStringLiteral("#a0a0a0")},
              {QStringLiteral("line"), QStringLiteral("#c8c8c8")},
              {QStringLiteral("surface"), QStringLiteral("#2a2a2a")},
              {QStringLiteral("surface-alt"), QStringLiteral("#333333")},
              {QStringLiteral("border"), QStringLiteral("#6e6e6e")},
              {QStringLiteral("accent"), QStringLiteral("#7c9cff")}};
    case DiagramAppearance::Kind::palette: {
      const DiagramPalette& p = appearance.colors;
      QHash<QString, QString> table{{QStringLiteral("bg"), p.background},       {QStringLiteral("fg"), p.text},
                                    {QStringLiteral("muted"), p.secondaryText}, {QStringLiteral("line"), p.line},
                                    {QStringLiteral("surface"), p.fill},        {QStringLiteral("surface-alt"), p.soft},
                                    {QStringLiteral("border"), p.border},       {QStringLiteral("accent"), p.accent},
                                    {QStringLiteral("critical"), p.accent}};
      addSeries(p, table);
      return table;
    }
  }
  return {};
}

}  // namespace nv
