// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngineLatex/FormulaDrawing.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "MarkdownEngine/services/EditorServices.h"
#include "MarkdownEngineLatex/FormulaTypesetter.h"
#include "MarkdownEngineLatex/MathDisplay.h"
#include "Platform/runtime/MainThread.h"

namespace nv {

// Keeps what it takes to draw a formula again at any time and size. The picture made by image()
// shares ownership of the drawing and reaches draw() through drawInCurrentContext(), while
// measureInkWidth() runs the same draw() into a scratch bitmap, so the ink measured is the ink
// shown. A display made by the first draw is kept for later ones.
FormulaDrawing::FormulaDrawing(QString latex, LatexRenderMode mode, double fontSize, QColor textColor,
                               double canvasHeight, std::shared_ptr<FormulaTypesetter> typesetter,
                               std::shared_ptr<MathDisplay> display)
    : latex(std::move(latex)),
      mode(mode),
      fontSize(fontSize),
      textColor(std::move(textColor)),
      canvasHeight(canvasHeight),
      typesetter(std::move(typesetter)),
      display_(std::move(display)) {}

FormulaDrawing::~FormulaDrawing() = default;

bool FormulaDrawing::draw(QPainter& context) {
  if (!platform::isMainThread()) return false;
  // A failed typesetting leaves display_ null, so the next draw tries again.
  if (!display_) display_ = typesetter->typeset(latex, mode, textColor, fontSize);
  if (!display_) return false;
  const MathDisplay& display = *display_;
  // In upward coordinates from the canvas's bottom edge: the label put the
  // baseline at descent − max(H, fontSize / 2) / 2; lifting it by this puts
  // it at (canvasHeight − H) / 2 + descent, the formula centred vertically.
  const double h = display.ascent() + display.descent();
  // With ascent 7, descent 3, font size 16 and canvas height 14, h is 10 and the lift 2 + 5 = 7;
  // the label's baseline at 3 − 5 = −2 rises to 5, which is (14 − 10) / 2 + 3.
  const double lift = (canvasHeight - h) * 0.5 + std::max(h, fontSize * 0.5) * 0.5;
  const QPointF position = display.position();
  const double baselineUp = lift + position.y();
  context.save();
  // The painter's y grows downwards, so a baseline 5 above the bottom of a 14 point canvas is
  // drawn at y 9.
  display.draw(context, QPointF(position.x(), canvasHeight - baselineUp));
  context.restore();
  return true;
}

bool FormulaDrawing::drawInCurrentContext(QPainter& painter) {
  if (!painter.isActive()) return false;
  return draw(painter);
}

std::optional<double> FormulaDrawing::measureInkWidth(double canvasWidth) {
  const double pixelWidth = std::ceil(canvasWidth * 2);
  const double pixelHeight = std::ceil(canvasHeight * 2);
  // The negated comparisons also turn away NaN, and the upper bound keeps the casts to int in
  // range.
  if (!(pixelWidth > 0) || !(pixelHeight > 0) || pixelWidth > 32767 || pixelHeight > 32767) return std::nullopt;
  QImage bitmap(int(pixelWidth), int(pixelHeight), QImage::Format_Alpha8);
  if (bitmap.isNull()) return std::nullopt;
  // A new QImage has uninitialised pixels, which would count as ink.
  bitmap.fill(0);
  {
    // The painter's scope ends before the pixels are read.
    QPainter context(&bitmap);
    context.scale(2, 2);
    if (!draw(context)) return std::nullopt;
  }
  // Each row from the right edge leftwards, only right of the best so far.
  int best = -1;
  for (int y = 0; y < bitmap.height(); ++y) {
    const uchar* row = bitmap.constScanLine(y);
    for (int x = bitmap.width() - 1; x > best; --x) {
      // Coverage of 10 or less out of 255 is too faint to count as ink.
      if (row[x] > 10) {
        best = x;
        break;
      }
    }
  }
  if (best < 0) return std::nullopt;
  // Column 19 as the last inked one means 20 pixels, or 10 points at two pixels a point.
  return (best + 1) / 2.0;
}

platform::PictureRef FormulaDrawing::image(const std::shared_ptr<FormulaDrawing>& drawing, QSizeF size) {
  return platform::Picture::fromDrawing(size, [drawing, size](QPainter& painter, const QRectF& target) {
    // The picture's painter state is restored after the call.
    painter.translate(target.topLeft());
    painter.scale(target.width() / size.width(), target.height() / size.height());
    drawing->drawInCurrentContext(painter);
  });
}

}  // namespace nv
