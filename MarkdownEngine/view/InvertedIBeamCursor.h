// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The I-beam pointer recoloured for text with its own colours: the beam in
// the text's ink, its outline in the span's background. Made once per
// colour pair and kept for the life of the process (main thread only).
#include <QColor>
#include <QCursor>
#include <QImage>
#include <QString>
#include <array>
#include <optional>
#include <tuple>

namespace nv::InvertedIBeamCursor {

struct Key {
  QString ink;
  QString halo;
  friend bool operator==(const Key&, const Key&) = default;
  friend bool operator<(const Key& a, const Key& b) { return std::tie(a.ink, a.halo) < std::tie(b.ink, b.halo); }
};

// The cursor for the pair, the same object for the same pair; none for an invalid colour.
const QCursor* cursor(const QColor& ink, const QColor& halo);
// The colour's red, green, blue and alpha as shortest decimals joined by ","
// (for example "1.0,0.5,0.0,1.0").
QString colorKey(const QColor& color);
// Dark pixels of `image` (premultiplied ARGB32 after conversion) take the
// ink, light ones the halo, each scaled by the pixel's alpha; none for an
// invalid colour or an empty image.
std::optional<QImage> recolor(const QImage& image, const QColor& ink, const QColor& halo);
// Components times 255, truncated and clamped to 0…255.
std::array<int, 3> rgbBytes(const QColor& color);
// Our I-beam, drawn black on a white outline at `devicePixelRatio`, with its hot spot.
QImage iBeamImage(qreal devicePixelRatio);
QPoint iBeamHotSpot();

}  // namespace nv::InvertedIBeamCursor
