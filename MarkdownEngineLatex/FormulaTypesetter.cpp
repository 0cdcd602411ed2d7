// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngineLatex/FormulaTypesetter.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "MarkdownEngine/services/EditorServices.h"
#include "MarkdownEngineLatex/CacheEntry.h"
#include "MarkdownEngineLatex/FormulaDrawing.h"
#include "MarkdownEngineLatex/MathDisplay.h"
#include "MarkdownEngineLatex/MathJax.h"
#include "MarkdownEngineLatex/MathJaxSymbolTable.h"
#include "MarkdownEngineLatex/MathLabel.h"
#include "MarkdownEngineLatex/Mhchem.h"
#include "MarkdownEngineLatex/MissingGlyphs.h"
#include "MarkdownEngineLatex/PhysicsMacros.h"

namespace nv {

// Turns formula source into a display and then into a cache entry. typeset() rewrites the source,
// feeds it to one reused label under the library lock and hands out the display; renderFresh()
// calls it, measures the result and wraps it in a FormulaDrawing that the entry's image draws
// from. The drawing also keeps the typesetter alive.
FormulaTypesetter::FormulaTypesetter() = default;
FormulaTypesetter::~FormulaTypesetter() = default;

std::shared_ptr<MathDisplay> FormulaTypesetter::typeset(const QString& latex, LatexRenderMode mode,
                                                        const QColor& textColor, double fontSize) {
  // Counted before the work starts, so formulas that fail are included.
  ++typesetCount_;
  MathJaxSymbolTable& table = MathJaxSymbolTable::shared();
  registerSymbolAliases(table);
  Mhchem::registerArrowSymbols(table);

  // The calls run from the inside out: chemistry first, then the physics macros, and the missing
  // glyphs last, so that characters the first two steps produce are replaced too.
  const QString tex = replacingMissingGlyphs(PhysicsMacros::expand(Mhchem::rewrite(latex, 0)), table);

  // The label and the library are shared with every other render.
  const std::lock_guard guard(mathjax::libraryLock());
  // Made under the lock, so two threads cannot both create it.
  if (!label_) label_ = std::make_unique<MathLabel>();
  MathLabel& label = *label_;
  label.setLatex(tex);
  label.setFontSize(fontSize);
  label.setTextAlignment(MathTextAlignment::left);
  label.setLabelMode(mode == LatexRenderMode::display ? MathLabelMode::display : MathLabelMode::text);
  if (const std::optional<MathFont> font = MathFontManager::font(QStringLiteral("latinmodern-math"), fontSize)) {
    label.setFont(*font);
  }
  label.setFrame(QRectF());
  label.layout();
  // After the layout: the colour goes to the display just made.
  label.setTextColor(textColor);
  return label.displayList();
}

std::optional<CacheEntry> renderFresh(const std::shared_ptr<FormulaTypesetter>& typesetter, const QString& latex,
                                      LatexRenderMode mode, const QColor& textColor, double fontSize,
                                      double singleLetterPaddingBottom) {
  std::shared_ptr<MathDisplay> display = typesetter->typeset(latex, mode, textColor, fontSize);
  if (!display) return std::nullopt;
  const double w = display->width();
  const double a = display->ascent();
  const double d = display->descent();
  // Written as negations so that NaN measures are refused as well.
  if (!(w > 0) || !(a + d > 0)) return std::nullopt;

  static const QRegularExpression fewLetters(QStringLiteral("^[A-Za-z]{1,3}$"));
  double height = a + d;
  // The source as passed in is tested, not its rewritten form: "x" and "abc" get the padding,
  // "x^2" and "abcd" do not.
  if (fewLetters.match(latex).hasMatch()) height += singleLetterPaddingBottom;

  const double baseWidth = std::ceil(w);
  // The probe is wider than the formula by about one font size, to leave room for ink past its
  // right edge.
  const double probeWidth = std::ceil(fontSize) + baseWidth;
  auto drawing = std::make_shared<FormulaDrawing>(latex, mode, fontSize, textColor, height, typesetter, display);
  const std::optional<double> ink = drawing->measureInkWidth(probeWidth);
  // With width 20.3 and font size 16, the base is 21 and the probe 37; ink reaching 22.5 makes the
  // image 23 wide. Off the main thread nothing is drawn, so the base width stands.
  const double width = ink ? std::max(baseWidth, std::ceil(*ink)) : baseWidth;

  const QSizeF size(width, height);
  platform::PictureRef image = FormulaDrawing::image(drawing, size);
  const qint64 cost = memoryCost(*image);
  return CacheEntry{std::move(image), size, d, cost, 0};
}

}  // namespace nv
