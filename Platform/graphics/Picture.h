#pragma once
// An immutable picture drawn in place of text: a bitmap with its device pixel
// ratio, or a drawing that paints itself at the destination's resolution.
#include <QImage>
#include <QMetaType>
#include <QSizeF>
#include <functional>
#include <memory>

class QPainter;

namespace nv::platform {

class Picture {
 public:
  virtual ~Picture() = default;
  // Size in points.
  virtual QSizeF size() const = 0;
  virtual void draw(QPainter& painter, const QRectF& target) const = 0;

  // A bitmap; its size in points is its pixel size over its device pixel ratio.
  static std::shared_ptr<const Picture> fromImage(QImage image);
  // A drawing of the given size in points.
  static std::shared_ptr<const Picture> fromDrawing(QSizeF size, std::function<void(QPainter&, const QRectF&)> draw);

  // Rasterises the picture at `scale` pixels per point.
  QImage toImage(qreal scale = 1.0) const;
};

using PictureRef = std::shared_ptr<const Picture>;

}  // namespace nv::platform

Q_DECLARE_METATYPE(nv::platform::PictureRef)
