// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The recipe behind a formula's image: typesets the formula when it has no
// display yet and draws it, vertically centred in the canvas, whenever the
// image is drawn, at the destination's resolution. Draws on the main thread
// only.
#include <QColor>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>

#include "Platform/graphics/Picture.h"

class QPainter;

namespace nv {

enum class LatexRenderMode;
class FormulaTypesetter;
class MathDisplay;

class FormulaDrawing {
 public:
  FormulaDrawing(QString latex, LatexRenderMode mode, double fontSize, QColor textColor, double canvasHeight,
                 std::shared_ptr<FormulaTypesetter> typesetter, std::shared_ptr<MathDisplay> display);
  ~FormulaDrawing();

  const QString latex;  // trimmed, before any rewriting
  const LatexRenderMode mode;
  const double fontSize;
  const QColor textColor;
  const double canvasHeight;
  const std::shared_ptr<FormulaTypesetter> typesetter;

  // Set by a fresh render, or by the first draw of a drawing made without.
  const std::shared_ptr<MathDisplay>& display() const { return display_; }

  // Draws the formula into `context` (points, y downwards, the canvas's top
  // left at the origin); false off the main thread or when the formula gives
  // no display.
  bool draw(QPainter& context);
  // The image's drawing handler, given the painter the image is drawn with
  // (mapped to the canvas); false when the painter is not painting.
  bool drawInCurrentContext(QPainter& painter);
  // How far the ink reaches, in points, drawn at twice the resolution into a
  // canvas `canvasWidth` wide; none when nothing is drawn.
  std::optional<double> measureInkWidth(double canvasWidth);

  // An image of `size` points drawn on demand by `drawing`.
  static platform::PictureRef image(const std::shared_ptr<FormulaDrawing>& drawing, QSizeF size);

 private:
  std::shared_ptr<MathDisplay> display_;
};

}  // namespace nv
