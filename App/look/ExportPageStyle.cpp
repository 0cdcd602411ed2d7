// SPDX-License-Identifier: GPL-3.0-or-later
// The export page's style sheet, computed from the look: the metrics of the
// adjusted configuration, the look's colours and the typography's fonts.
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "App/look/ExportLook.h"
#include "App/look/ExportPage.h"
#include "App/look/ThemeLook.h"

namespace nv::ExportPage {

namespace {

// "%.2f", whatever the locale.
QString exportStyleFactor(double value) { return QString::asprintf("%.2f", value); }

}  // namespace

// Whole values lose their decimals and the rest keep one, so 24 gives "24px" and 16.32 gives
// "16.3px". asprintf ignores the locale, so the decimal mark is a point, as CSS requires.
QString cssPixels(double value) {
  if (std::isfinite(value) && value == std::floor(value)) return QString::asprintf("%.0fpx", value);
  return QString::asprintf("%.1fpx", value);
}

// The given alpha replaces the colour's own, which is not read. Like the hexString calls in
// styleSheet, this resolves system colours in the light appearance, so both notations agree on one
// page.
QString cssRGBA(const platform::Color& color, double alpha) {
  const QColor rgb = color.resolved(platform::Appearance::light).toRgb();
  // Scales 0–1 to 0–255 with rounding, so 0.2 gives 51.
  const auto channel = [](float component) { return int(std::lround(double(component) * 255)); };
  return QString::asprintf("rgba(%d, %d, %d, %.2f)", channel(rgb.redF()), channel(rgb.greenF()), channel(rgb.blueF()),
                           alpha);
}

// Gives one line for each callout colour in the theme, or an empty string when it has none, which
// styleSheet tests before adding it. The !important lets the theme's value win over an ordinary
// --callout declaration, even one in an element's style attribute.
QString calloutRules(const ThemeFile& theme) {
  QStringList lines;
  for (auto it = theme.colors.callouts.cbegin(); it != theme.colors.callouts.cend(); ++it) {
    lines << QStringLiteral("  .callout-") + it.key() + QStringLiteral(" { --callout: ") + hexString(it.value()) +
                 QStringLiteral(" !important; }");
  }
  // Ascending code-unit order of the whole line, which is that of the keys.
  std::sort(lines.begin(), lines.end());
  return lines.join(u'\n');
}

// Works out the spacing metrics first, then the colours and fonts, then appends the rules in
// order. That order matters: between selectors of equal specificity the later rule wins, and
// several rules below narrow or undo an earlier one.
QString styleSheet(const ExportLook& look) {
  const MarkdownEditorConfiguration& config = look.config;
  const ParagraphStyle& paragraph = config.paragraph;
  const double F = look.typography.fontSize;
  // Line height in whole pixels, rounded up: a font size of 16 with no factor set gives 1.6 * 16 =
  // 25.6, so 26.
  const double L = std::ceil(paragraph.lineHeightFactor.value_or(1.6) * F);
  // The blank line's share of a gap is capped at one full line, so a factor of 1.5 counts as 1.
  // With L = 26, a factor of 0.5 gives 13.
  const double B = std::ceil(std::min(paragraph.blankLineFactor, 1.0) * L);
  // Spacing set in points is taken as it stands, unrounded and whatever the line height. Otherwise
  // the factor scales L: 0.5 * 26 = 13.
  const double P = paragraph.spacingPoints ? *paragraph.spacingPoints : std::ceil(paragraph.spacingFactor * L);
  // The full gap between blocks, paragraph spacing plus blank line: 13 + 13 = 26 in the example.
  const double G = P + B;
  // List items and heading bottoms fall back to the paragraph's spacing factor, not to P, so
  // spacingPoints has no effect on them.
  const double I = std::ceil(config.lists.itemSpacingLines.value_or(paragraph.spacingFactor) * L);
  const double HB = std::ceil(config.headings.bottomSpacingLines.value_or(paragraph.spacingFactor) * L) + B;
  const auto S = [&](int n) { return config.headings.fontMultiplier(n) * F; };
  // G is part of the top margin because adjoining vertical margins collapse to the larger one.
  // With S(n) = 32 and a top spacing of 0.5 em, the margin is 16 + 26 = 42. After a paragraph's 26
  // the gap is then 42, the usual gap plus the heading's extra.
  const auto T = [&](int n) { return config.headings.topSpacingEmFor(n) * S(n) + G; };
  const auto px = [](double value) { return cssPixels(value); };

  // Opaque "#RRGGBB" text in the light appearance. The checkbox rule below relies on the leading #
  // of BG.
  const QString BG = hexString(look.pageBackground());
  const QString TEXT = hexString(look.textColor());
  const QString MUTED = hexString(look.mutedColor());
  const QString LINK = hexString(look.linkColor());
  const QString CODEBG = hexString(look.codeBackground());
  const QString MARK = hexString(look.highlightColor());
  const auto rgba = [](const platform::Color& color, double alpha) { return cssRGBA(color, alpha); };
  // Kept as a colour beside the text in MUTED, because borders and fills need it at several
  // alphas.
  const platform::Color muted = look.mutedColor();

  const TypographySettings& typography = look.typography;
  const QString bodyFamily = typography.bodyFamily(look.theme);
  const QString bodyFonts = TypographySettings::cssFontStack(bodyFamily);
  // Headings without a family of their own take the body's.
  const QString headingFonts =
      TypographySettings::cssFontStack(typography.headingFamily(look.theme).value_or(bodyFamily));
  const QString codeFonts = typography.cssCodeFontStack(look.theme);
  const QString headingWeight = typography.headingIsBold(look.theme) ? QStringLiteral("700") : QStringLiteral("400");

  const TableStyle& table = config.table;
  // One border text shared by the column rules and the row rules, so they cannot differ in width
  // or colour.
  const QString rule = QStringLiteral("1px solid ") + rgba(muted, table.ruleAlpha);

  QStringList rules;
  // Keeps the browser's own colours light, to match the theme colours resolved in light above.
  rules << QStringLiteral(":root { color-scheme: light; }");
  // Without this, browsers may drop backgrounds when printing, and code, marks and callouts would
  // lose their fill.
  rules << QStringLiteral("* { -webkit-print-color-adjust: exact; print-color-adjust: exact; }");
  rules << QStringLiteral("html { background: %1; }").arg(BG);
  // Without a reading width the text runs as wide as the window, less the padding.
  rules << QStringLiteral("body { font-family: ") + bodyFonts + QStringLiteral("; font-size: ") + px(F) +
               QStringLiteral("; line-height: ") + px(L) + QStringLiteral("; color: ") + TEXT +
               QStringLiteral("; background: ") + BG + QStringLiteral("; max-width: ") +
               (look.readingWidth ? px(*look.readingWidth) : QStringLiteral("none")) +
               QStringLiteral("; margin: 48px auto; padding: 0 28px; }");
  rules << QStringLiteral("h1, h2, h3, h4, h5, h6 { font-family: ") + headingFonts + QStringLiteral("; font-weight: ") +
               headingWeight + QStringLiteral("; line-height: 1.3; }");
  for (int n = 1; n <= 6; ++n) {
    rules << QStringLiteral("h%1 { font-size: ").arg(n) + px(S(n)) + QStringLiteral("; margin: ") + px(T(n)) +
                 QStringLiteral(" 0 ") + px(HB) + QStringLiteral("; }");
  }
  // Blocks carry space below only, so the gap between two of them is G and is not added up from
  // both sides.
  rules << QStringLiteral("p, ul, ol, blockquote, pre, table, figure, .math, .callout { margin: 0 0 ") + px(G) +
               QStringLiteral("; }");
  rules << QStringLiteral("ul, ol { padding-left: ") + px(config.lists.indentPerLevel) + QStringLiteral("; }");
  rules << QStringLiteral("li { margin: 0 0 ") + px(I) + QStringLiteral("; } li:last-child { margin-bottom: 0; }");
  rules << QStringLiteral("li::marker { color: ") + MUTED + QStringLiteral("; }");
  // A nested list takes the item spacing above it and nothing below. The child selector is more
  // specific than the plain ul and ol rule, so it replaces the G margin.
  rules << QStringLiteral("li > ul, li > ol { margin: ") + px(I) + QStringLiteral(" 0 0; }");
  rules << QStringLiteral("a { color: ") + LINK +
               QStringLiteral("; text-decoration: underline; text-underline-offset: 0.15em; text-decoration-color: ") +
               rgba(look.linkColor(), config.link.underlineAlpha) + QStringLiteral("; }");
  // The size is in em, so inline code scales with the text around it, in headings too.
  rules << QStringLiteral("code { font-family: ") + codeFonts + QStringLiteral("; font-size: ") +
               exportStyleFactor(config.inlineCode.fontSizeScale) + QStringLiteral("em; background: ") + CODEBG +
               QStringLiteral("; padding: 0.1em ") + px(config.inlineCode.horizontalPadding) +
               QStringLiteral("; border-radius: ") + px(config.inlineCode.cornerRadius) + QStringLiteral("; }");
  rules << QStringLiteral("pre { background: ") + CODEBG + QStringLiteral("; border-radius: ") +
               px(config.codeBlock.cornerRadius) + QStringLiteral("; padding: 14px ") +
               px(config.codeBlock.horizontalIndent) + QStringLiteral("; overflow-x: auto; line-height: 1.45; }");
  // Code inside pre also matches the inline code rule, so its background, padding and rounding are
  // cleared here; otherwise a second box would show inside the block.
  rules << QStringLiteral("pre code { background: none; padding: 0; border-radius: 0; font-size: ") +
               exportStyleFactor(config.codeBlock.fontSizeScale) + QStringLiteral("em; white-space: pre; }");
  rules << QStringLiteral("blockquote { border-left: 3px solid ") + rgba(muted, 0.5) +
               QStringLiteral("; padding-left: 14px; margin-left: 0; color: ") + MUTED + QStringLiteral("; }");
  rules << QStringLiteral("table { border-collapse: collapse; }");
  // The border shorthand sets all four sides, so border-bottom has to follow it. That keeps the
  // row rules when column rules are off.
  rules << QStringLiteral("th, td { border: ") + (table.showsColumnRules ? rule : QStringLiteral("none")) +
               QStringLiteral("; border-bottom: ") + rule + QStringLiteral("; padding: ") +
               px(table.cellVerticalPadding) + u' ' + px(table.cellHorizontalPadding) +
               QStringLiteral("; text-align: left; vertical-align: top; }");
  // Changes only the colour of the bottom rule set above. Without a header alpha of its own, the
  // header's rule looks like the others.
  rules << QStringLiteral("th { font-weight: 600; background: ") + rgba(muted, table.headerFillAlpha) +
               QStringLiteral("; border-bottom-color: ") +
               rgba(muted, table.headerRuleAlpha.value_or(table.ruleAlpha)) + QStringLiteral("; }");
  // Removes only the edges on the outside of the table; rules between cells stay. The header's top
  // and the last body row's bottom are the horizontal edges.
  if (!table.showsOuterBorder) {
    rules << QStringLiteral(
        "tr > :first-child { border-left: none; } tr > :last-child { border-right: none; } thead th { border-top: "
        "none; } tbody tr:last-child td { border-bottom: none; }");
  }
  rules << QStringLiteral("img { max-width: 100%; height: auto; }");
  // Exempts inline formulas from the width limit on images, which would shrink them in a narrow
  // container.
  rules << QStringLiteral("img.math-inline { max-width: none; }");
  rules << QStringLiteral("figure { margin-left: 0; margin-right: 0; }");
  rules << QStringLiteral("figure.diagram { text-align: center; }");
  rules << QStringLiteral("figure.diagram svg { display: block; margin: 0 auto; max-width: 100%; height: auto; }");
  rules << QStringLiteral(".math { text-align: center; }");
  rules << QStringLiteral("mark { background: ") + MARK +
               QStringLiteral(
                   "; color: inherit; padding: 2px; border-radius: 2px; box-decoration-break: clone; "
                   "-webkit-box-decoration-break: clone; }");
  // In a plain look, !important overrides a background colour set in the mark's style attribute,
  // so marks with this attribute all take the one highlight colour.
  if (look.plain)
    rules << QStringLiteral("mark[data-norvel-highlight] { background-color: ") + MARK +
                 QStringLiteral(" !important; }");
  // Tints the page background with 8% of the callout's colour; the border and the title use the
  // same --callout variable.
  rules << QStringLiteral(
               ".callout { border-left: 3px solid var(--callout); background: color-mix(in srgb, "
               "var(--callout) 8%, ") +
               BG + QStringLiteral("); padding: ") + px(config.blockquote.calloutPadding) + QStringLiteral(" 14px; }");
  const QString callouts = calloutRules(look.theme);
  if (!callouts.isEmpty()) rules << callouts;
  // The callout's padding sets the space at its edges, so the G margin of paragraphs is taken away
  // inside it.
  rules << QStringLiteral(".callout p { margin: 0; }");
  rules << QStringLiteral(".callout-title { color: var(--callout); font-weight: 600; }");
  rules << QStringLiteral("del { color: inherit; }");
  rules << QStringLiteral("hr { border: none; border-top: 1px solid ") + rgba(muted, 0.45) +
               QStringLiteral("; margin: ") + px(G) + QStringLiteral(" 0; }");
  // Task items carry the renderer's class: the engine that prints the page
  // knows no :has(). Their boxes are drawn by the page, in the text colour,
  // so that they read alike on every background and on paper.
  rules << QStringLiteral("li.") + taskItemClass() + QStringLiteral(" { list-style: none; margin-left: -1.3em; }");
  // With the native appearance off, nothing of the control is drawn but this border and
  // background, so the checked state needs its own rule below.
  rules << QStringLiteral("li.") + taskItemClass() +
               QStringLiteral(
                   " > input[type=checkbox] { appearance: none; -webkit-appearance: none; box-sizing: border-box; "
                   "width: 0.9em; height: 0.9em; margin: 0 0.45em 0 0; vertical-align: -0.1em; border: 1.5px solid ") +
               TEXT + QStringLiteral("; border-radius: 3px; background: ") + BG + QStringLiteral("; }");
  // The box fills with the text colour and the tick is drawn in the page background. A bare #
  // would start a fragment in the URL, so BG loses its # and follows %23: "#FAF8F2" becomes
  // "%23FAF8F2". The parts are joined with + because QString::arg would take %23 for a place
  // marker.
  rules << QStringLiteral("li.") + taskItemClass() +
               QStringLiteral(
                   " > input[type=checkbox]:checked { background: center / 100% no-repeat url(\"data:image/svg+xml,"
                   "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 12 12'><path d='M2.6 6.3l2.3 2.3 4.5-5' "
                   "fill='none' stroke='%23") +
               BG.mid(1) +
               QStringLiteral("' stroke-width='1.8' stroke-linecap='round' stroke-linejoin='round'/></svg>\") ") +
               TEXT + QStringLiteral("; }");
  // Otherwise a heading at the start would add its top margin to the body's. The selector is more
  // specific than h1 to h6, so it wins.
  rules << QStringLiteral("body > :first-child { margin-top: 0; }");
  // On paper: pictures and formulas stay whole; code, tables, quotes and
  // callouts taller than what is left of a page go on across the break in
  // their own look (a table repeats its header), at least three lines on
  // each side, so a short one moves whole; a heading takes five lines of room
  // with it (a block under it that cannot go on the page takes it along).
  rules << QStringLiteral(
      "@media print { body { margin: 0; max-width: none; padding: 0; } body > :last-child { margin-bottom: 0; } "
      "figure, .math, img { break-inside: avoid; } pre, table, blockquote, .callout { break-inside: auto; "
      "box-decoration-break: clone; -webkit-box-decoration-break: clone; } p, li, pre, blockquote, .callout { orphans: "
      "3; widows: 3; } tr { break-inside: avoid; } thead { display: table-header-group; } h1, h2, h3, h4, h5, h6 { "
      "break-after: avoid; break-inside: avoid; } h1::after, h2::after, h3::after, h4::after, h5::after, h6::after { "
      "content: \"\"; display: block; height: 5rem; margin-bottom: -5rem; } pre { white-space: pre-wrap; } pre code { "
      "white-space: pre-wrap; } }");
  // Only elements with the prose class are indented. The unit is the element's own font size, so
  // 2em at 16px is 32px.
  switch (typography.firstLineIndent) {
    case FirstLineIndent::none:
      break;
    case FirstLineIndent::oneEm:
      rules << QStringLiteral(".norvel-prose { text-indent: 1em; }");
      break;
    case FirstLineIndent::twoEm:
      rules << QStringLiteral(".norvel-prose { text-indent: 2em; }");
      break;
  }
  return u'\n' + rules.join(u'\n') + u'\n';
}

}  // namespace nv::ExportPage
