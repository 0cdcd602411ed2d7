// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The look of each kind of Markdown element: small values with defaults that
// the styler, the layout and the table renderer turn into fonts, spacing and
// drawing. Lengths are points; "alpha" members are opacities applied to a
// theme colour.
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace nv {

struct MarkerStyle {
  double hiddenMarkerFontSize = 0.1;
  double inlineCodeMarkerAlpha = 0.5;
  double findMatchHighlightAlpha = 0.65;

  static MarkerStyle defaults() { return {}; }
};

struct CodeBlockStyle {
  std::optional<QString> fontName;
  double fontSizeScale = 0.85;
  double paragraphSpacing = 2;
  double horizontalIndent = 12;
  double cornerRadius = 0;

  CodeBlockStyle() = default;
  // The font name comes last.
  CodeBlockStyle(double fontSizeScale, double paragraphSpacing, double horizontalIndent, double cornerRadius,
                 std::optional<QString> fontName)
      : fontName(std::move(fontName)),
        fontSizeScale(fontSizeScale),
        paragraphSpacing(paragraphSpacing),
        horizontalIndent(horizontalIndent),
        cornerRadius(cornerRadius) {}
  static CodeBlockStyle defaults() { return {}; }
  friend bool operator==(const CodeBlockStyle&, const CodeBlockStyle&) = default;
};

struct InlineCodeStyle {
  double fontSizeScale = 0.85;
  double horizontalPadding = 0;
  double cornerRadius = 0;

  static InlineCodeStyle defaults() { return {}; }
};

struct TableStyle {
  double cellHorizontalPadding = 12;
  double cellVerticalPadding = 6;
  bool showsOuterBorder = true;
  bool showsColumnRules = true;
  double ruleAlpha = 0.5;
  std::optional<double> headerRuleAlpha;
  double headerFillAlpha = 0.08;

  static TableStyle defaults();
  // The members as text, joined by "," in member order; part of the key of
  // cached table images. An absent header rule alpha reads "-1.0".
  QString cacheKey() const;
  friend bool operator==(const TableStyle&, const TableStyle&) = default;
};

struct ListStyle {
  bool helpersEnabled = true;
  bool autoClosePairsEnabled = true;
  double indentPerLevel = 27.5;
  qint64 maximumNestingLevel = 3;
  double extraLineHeight = 2;
  std::optional<double> itemSpacingLines;

  static ListStyle defaults() { return {}; }
};

struct TaskCheckboxStyle {
  QString uncheckedSymbolName = QStringLiteral("square");
  QString checkedSymbolName = QStringLiteral("checkmark.square.fill");

  static TaskCheckboxStyle defaults() { return {}; }
};

struct ThematicBreakStyle {
  // Text drawn in place of the rule, at `scale` times the body text size.
  struct Mark {
    QString text;
    double scale = 1.0;

    // Keeps max(scale, 0.01); a scale that is not a number becomes 0.01.
    Mark(QString text, double scale);
    // A plain literal: the text at scale 1.0.
    Mark(QString text) : text(std::move(text)) {}              // NOLINT(google-explicit-constructor)
    Mark(const char* text) : text(QString::fromUtf8(text)) {}  // NOLINT(google-explicit-constructor)
    friend bool operator==(const Mark&, const Mark&) = default;
  };

  std::optional<Mark> dashMark;
  std::optional<Mark> asteriskMark;
  std::optional<Mark> underscoreMark;

  static ThematicBreakStyle defaults();
};

struct HeadingStyle {
  std::vector<double> fontMultipliers = {2.0, 1.5, 1.17, 1.0, 0.83, 0.67};
  std::vector<double> topSpacingEm = {0.35, 0.3, 0.25, 0.2, 0.15, 0.1};
  std::optional<QString> fontName;
  bool isBold = true;
  std::optional<double> bottomSpacingLines;

  static HeadingStyle defaults() { return {}; }
  // The entry for a level clamped into 1...count; an empty list answers a
  // multiplier of 1 and a spacing of 0.
  double fontMultiplier(qint64 level) const;
  double topSpacingEmFor(qint64 level) const;
  friend bool operator==(const HeadingStyle&, const HeadingStyle&) = default;
};

struct ImageEmbedStyle {
  double minimumWidth = 50;
  double fallbackMaxWidth = 650;
  double unreasonableMaxWidth = 1000000;
  double paragraphSpacing = 8;
  double imageGap = 8;

  static ImageEmbedStyle defaults() { return {}; }
};

struct BlockLatexStyle {
  double paragraphSpacingBefore = 16;
  double paragraphSpacing = 20;
  double singleLetterPaddingBottom = 1;

  static BlockLatexStyle defaults() { return {}; }
};

// Holds no settings; reserves the place of inline math in the configuration.
struct InlineLatexStyle {
  struct Placeholder {};
  Placeholder placeholder;

  static InlineLatexStyle defaults() { return {}; }
};

struct BlockquoteStyle {
  double extraLineHeight = 0;
  double calloutPadding = 0;

  static BlockquoteStyle defaults() { return {}; }
};

struct LinkStyle {
  double activeLinkAlpha = 0.55;
  double incompleteLinkAlpha = 0.7;
  double underlineAlpha = 1.0;

  static LinkStyle defaults() { return {}; }
};

struct ParagraphStyle {
  double spacingFactor = 0.3;
  double lineHeightExtraSpacing = 2;
  std::optional<double> lineHeightFactor;
  double blankLineFactor = 1.0;
  double firstLineIndentEm = 0;
  std::optional<double> spacingPoints;

  struct Metrics {
    double lineHeight = 0;
    double spacing = 0;
    friend bool operator==(const Metrics&, const Metrics&) = default;
  };

  static ParagraphStyle defaults() { return {}; }
  // Body line height and paragraph spacing for a font.
  Metrics metrics(double naturalLineHeight, double fontSize) const;
  friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

}  // namespace nv
