// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/styling/BaseStyle.h"

#include <QFontMetricsF>

#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "MarkdownEngine/styling/MarkdownFont.h"

namespace nv {

using platform::AttrKey;

// Builds the font and paragraph styles that restyling starts from. The font's unrounded height
// goes to the paragraph configuration, which answers the line height and spacing for the base
// style; that style, the font and the theme's body colour then make up the base attributes. The
// collapsed style stands apart and takes nothing from the configuration.
double naturalLineHeight(const QFont& font) {
  const QFontMetricsF metrics(font);
  return metrics.ascent() + metrics.descent() + metrics.leading();
}

std::pair<QFont, platform::ParagraphStyle> baseParagraphStyle(QStringView fontName, double size,
                                                              const MarkdownEditorConfiguration& configuration) {
  const QFont font = MarkdownFont::font(fontName, size).value_or(MarkdownFont::systemFont(size));
  const auto metrics = configuration.paragraph.metrics(naturalLineHeight(font), size);
  platform::ParagraphStyle style;
  // Only the minimum is set; the maximum keeps its default.
  style.minimumLineHeight = metrics.lineHeight;
  style.lineSpacing = 0;
  style.paragraphSpacing = metrics.spacing;
  style.paragraphSpacingBefore = 0;
  style.lineBreakMode = platform::LineBreakMode::wordWrap;
  style.tabStops.clear();
  // Counting from 1 leaves no stop at the margin: with an indent of 20 the stops run from 20 to
  // 480.
  for (int i = 1; i <= 24; ++i)
    style.tabStops.push_back({platform::TextAlignment::left, i * configuration.lists.indentPerLevel});
  style.defaultTabInterval = 0;
  return {font, style};
}

platform::AttributeDict baseAttributes(const QFont& font, const platform::ParagraphStyle& style,
                                       const MarkdownEditorTheme& theme) {
  return {{AttrKey::font, QVariant::fromValue(font)},
          {AttrKey::foregroundColor, QVariant::fromValue(theme.bodyText)},
          {AttrKey::paragraphStyle, QVariant::fromValue(style)}};
}

platform::ParagraphStyle collapsedParagraphStyle() {
  platform::ParagraphStyle style;
  style.maximumLineHeight = 1.0;
  style.paragraphSpacing = 0;
  style.paragraphSpacingBefore = 0;
  return style;
}

}  // namespace nv
