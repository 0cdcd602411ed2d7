// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/theme/ElementStyles.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "Platform/text/NumberText.h"

namespace nv {

// Turns style values into what drawing needs: list entries by heading level, line and paragraph
// metrics, a floor on the mark scale and a text key for table styles. The defaults functions here
// build one static object on first use and return copies, so changing a result leaves the next
// caller's unaffected.
TableStyle TableStyle::defaults() {
  static const TableStyle style;
  return style;
}

QString TableStyle::cacheKey() const {
  using platform::formatDouble;
  const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
  return QStringList{formatDouble(cellHorizontalPadding),
                     formatDouble(cellVerticalPadding),
                     flag(showsOuterBorder),
                     flag(showsColumnRules),
                     formatDouble(ruleAlpha),
                     formatDouble(headerRuleAlpha.value_or(-1.0)),
                     formatDouble(headerFillAlpha)}
      .join(u',');
}

// std::max(scale, 0.01) would return NaN unchanged, because comparisons with NaN are false, hence
// the separate test.
ThematicBreakStyle::Mark::Mark(QString text, double scale)
    : text(std::move(text)), scale(std::isnan(scale) ? 0.01 : std::max(scale, 0.01)) {}

ThematicBreakStyle ThematicBreakStyle::defaults() {
  static const ThematicBreakStyle style;
  return style;
}

namespace {

// With six entries, level 0 reads the first and level 9 the sixth. The empty test comes first
// because clamping to a count of 0 would give index -1.
double lookup(const std::vector<double>& values, qint64 level, double fallback) {
  if (values.empty()) return fallback;
  const qint64 n = qint64(values.size());
  return values[size_t(std::min(std::max(level, qint64(1)), n) - 1)];
}

}  // namespace

double HeadingStyle::fontMultiplier(qint64 level) const { return lookup(fontMultipliers, level, 1.0); }

double HeadingStyle::topSpacingEmFor(qint64 level) const { return lookup(topSpacingEm, level, 0.0); }

ParagraphStyle::Metrics ParagraphStyle::metrics(double naturalLineHeight, double fontSize) const {
  const double lineHeight = lineHeightFactor ? std::ceil(fontSize * *lineHeightFactor)
                                             : std::ceil(naturalLineHeight) + lineHeightExtraSpacing;
  // A negative or non-finite value falls through to the factor below.
  if (spacingPoints && std::isfinite(*spacingPoints) && *spacingPoints >= 0) {
    return {lineHeight, *spacingPoints};
  }
  // Without a line height factor the base excludes the rounding and the extra spacing: by default,
  // a natural height of 18.2 gives a line of 19 + 2 = 21 and a spacing of ceil(5.46) = 6.
  const double base = lineHeightFactor ? lineHeight : naturalLineHeight;
  return {lineHeight, std::ceil(base * spacingFactor)};
}

}  // namespace nv
