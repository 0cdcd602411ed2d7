// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A formula as the math library laid it out: an SVG picture from MathJax
// with its metrics in points, drawn with its glyphs in the text colour.
#include <QColor>
#include <QPointF>
#include <QString>
#include <memory>

class QPainter;

namespace nv {

class MathDisplay {
 public:
  // The display of MathJax's <svg> element at `fontSize` points; null when
  // the element has no usable viewBox. Its metrics come from the viewBox, in
  // thousandths of an em (width w, ascent −y, descent h + y), or from the
  // formula's own box in ems (data-norvel-box="w h d") when it is given.
  static std::shared_ptr<MathDisplay> make(const QString& svg, double fontSize);
  ~MathDisplay();

  double width() const { return width_; }
  double ascent() const { return ascent_; }
  double descent() const { return descent_; }

  // Where the label's layout put the baseline's left end, in upward
  // coordinates (y grows upwards from the label's bottom edge).
  QPointF position() const { return position_; }
  void setPosition(QPointF position) { position_ = position; }

  QColor textColor() const;
  void setTextColor(const QColor& color);

  // Draws the formula with its baseline's left end at `baselineOrigin`, in
  // the painter's (downward) coordinates.
  void draw(QPainter& painter, QPointF baselineOrigin) const;

 private:
  struct Picture;
  MathDisplay() = default;

  double width_ = 0, ascent_ = 0, descent_ = 0;
  QPointF position_;
  std::unique_ptr<Picture> picture_;
};

}  // namespace nv
