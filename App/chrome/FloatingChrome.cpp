// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/chrome/FloatingChrome.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <vector>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/BarColor.h"
#include "Platform/runtime/EffectiveAppearance.h"

namespace nv {

namespace {

constexpr double chromeShadowBlur = 10;
constexpr double chromeShadowOffset = 3;
constexpr double capsuleRadius = 100;
// Room around the panel that the blur spreads into.
constexpr int chromeShadowMargin = int(chromeShadowBlur) + 2;

// One pass of a box blur of `radius` along rows (`step` 1) or columns of an
// alpha plane `width` × `height`.
void boxBlurAlpha(std::vector<float>& alpha, int width, int height, int radius, bool rows) {
  const int lines = rows ? height : width;
  const int length = rows ? width : height;
  std::vector<float> line(size_t(length), 0);
  const float scale = 1.0f / float(2 * radius + 1);
  for (int l = 0; l < lines; ++l) {
    const auto at = [&](int i) -> float& { return rows ? alpha[size_t(l * width + i)] : alpha[size_t(i * width + l)]; };
    float sum = 0;
    for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < length) ? at(i) : 0;
    for (int i = 0; i < length; ++i) {
      line[size_t(i)] = sum * scale;
      const int out = i - radius;
      const int in = i + radius + 1;
      if (out >= 0) sum -= at(out);
      if (in < length) sum += at(in);
    }
    for (int i = 0; i < length; ++i) at(i) = line[size_t(i)];
  }
}

}  // namespace

// The soft shadow below a floating panel, drawn by a sibling widget just
// under it from an image made once per size: a graphics effect would blur
// the whole panel again at every repaint inside it (each letter typed into
// its field, each caret blink).
class FloatingChromeShadow final : public QWidget {
 public:
  explicit FloatingChromeShadow(FloatingChrome* chrome) : QWidget(chrome->parentWidget()), chrome_(chrome) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    follow();
  }

  // Takes the panel's parent, place, visibility and the place just under it.
  void follow() {
    FloatingChrome* chrome = chrome_;
    if (!chrome || chrome->isWindow() || !chrome->parentWidget()) {
      hide();
      return;
    }
    if (parentWidget() != chrome->parentWidget()) setParent(chrome->parentWidget());
    const int m = chromeShadowMargin;
    setGeometry(chrome->geometry().adjusted(-m, -m, m, m));
    if (chrome->isVisible()) {
      stackUnder(chrome);
      show();
    } else {
      hide();
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    FloatingChrome* chrome = chrome_;
    if (!chrome) return;
    const double radius = std::min(FloatingChrome::cornerRadius(chrome->chromeSize(), chrome->style()),
                                   std::min(chrome->width(), chrome->height()) / 2.0);
    const qreal ratio = devicePixelRatioF();
    const double opacity = chrome->shadowOpacity();
    const QSize pixels(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
    if (image_.size() != pixels || radius != radius_ || ratio != image_.devicePixelRatio() || opacity != opacity_) {
      radius_ = radius;
      opacity_ = opacity;
      image_ = makeImage(pixels, radius, ratio, opacity);
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), image_);
  }

 private:
  // The shadow at `pixels`: a panel's size changes as its content does (each
  // letter typed into a list's field), so a large one is put together from
  // the corners and edges of a small one, blurred once.
  QImage makeImage(QSize pixels, double radius, qreal ratio, double opacity) {
    // From a corner on, what the blur of a straight edge leaves no longer
    // changes along it.
    const int corner = int(std::ceil((2 * chromeShadowMargin + chromeShadowOffset + radius) * ratio)) + 1;
    const int side = 2 * corner + 1;
    if (pixels.width() < side || pixels.height() < side) return blurredImage(pixels, radius, ratio, opacity);
    if (piece_.width() != side || pieceRadius_ != radius || piece_.devicePixelRatio() != ratio ||
        pieceOpacity_ != opacity) {
      piece_ = blurredImage(QSize(side, side), radius, ratio, opacity);
      pieceRadius_ = radius;
      pieceOpacity_ = opacity;
    }
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    const int width = pixels.width();
    const int height = pixels.height();
    for (int y = 0; y < height; ++y) {
      const int from = y < corner ? y : (y >= height - corner ? y - (height - side) : corner);
      const auto* source = reinterpret_cast<const QRgb*>(piece_.constScanLine(from));
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      std::copy(source, source + corner, line);
      std::fill(line + corner, line + width - corner, source[corner]);
      std::copy(source + side - corner, source + side, line + width - corner);
    }
    image.setDevicePixelRatio(ratio);
    return image;
  }

  // The shadow of the panel's rounded shape, offset down and blurred, in an
  // image of `pixels` with the panel's margins around the shape.
  static QImage blurredImage(QSize pixels, double radius, qreal ratio, double opacity) {
    const int width = pixels.width();
    const int height = pixels.height();
    QImage shape(width, height, QImage::Format_Alpha8);
    shape.fill(0);
    {
      QPainter painter(&shape);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.scale(ratio, ratio);
      QPainterPath area;
      const int m = chromeShadowMargin;
      area.addRoundedRect(QRectF(m, m + chromeShadowOffset, width / ratio - 2 * m, height / ratio - 2 * m), radius,
                          radius);
      painter.fillPath(area, QColor(0, 0, 0, 255));
    }
    std::vector<float> alpha(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
      const uchar* line = shape.constScanLine(y);
      for (int x = 0; x < width; ++x) alpha[size_t(y * width + x)] = float(line[x]) / 255.0f;
    }
    // Three box passes each way come close to a Gaussian of the blur radius.
    const int pass = std::max(1, int(chromeShadowBlur * ratio / 3));
    for (int round = 0; round < 3; ++round) {
      boxBlurAlpha(alpha, width, height, pass, true);
      boxBlurAlpha(alpha, width, height, pass, false);
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < width; ++x) {
        const int a = std::clamp(int(alpha[size_t(y * width + x)] * float(opacity) * 255.0f + 0.5f), 0, 255);
        line[x] = qRgba(0, 0, 0, a);
      }
    }
    image.setDevicePixelRatio(ratio);
    return image;
  }

  QPointer<FloatingChrome> chrome_;
  QImage image_;
  double radius_ = -1;
  double opacity_ = -1;
  // The small shadow a large one is made of.
  QImage piece_;
  double pieceRadius_ = -1;
  double pieceOpacity_ = -1;
};

