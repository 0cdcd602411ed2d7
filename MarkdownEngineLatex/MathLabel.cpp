// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngineLatex/MathLabel.h"

#include <algorithm>

#include "MarkdownEngineLatex/MathDisplay.h"
#include "MarkdownEngineLatex/MathJax.h"

namespace nv {

// Turns a formula's TeX into a positioned display: layout() gets SVG from MathJax, builds the
// display from it at the font's size and places it in the frame. The setters for the formula,
// font, mode, alignment and frame only store values, so a change shows after the next layout(). A
// new colour also goes straight to the display in hand.
MathLabel::MathLabel() : font_(MathFontManager::font(QStringLiteral("latinmodern-math"), 20).value()) {}

MathLabel::~MathLabel() = default;

void MathLabel::setFontSize(double size) { font_.size = size; }

void MathLabel::setFont(const MathFont& font) { font_ = font; }

void MathLabel::setTextColor(const QColor& color) {
  textColor_ = color;
  if (display_) display_->setTextColor(color);
}

void MathLabel::layout() {
  const std::lock_guard guard(mathjax::libraryLock());
  ++layouts_;
  // Dropped first, so a formula that fails leaves no display from the layout before.
  display_ = nullptr;
  const std::optional<QString> svg = mathjax::texToSvg(latex_, mode_ == MathLabelMode::display);
  if (!svg || svg->isEmpty()) return;
  display_ = MathDisplay::make(*svg, font_.size);
  if (!display_) return;
  display_->setTextColor(textColor_);
  const double width = display_->width();
  const double height = display_->ascent() + display_->descent();
  const double x = alignment_ == MathTextAlignment::left     ? 0
                   : alignment_ == MathTextAlignment::center ? (frame_.width() - width) / 2
                                                             : frame_.width() - width;
  const double contentHeight = std::max(height, font_.size / 2);
  // Frame height 40, font size 20, ascent 6, descent 2: the content height is 10, not 8, and the
  // baseline lies at 15 + 2 = 17.
  display_->setPosition(QPointF(x, (frame_.height() - contentHeight) / 2 + display_->descent()));
}

}  // namespace nv
