// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Typesetting of one formula: the chemistry rewrite, the physics macros and
// the generated commands for characters the TeX font lacks, then the math
// library's label laid out in the formula's style, size and colour.
#include <QColor>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>

namespace nv {

enum class LatexRenderMode;
class MathDisplay;
class MathLabel;
struct CacheEntry;

class FormulaTypesetter {
 public:
  FormulaTypesetter();
  ~FormulaTypesetter();
  FormulaTypesetter(const FormulaTypesetter&) = delete;
  FormulaTypesetter& operator=(const FormulaTypesetter&) = delete;

  // The laid-out display of `latex`; none when the library cannot parse or
  // lay it out.
  std::shared_ptr<MathDisplay> typeset(const QString& latex, LatexRenderMode mode, const QColor& textColor,
                                       double fontSize);

  // The label, made by the first typesetting and reused for every formula;
  // null before.
  const MathLabel* label() const { return label_.get(); }
  // How many formulas this typesetter has typeset so far.
  int typesetCount() const { return typesetCount_.load(); }

 private:
  std::unique_ptr<MathLabel> label_;
  std::atomic<int> typesetCount_{0};
};

// A new render of the trimmed formula `latex`: its image drawn on demand,
// sized to the display (and to ink that reaches past it), with
// `singleLetterPaddingBottom` added to the height of a formula of one to
// three ASCII letters. None when there is no display or it has no width or
// no height.
std::optional<CacheEntry> renderFresh(const std::shared_ptr<FormulaTypesetter>& typesetter, const QString& latex,
                                      LatexRenderMode mode, const QColor& textColor, double fontSize,
                                      double singleLetterPaddingBottom);

}  // namespace nv
