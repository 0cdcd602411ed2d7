// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/graphics/Color.h"

#include <array>

namespace nv::platform {

namespace {

// Builds colours that hold either fixed components or the name of a system colour, and turns them
// into QColor on request. A named colour stays unresolved until resolved() reads the table for one
// appearance, so one value serves both light and dark. A replaced alpha on a named colour is kept
// apart from the fixed components, and reading, changing or comparing a colour first tests which
// kind it is.
struct Entry {
  QRgb light;
  QRgb dark;
};

// One table for every system colour: light and dark resolutions as ARGB.
const Entry& entry(SystemColor name) {
  // Rows are found by the enum's numeric value, so their order must match SystemColor exactly. A
  // row left out at the end would still compile and read as zero, which is fully transparent
  // black.
  static const std::array<Entry, 27> table = {{
      {qRgba(0, 0, 0, 217), qRgba(255, 255, 255, 217)},  // labelColor
      {qRgba(0, 0, 0, 128), qRgba(255, 255, 255, 140)},  // secondaryLabelColor
      {qRgba(0, 0, 0, 66), qRgba(255, 255, 255, 64)},    // tertiaryLabelColor
      {qRgba(0, 0, 0, 26), qRgba(255, 255, 255, 26)},    // quaternaryLabelColor
      {qRgb(0, 0, 0), qRgb(255, 255, 255)},              // textColor
      {qRgb(255, 255, 255), qRgb(30, 30, 30)},           // textBackgroundColor
      {qRgba(0, 0, 0, 64), qRgba(255, 255, 255, 64)},    // placeholderTextColor
      {qRgb(0, 104, 218), qRgb(65, 156, 255)},           // linkColor
      {qRgb(179, 215, 255), qRgb(63, 99, 139)},          // selectedTextBackgroundColor
      {qRgb(220, 220, 220), qRgb(70, 70, 70)},           // unemphasizedSelectedTextBackgroundColor
      {qRgba(0, 0, 0, 26), qRgba(255, 255, 255, 26)},    // separatorColor
      {qRgb(236, 236, 236), qRgb(50, 50, 50)},           // windowBackgroundColor
      {qRgb(0, 122, 255), qRgb(10, 132, 255)},           // controlAccentColor
      {qRgb(0, 122, 255), qRgb(10, 132, 255)},           // systemBlue
      {qRgb(40, 205, 65), qRgb(50, 215, 75)},            // systemGreen
      {qRgb(175, 82, 222), qRgb(191, 90, 242)},          // systemPurple
      {qRgb(255, 149, 0), qRgb(255, 159, 10)},           // systemOrange
      {qRgb(255, 59, 48), qRgb(255, 69, 58)},            // systemRed
      {qRgb(255, 204, 0), qRgb(255, 214, 10)},           // systemYellow
      {qRgb(142, 142, 147), qRgb(152, 152, 157)},        // systemGray
      {qRgb(255, 45, 85), qRgb(255, 55, 95)},            // systemPink
      {qRgb(89, 173, 196), qRgb(106, 196, 220)},         // systemTeal
      {qRgb(88, 86, 214), qRgb(94, 92, 230)},            // systemIndigo
      {qRgb(162, 132, 94), qRgb(172, 142, 104)},         // systemBrown
      {qRgb(0, 199, 190), qRgb(99, 230, 226)},           // systemMint
      {qRgb(50, 173, 230), qRgb(100, 210, 255)},         // systemCyan
      {qRgb(220, 220, 220), qRgb(70, 70, 70)},           // unemphasizedSelectedContentBackgroundColor
  }};
  return table[static_cast<size_t>(name)];
}

}  // namespace

Color Color::srgb(double red, double green, double blue, double alpha) {
  Color c;
  c.red_ = red;
  c.green_ = green;
  c.blue_ = blue;
  c.alpha_ = alpha;
  return c;
}

// Takes a snapshot: the result is a fixed colour that no longer depends on the appearance.
// Converting to RGB first lets HSV or CMYK input be read as components.
Color Color::fromQColor(const QColor& color) {
  const QColor rgb = color.toRgb();
  return srgb(rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF());
}

std::optional<Color> Color::fromHex(QStringView hex) {
  if (!hex.startsWith(u'#') || (hex.size() != 7 && hex.size() != 9)) return std::nullopt;
  bool ok = false;
  // Eight hex digits just fill the 32 bits. Alpha is the last pair, unlike Qt's own "#AARRGGBB":
  // "#ff800040" gives red 1.0, green 128/255, blue 0 and alpha 64/255.
  const uint value = hex.mid(1).toUInt(&ok, 16);
  if (!ok) return std::nullopt;
  if (hex.size() == 7) {
    return srgb(((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0);
  }
  return srgb(((value >> 24) & 0xFF) / 255.0, ((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0,
              (value & 0xFF) / 255.0);
}

Color Color::system(SystemColor name) {
  Color c;
  c.system_ = name;
  return c;
}

Color Color::withAlphaComponent(double alpha) const {
  Color c = *this;
  if (system_) {
    // The name is kept, so the colour still follows the appearance; only the alpha is now the same
    // in both.
    c.alphaOverride_ = alpha;
  } else {
    c.alpha_ = alpha;
  }
  return c;
}

double Color::alphaComponent() const {
  if (!system_) return alpha_;
  if (alphaOverride_) return *alphaOverride_;
  // Without an override the alpha comes from the table and can differ by appearance:
  // secondaryLabelColor gives 128/255 here, though its dark alpha is 140/255.
  return resolved(Appearance::light).alphaF();
}

QColor Color::resolved(Appearance appearance) const {
  if (!system_) return QColor::fromRgbF(float(red_), float(green_), float(blue_), float(alpha_));
  const QRgb rgb = appearance == Appearance::dark ? entry(*system_).dark : entry(*system_).light;
  QColor color = QColor::fromRgba(rgb);
  if (alphaOverride_) color.setAlphaF(float(*alphaOverride_));
  return color;
}

// Alpha is dropped, so labelColor gives "#000000" although it is partly transparent.
QString Color::hexString() const { return resolved(Appearance::light).name(QColor::HexRgb).toLower(); }

bool operator==(const Color& a, const Color& b) {
  // Identity counts, not looks: systemBlue and controlAccentColor differ despite equal table rows,
  // and a system colour never equals a fixed one.
  if (a.system_ != b.system_) return false;
  if (a.system_) return a.alphaOverride_ == b.alphaOverride_;
  return a.red_ == b.red_ && a.green_ == b.green_ && a.blue_ == b.blue_ && a.alpha_ == b.alpha_;
}

}  // namespace nv::platform
