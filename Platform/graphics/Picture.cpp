// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/graphics/Picture.h"

#include <QMutex>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

namespace nv::platform {

namespace {

// Implements the three kinds of picture behind the shared Picture interface and rasterises any of
// them. The factories hand out shared pointers to const objects, and drawing goes through the
// virtual draw, which saves and restores the painter so that state set by one picture does not
// leak into the next. toImage relies on size() and draw() alone, so a new kind of picture needs no
// change there.
class ImagePicture final : public Picture {
 public:
  ImagePicture(QImage image, QVariant attachment) : Picture(std::move(attachment)), image_(std::move(image)) {}
  // Pixels over device pixel ratio: a 200 by 100 image at ratio 2 measures 100 by 50 points.
  QSizeF size() const override { return image_.deviceIndependentSize(); }
  std::optional<QSize> pixelSize() const override { return image_.size(); }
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
  DrawingPicture(QSizeF size, std::function<void(QPainter&, const QRectF&)> draw, QVariant attachment)
      : Picture(std::move(attachment)), size_(size), draw_(std::move(draw)) {}
  QSizeF size() const override { return size_; }
  void draw(QPainter& painter, const QRectF& target) const override {
    if (!draw_) return;
    painter.save();
    // Runs without a lock, so a function used by a picture shared across threads must bear
    // concurrent calls.
    draw_(painter, target);
    painter.restore();
  }

 private:
  QSizeF size_;
  std::function<void(QPainter&, const QRectF&)> draw_;
};

// One renderer over the document; pictures are shared across threads and a
// renderer draws one painter at a time.
class SvgPicture final : public Picture {
 public:
  SvgPicture(std::unique_ptr<QSvgRenderer> renderer, QSizeF size, QVariant attachment)
      : Picture(std::move(attachment)), renderer_(std::move(renderer)), size_(size) {}
  QSizeF size() const override { return size_; }
  void draw(QPainter& painter, const QRectF& target) const override {
    // Held until after the restore, so draws of the same picture on several threads take turns.
    QMutexLocker lock(&mutex_);
    painter.save();
    renderer_->render(&painter, target);
    painter.restore();
  }

 private:
  mutable QMutex mutex_;
  std::unique_ptr<QSvgRenderer> renderer_;
  QSizeF size_;
};

}  // namespace

std::shared_ptr<const Picture> Picture::fromImage(QImage image, QVariant attachment) {
  return std::make_shared<ImagePicture>(std::move(image), std::move(attachment));
}

std::shared_ptr<const Picture> Picture::fromDrawing(QSizeF size, std::function<void(QPainter&, const QRectF&)> draw,
                                                    QVariant attachment) {
  return std::make_shared<DrawingPicture>(size, std::move(draw), std::move(attachment));
}

std::shared_ptr<const Picture> Picture::fromSvg(const QByteArray& svg, QSizeF size, QVariant attachment) {
  // Tested before parsing; a zero or negative width or height counts as empty. Callers must check
  // for null here, unlike with the other two factories.
  if (size.isEmpty()) return nullptr;
  auto renderer = std::make_unique<QSvgRenderer>(svg);
  if (!renderer->isValid()) return nullptr;
  renderer->setAspectRatioMode(Qt::KeepAspectRatio);
  return std::make_shared<SvgPicture>(std::move(renderer), size, std::move(attachment));
}

QImage Picture::toImage(qreal scale) const {
  const QSizeF points = size();
  // Rounds up so that no partial pixel is cut off, and keeps at least one pixel a side: 10.2 by 5
  // points at scale 1.5 gives 16 by 8.
  const QSize pixels(std::max(1, int(std::ceil(points.width() * scale))),
                     std::max(1, int(std::ceil(points.height() * scale))));
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  // Set before the painter opens, so that it works in points and the target below needs no
  // scaling.
  image.setDevicePixelRatio(scale);
  QPainter painter(&image);
  draw(painter, QRectF(QPointF(0, 0), points));
  // The painter must let go of the image before it is returned.
  painter.end();
  return image;
}

}  // namespace nv::platform
