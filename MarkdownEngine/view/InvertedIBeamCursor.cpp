// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/view/InvertedIBeamCursor.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <algorithm>
#include <map>
#include <memory>

namespace nv::InvertedIBeamCursor {

namespace {

// Draws an I-beam in black on white, swaps those two tones for a given pair of colours and wraps
// the result as a cursor. cursor() runs the steps: it looks the pair up by the text of its colour
// components and, on a miss, draws the beam at the primary screen's pixel ratio, recolours it and
// stores it. The drawing and the hot spot share the logical size set here, so they must change
// together.
constexpr int kWidth = 9;
constexpr int kHeight = 18;

QString component(double value) {
  QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
  // Whole numbers get a decimal part, so 1 becomes "1.0"; "0.5" and exponent forms such as "1e-05"
  // stay as they are.
  if (!text.contains(u'.') && !text.contains(u'e')) text += QStringLiteral(".0");
  return text;
}

}  // namespace

QString colorKey(const QColor& color) {
  if (!color.isValid()) return QStringLiteral("invalid");
  // Converted first, so that the same colour given as HSV or as RGB leads to one key.
  const QColor rgb = color.toRgb();
  return QStringList{component(rgb.redF()), component(rgb.greenF()), component(rgb.blueF()), component(rgb.alphaF())}
      .join(u',');
}

std::array<int, 3> rgbBytes(const QColor& color) {
  const QColor rgb = color.toRgb();
  const auto byte = [](double v) { return std::clamp(int(v * 255), 0, 255); };
  return {byte(rgb.redF()), byte(rgb.greenF()), byte(rgb.blueF())};
}

// Integer division puts it at (4, 9), in logical units.
QPoint iBeamHotSpot() { return QPoint(kWidth / 2, kHeight / 2); }

QImage iBeamImage(qreal devicePixelRatio) {
  const qreal ratio = std::max<qreal>(1, devicePixelRatio);
  // Rounded up so that a fractional ratio does not cut the edge: at 1.5 the image is 14 × 27
  // pixels. Ratios below 1 count as 1.
  QImage image(QSize(int(std::ceil(kWidth * ratio)), int(std::ceil(kHeight * ratio))),
               QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal mid = kWidth / 2.0;
  QPainterPath beam;
  beam.moveTo(1.5, 1.5);
  // The crossbars leave a gap of 1 around the stem at 4.5: the left half ends at 4 and the right
  // one starts at 5.
  beam.lineTo(mid - 0.5, 1.5);
  beam.moveTo(mid + 0.5, 1.5);
  beam.lineTo(kWidth - 1.5, 1.5);
  beam.moveTo(mid, 2);
  beam.lineTo(mid, kHeight - 2);
  beam.moveTo(1.5, kHeight - 1.5);
  beam.lineTo(mid - 0.5, kHeight - 1.5);
  beam.moveTo(mid + 0.5, kHeight - 1.5);
  beam.lineTo(kWidth - 1.5, kHeight - 1.5);
  // The wide white stroke comes first; the thin black one on top leaves about 1 of white on either
  // side. In the other order the white would cover the black.
  painter.strokePath(beam, QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
  painter.strokePath(beam, QPen(Qt::black, 1, Qt::SolidLine, Qt::FlatCap));
  return image;
}

std::optional<QImage> recolor(const QImage& source, const QColor& ink, const QColor& halo) {
  if (!ink.isValid() || !halo.isValid() || source.isNull()) return std::nullopt;
  const std::array<int, 3> inkBytes = rgbBytes(ink);
  const std::array<int, 3> haloBytes = rgbBytes(halo);
  QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = row[x];
      const int alpha = qAlpha(pixel);
      // Fully transparent pixels stay as they are, which also keeps the division by alpha below
      // from dividing by zero.
      if (alpha <= 0) continue;
      const double l = alpha / 255.0;
      // The channels are premultiplied, so alpha is divided out before judging the tone: white at
      // alpha 64 is stored as 64 and gives 1.0, where the raw value would give 0.25 and pass for
      // ink.
      const double luminance = (0.299 * qRed(pixel) + 0.587 * qGreen(pixel) + 0.114 * qBlue(pixel)) / (l * 255);
      const std::array<int, 3>& bytes = luminance < 0.5 ? inkBytes : haloBytes;
      // Premultiplies the new colour again: 200 at alpha 64 becomes 50.
      const auto scaled = [&](int b) { return std::clamp(int(b * l), 0, 255); };
      row[x] = qRgba(scaled(bytes[0]), scaled(bytes[1]), scaled(bytes[2]), alpha);
    }
  }
  return image;
}

const QCursor* cursor(const QColor& ink, const QColor& halo) {
  static std::map<Key, std::unique_ptr<QCursor>> cache;
  const Key key{colorKey(ink), colorKey(halo)};
  if (auto found = cache.find(key); found != cache.end()) return found->second.get();
  const QScreen* screen = QGuiApplication::primaryScreen();
  const std::optional<QImage> image = recolor(iBeamImage(screen ? screen->devicePixelRatio() : 1), ink, halo);
  // An invalid colour ends here, before the cache is filled, so the cache holds no null entries.
  if (!image) return nullptr;
  const QPoint hotSpot = iBeamHotSpot();
  auto made = std::make_unique<QCursor>(QPixmap::fromImage(*image), hotSpot.x(), hotSpot.y());
  // The cache keeps ownership. Callers get a pointer that stays valid as further pairs are added,
  // and must not delete it.
  return cache.emplace(key, std::move(made)).first->second.get();
}

}  // namespace nv::InvertedIBeamCursor
