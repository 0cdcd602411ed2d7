// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/look/Typography.h"

#include <QFont>
#include <cmath>
#include <limits>

#include "App/look/ThemeLook.h"
#include "App/look/TypographyKeys.h"
#include "Editor/documents/ThemeFile.h"
#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "MarkdownEngine/styling/MarkdownFont.h"
#include "MarkdownEngineCodeBlocks/CodeHighlighterBridge.h"
#include "Platform/graphics/FontFamilies.h"
#include "Platform/runtime/Localization.h"
#include "Platform/text/NumberText.h"

namespace nv {

namespace {

// Turns the stored typography texts into settings and works out what those settings make of a
// theme. fromLookValues picks each text by its position in typographyKeys(), so that list and the
// indexes used here must keep the same order. The const methods derive families, boldness, metrics
// and width afresh from the fields and the theme they are given, and apply writes their results
// into a configuration along with fixed styles. "SF Pro" stands for the system font throughout,
// and cssFontStack compares against the same text, so both places must change together.
const QString& systemFontName() {
  static const QString name = QStringLiteral("SF Pro");
  return name;
}

}  // namespace

TypographyEnvironment TypographyEnvironment::system() {
  // The family check runs at each call, while the language list is read once, here, and does not
  // follow later changes.
  return {[](QStringView name) { return platform::fontfamilies::hasFamily(name); },
          platform::Localization::preferredLanguages()};
}

TypographySettings::TypographySettings(const platform::UserDefaults& defaults)
    : TypographySettings(fromLookValues(lookValues(defaults))) {}

TypographySettings TypographySettings::fromLookValues(const LookValues& values) {
  using namespace typography;
  const QStringList& keys = typographyKeys();
  // An absent key gives none, not an empty text. fromStored turns none into the choice's fallback.
  const auto stored = [&](qsizetype index) -> std::optional<QString> {
    const auto found = values.constFind(keys[index]);
    if (found == values.cend()) return std::nullopt;
    return *found;
  };
  TypographySettings settings;
  settings.body = fromStored<EditorFont>(stored(0));
  settings.heading = fromStored<HeadingFontChoice>(stored(1));
  settings.code = fromStored<CodeFontChoice>(stored(2));
  // The same text feeds both code fields. "menlo" gives the case menlo and an empty family;
  // "Courier" names no case, so `code` falls back to legacy and `codeFamily` holds "Courier".
  settings.codeFamily = typography::codeFamily(stored(2));
  const auto size = stored(3);
  // Absent and unparsable texts become 16 before the clamp, whereas a readable "40" is clamped to
  // 32.
  settings.fontSize = clampFontSize(size ? platform::parseDouble(*size).value_or(16) : 16);
  settings.width = fromStored<LineWidth>(stored(4));
  settings.lineSpacing = fromStored<LineSpacing>(stored(5));
  settings.firstLineIndent = fromStored<FirstLineIndent>(stored(6));
  settings.paragraphSpacing = fromStored<ParagraphSpacingChoice>(stored(7));
  return settings;
}

double TypographySettings::clampFontSize(double size) {
  // Tested before the clamp, which would otherwise turn infinity into 32 and NaN into 11.
  if (!std::isfinite(size)) return 16;
  return std::min(std::max(11.0, size), 32.0);
}

QString TypographySettings::bodyFamily(const ThemeFile& theme) const {
  switch (body) {
    case EditorFont::system:
      // Only this choice lets the theme name the body family; the other three override the theme's
      // text font.
      return theme.textFont.value_or(systemFontName());
    case EditorFont::serif:
      return MarkdownFont::systemSerif.toString();
    case EditorFont::monospaced:
      return MarkdownFont::systemMonospaced.toString();
    case EditorFont::rounded:
      return MarkdownFont::systemRounded.toString();
  }
  return systemFontName();
}

std::optional<QString> TypographySettings::headingFamily(const ThemeFile& theme) const {
  switch (heading) {
    case HeadingFontChoice::legacy:
      // The theme's heading font counts only while the body is left to the theme as well. With a
      // serif body the result is none, so headings turn serif too, even if the theme names a
      // heading font.
      if (body == EditorFont::system) return theme.headingFont;
      return std::nullopt;
    case HeadingFontChoice::theme:
      // Unlike legacy, this does not return none. When the theme has no heading font its text font
      // is named outright, because the body may be set to another family.
      return theme.headingFont.value_or(theme.textFont.value_or(systemFontName()));
    case HeadingFontChoice::system:
      return systemFontName();
    case HeadingFontChoice::serif:
      return MarkdownFont::systemSerif.toString();
    case HeadingFontChoice::monospaced:
      return MarkdownFont::systemMonospaced.toString();
    case HeadingFontChoice::rounded:
      return MarkdownFont::systemRounded.toString();
  }
  return std::nullopt;
}

bool TypographySettings::headingIsBold(const ThemeFile& theme) const {
  // These are the cases in which headingFamily asks the theme for its heading font, so the two
  // conditions must stay in step. In all other cases headings are bold whatever the theme says.
  const bool themeDecides =
      heading == HeadingFontChoice::theme || (heading == HeadingFontChoice::legacy && body == EditorFont::system);
  return themeDecides ? theme.headingIsBold : true;
}

std::optional<QString> TypographySettings::codeFontName(const ThemeFile& theme,
                                                        const TypographyEnvironment& environment) const {
  const auto themeCodeFont = [&] { return codeHighlighter(theme)->codeFont(fontSize).family(); };
  const auto named = [&](const QString& family) {
    // A family that is not installed, or an environment without a lookup function, gives the
    // theme's code font instead of the name asked for.
    if (!environment.hasFamily || !environment.hasFamily(family)) return themeCodeFont();
    QFont font(family);
    font.setPointSizeF(fontSize);
    return font.family();
  };
  // Must come before the switch: a stored family name leaves `code` at its legacy fallback, which
  // would return none.
  if (!codeFamily.isEmpty()) return named(codeFamily);
  switch (code) {
    case CodeFontChoice::legacy:
      return std::nullopt;
    case CodeFontChoice::theme:
      return themeCodeFont();
    case CodeFontChoice::sfMono:
      return MarkdownFont::systemMonospaced.toString();
    case CodeFontChoice::menlo:
      return named(QStringLiteral("Menlo"));
    case CodeFontChoice::monaco:
      return named(QStringLiteral("Monaco"));
  }
  return std::nullopt;
}

ParagraphStyle TypographySettings::paragraphStyle() const {
  ParagraphStyle style;
  switch (lineSpacing) {
    case LineSpacing::compact:
      style.spacingFactor = 0.1;
      style.lineHeightFactor = 1.45;
      break;
    case LineSpacing::standard:
      style.spacingFactor = 0.15;
      style.lineHeightFactor = 1.65;
      break;
    case LineSpacing::relaxed:
      style.spacingFactor = 0.2;
      style.lineHeightFactor = 1.85;
      break;
  }
  style.lineHeightExtraSpacing = 2.0;
  style.blankLineFactor = 0.7;
  switch (firstLineIndent) {
    case FirstLineIndent::none:
      style.firstLineIndentEm = 0;
      break;
    case FirstLineIndent::oneEm:
      style.firstLineIndentEm = 1;
      break;
    case FirstLineIndent::twoEm:
      style.firstLineIndentEm = 2;
      break;
  }
  switch (paragraphSpacing) {
    case ParagraphSpacingChoice::automatic:
      // Unset is not the same as 0: automatic leaves the distance open, while the case below asks
      // for no spacing at all.
      style.spacingPoints = std::nullopt;
      break;
    case ParagraphSpacingChoice::none:
      style.spacingPoints = 0;
      break;
    case ParagraphSpacingChoice::small:
      style.spacingPoints = 4;
      break;
    case ParagraphSpacingChoice::medium:
      style.spacingPoints = 8;
      break;
    case ParagraphSpacingChoice::large:
      style.spacingPoints = 16;
      break;
  }
  return style;
}

double TypographySettings::readingWidth() const {
  double base = 660;
  switch (width) {
    case LineWidth::narrow:
      base = 560;
      break;
    case LineWidth::medium:
      base = 660;
      break;
    case LineWidth::wide:
      base = 820;
      break;
    case LineWidth::window:
      return std::numeric_limits<double>::infinity();
  }
  // 0.0625 is 1/16, so the base widths hold at 16 points and scale with the font size: medium at
  // 20 points gives 660 * 20 / 16 = 825.
  return (base * fontSize) * 0.0625;
}

void TypographySettings::apply(MarkdownEditorConfiguration& configuration, const ThemeFile& theme,
                               const TypographyEnvironment& environment) const {
  applyEditorStyles(configuration);
  // Replaces the paragraph style as a whole, so earlier values in it are lost; the heading and
  // code block lines below write single fields and keep what applyEditorStyles has just set there.
  configuration.paragraph = paragraphStyle();
  configuration.readingWidth = readingWidth();
  // Written even when the result is none, so that a configuration used again does not keep the
  // heading font of earlier settings. The code font below works the same way.
  configuration.headings.fontName = headingFamily(theme);
  configuration.headings.isBold = headingIsBold(theme);
  configuration.codeBlock.fontName = codeFontName(theme, environment);
}

// Writes constants without looking at the settings or the theme, so a second call changes nothing
// more. Fields not named here keep the caller's values.
void applyEditorStyles(MarkdownEditorConfiguration& configuration) {
  configuration.headings.fontMultipliers = {1.75, 1.4, 1.2, 1.05, 1.0, 1.0};
  configuration.headings.topSpacingEm = {0.8, 0.7, 0.6, 0.5, 0.5, 0.5};
  configuration.headings.bottomSpacingLines = 0.3;
  configuration.lists.indentPerLevel = 24;
  configuration.lists.itemSpacingLines = 0.1;
  configuration.codeBlock.horizontalIndent = 14;
  configuration.codeBlock.cornerRadius = 6;
  configuration.inlineCode.fontSizeScale = 0.88;
  configuration.inlineCode.horizontalPadding = 4;
  configuration.inlineCode.cornerRadius = 4;
  configuration.table.cellHorizontalPadding = 12;
  configuration.table.cellVerticalPadding = 7;
  configuration.table.showsOuterBorder = true;
  configuration.table.showsColumnRules = true;
  configuration.table.ruleAlpha = 0.3;
  configuration.table.headerRuleAlpha = 0.55;
  configuration.table.headerFillAlpha = 0.05;
  configuration.link.underlineAlpha = 0.45;
  configuration.blockquote.calloutPadding = 8;
}

}  // namespace nv
