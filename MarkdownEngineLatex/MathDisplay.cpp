// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngineLatex/MathDisplay.h"

#include <QMutex>
#include <QPainter>
#include <QSvgRenderer>
#include <optional>

namespace nv {

// The SVG text with its glyphs in "currentColor", and a renderer of it in the
// text colour, made on the first draw after a colour change. Drawn by one
// painter at a time.
struct MathDisplay::Picture {
  QString svg;
  QRectF viewBox;    // thousandths of an em
  double scale = 0;  // points per thousandth of an em
  mutable QMutex mutex;
  QColor color = Qt::black;
  mutable std::unique_ptr<QSvgRenderer> renderer;
};

namespace {

// The numbers of the root element's attribute `name`, when it holds `count`.
std::optional<QList<double>> rootNumbers(const QString& svg, QLatin1StringView name, qsizetype count) {
  const qsizetype end = svg.indexOf(u'>');
  if (!svg.startsWith(u"<svg") || end < 0) return std::nullopt;
  const QString key = u' ' + QString(name) + QStringLiteral("=\"");
  const qsizetype start = svg.left(end).indexOf(key);
  if (start < 0) return std::nullopt;
  const qsizetype from = start + key.size();
  const qsizetype close = svg.indexOf(u'"', from);
  const QStringList parts = svg.mid(from, close - from).simplified().split(u' ');
  if (parts.size() != count) return std::nullopt;
  QList<double> numbers;
  for (const QString& part : parts) {
    bool ok = false;
    numbers.append(part.toDouble(&ok));
    if (!ok) return std::nullopt;
  }
  return numbers;
}

}  // namespace

std::shared_ptr<MathDisplay> MathDisplay::make(const QString& svg, double fontSize) {
  const std::optional<QList<double>> view = rootNumbers(svg, QLatin1StringView("viewBox"), 4);
  if (!view) return nullptr;
  const QRectF box((*view)[0], (*view)[1], (*view)[2], (*view)[3]);
  std::shared_ptr<MathDisplay> display(new MathDisplay);
  const double scale = fontSize / 1000;
  display->width_ = box.width() * scale;
  display->ascent_ = -box.y() * scale;
  display->descent_ = (box.height() + box.y()) * scale;
  // The viewBox is at least 16 thousandths of an em wide and high; the
  // formula's own box, when given, shows an empty one as empty.
  if (const std::optional<QList<double>> own = rootNumbers(svg, QLatin1StringView("data-norvel-box"), 3)) {
    display->width_ = (*own)[0] * fontSize;
    display->ascent_ = (*own)[1] * fontSize;
    display->descent_ = (*own)[2] * fontSize;
  }
  display->picture_ = std::make_unique<Picture>();
  display->picture_->svg = svg;
  display->picture_->viewBox = box;
  display->picture_->scale = scale;
  return display;
}

MathDisplay::~MathDisplay() = default;

QColor MathDisplay::textColor() const {
  const QMutexLocker lock(&picture_->mutex);
  return picture_->color;
}

void MathDisplay::setTextColor(const QColor& color) {
  const QMutexLocker lock(&picture_->mutex);
  if (picture_->color == color) return;
  picture_->color = color;
  picture_->renderer.reset();
}

void MathDisplay::draw(QPainter& painter, QPointF baselineOrigin) const {
  const QMutexLocker lock(&picture_->mutex);
  Picture& picture = *picture_;
  if (!picture.renderer) {
    QString svg = picture.svg;
    // Opaque glyphs here; the colour's alpha becomes the painter's opacity.
    svg.replace(QStringLiteral("currentColor"), picture.color.name(QColor::HexRgb));
    picture.renderer = std::make_unique<QSvgRenderer>(svg.toUtf8());
  }
  if (!picture.renderer->isValid()) return;
  // The viewBox mapped onto the formula's box: the em's thousandths become
  // points, and the viewBox's y 0 falls on the baseline.
  const double scale = picture.scale;
  const QRectF target(baselineOrigin.x() + picture.viewBox.x() * scale,
                      baselineOrigin.y() + picture.viewBox.y() * scale, picture.viewBox.width() * scale,
                      picture.viewBox.height() * scale);
  painter.save();
  painter.setOpacity(painter.opacity() * picture.color.alphaF());
  picture.renderer->render(&painter, target);
  painter.restore();
}

}  // namespace nv
