// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An immutable picture drawn in place of text: a bitmap with its device pixel
// ratio, a drawing that paints itself at the destination's resolution, or an
// SVG document drawn as vectors at every draw.
//
// A picture may carry one attached object, given by its maker (a
// std::shared_ptr<const T> in a QVariant) and read back by type: the table
// renderer attaches the geometry of a table to the table's picture.
#include <QByteArray>
#include <QImage>
#include <QMetaType>
#include <QSizeF>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace nv::platform {

class Picture {
 public:
  virtual ~Picture() = default;
  // Size in points.
  virtual QSizeF size() const = 0;
  virtual void draw(QPainter& painter, const QRectF& target) const = 0;
  // The pixel size of a bitmap; none for a drawing or an SVG document.
  virtual std::optional<QSize> pixelSize() const { return std::nullopt; }

  // A bitmap; its size in points is its pixel size over its device pixel ratio.
  static std::shared_ptr<const Picture> fromImage(QImage image, QVariant attachment = {});
  // A drawing of the given size in points.
  static std::shared_ptr<const Picture> fromDrawing(QSizeF size, std::function<void(QPainter&, const QRectF&)> draw,
                                                    QVariant attachment = {});
  // An SVG document shown at `size` points, drawn from its vectors at every
  // draw; null when the bytes are not a valid SVG document or the size is
  // empty.
  static std::shared_ptr<const Picture> fromSvg(const QByteArray& svg, QSizeF size, QVariant attachment = {});

  // Wraps a shared object for the makers above.
  template <typename T>
  static QVariant attach(std::shared_ptr<const T> object) {
    return QVariant::fromValue(std::move(object));
  }
  // The attached object when it is a T; null for none or another type.
  template <typename T>
  std::shared_ptr<const T> attached() const {
    if (attachment_.metaType() != QMetaType::fromType<std::shared_ptr<const T>>()) return nullptr;
    return attachment_.value<std::shared_ptr<const T>>();
  }
  const QVariant& attachment() const { return attachment_; }

  // Rasterises the picture at `scale` pixels per point.
  QImage toImage(qreal scale = 1.0) const;

 protected:
  explicit Picture(QVariant attachment) : attachment_(std::move(attachment)) {}

 private:
  QVariant attachment_;
};

using PictureRef = std::shared_ptr<const Picture>;

}  // namespace nv::platform

Q_DECLARE_METATYPE(nv::platform::PictureRef)
