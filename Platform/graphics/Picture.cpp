#include "Platform/graphics/Picture.h"

#include <QPainter>
#include <cmath>

namespace nv::platform {

namespace {

class ImagePicture final : public Picture {
 public:
  explicit ImagePicture(QImage image) : image_(std::move(image)) {}
  QSizeF size() const override { return image_.deviceIndependentSize(); }
  void draw(QPainter& painter, const QRectF& target) const override {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image_);
    painter.restore();
  }

 private:
  QImage image_;
};

class DrawingPicture final : public Picture {
 public:
  DrawingPicture(QSizeF size, std::function<void(QPainter&, const QRectF&)> draw)
      : size_(size), draw_(std::move(draw)) {}
  QSizeF size() const override { return size_; }
  void draw(QPainter& painter, const QRectF& target) const override {
    if (!draw_) return;
    painter.save();
    draw_(painter, target);
    painter.restore();
  }

 private:
  QSizeF size_;
  std::function<void(QPainter&, const QRectF&)> draw_;
};

}  // namespace

std::shared_ptr<const Picture> Picture::fromImage(QImage image) {
  return std::make_shared<ImagePicture>(std::move(image));
}

std::shared_ptr<const Picture> Picture::fromDrawing(QSizeF size, std::function<void(QPainter&, const QRectF&)> draw) {
  return std::make_shared<DrawingPicture>(size, std::move(draw));
}

QImage Picture::toImage(qreal scale) const {
  const QSizeF points = size();
  const QSize pixels(std::max(1, int(std::ceil(points.width() * scale))),
                     std::max(1, int(std::ceil(points.height() * scale))));
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  image.setDevicePixelRatio(scale);
  QPainter painter(&image);
  draw(painter, QRectF(QPointF(0, 0), points));
  painter.end();
  return image;
}

}  // namespace nv::platform