FloatingChrome::FloatingChrome(ChromeSize size, double shadow, CurrentTheme* theme, QWidget* parent)
    : QWidget(parent),
      size_(size),
      shadow_(shadow),
      theme_(theme ? theme : new CurrentTheme(nullptr, nullptr, this)),
      style_(theme_->style()) {
  setAttribute(Qt::WA_TranslucentBackground);
  if (shadow_ > 0) shadowWidget_ = new FloatingChromeShadow(this);
  connect(theme_, &CurrentTheme::changed, this, [this] {
    style_ = theme_->style();
    update();
    if (shadowWidget_) shadowWidget_->update();
  });
  connect(&platform::EffectiveAppearance::instance(), &platform::EffectiveAppearance::changed, this,
          qOverload<>(&QWidget::update));
}

double FloatingChrome::cornerRadius(ChromeSize size, const WindowStyle& style) {
  switch (size) {
    case ChromeSize::bar:
      return style.radius;
    case ChromeSize::panel:
      return style.radius + 2;
    case ChromeSize::capsule:
      return capsuleRadius;
  }
  return style.radius;
}

FloatingChrome::~FloatingChrome() { delete shadowWidget_.data(); }

bool FloatingChrome::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  if (!shadowWidget_) return handled;
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
    case QEvent::ZOrderChange:
      static_cast<FloatingChromeShadow*>(shadowWidget_.data())->follow();
      break;
    default:
      break;
  }
  return handled;
}

void FloatingChrome::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRectF shape(rect());
  // Qt draws a radius beyond half the shorter side as a pill.
  const double radius = std::min(cornerRadius(size_, style_), std::min(shape.width(), shape.height()) / 2);
  paintOutlinedPanel(painter, shape, radius, barColor(style_.surface, this), barColor(style_.line, this));
}

}  // namespace nv
