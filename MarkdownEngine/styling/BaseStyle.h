// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every restyled character starts from: the body font, the theme's body
// colour and the base paragraph style; and the paragraph style of the lines a
// rendered picture collapses.
#include <QFont>
#include <QStringView>
#include <utility>

#include "Platform/text/AttributeDict.h"
#include "Platform/text/ParagraphStyle.h"

namespace nv {

struct MarkdownEditorConfiguration;
struct MarkdownEditorTheme;

// Ascent, descent and leading of the font, not rounded.
double naturalLineHeight(const QFont& font);

// The body font for a configured name (the system font of the size when the
// name resolves to nothing) and the base paragraph style: the body line
// height as minimum, the body paragraph spacing after, word wrapping, and 24
// left tab stops one list indent apart with no default interval.
std::pair<QFont, platform::ParagraphStyle> baseParagraphStyle(QStringView fontName, double size,
                                                              const MarkdownEditorConfiguration& configuration);

// Exactly the body font, the theme's body colour and the paragraph style.
platform::AttributeDict baseAttributes(const QFont& font, const platform::ParagraphStyle& style,
                                       const MarkdownEditorTheme& theme);

// A line 1 pt high at most, without spacing: what a picture's other source
// lines collapse to.
platform::ParagraphStyle collapsedParagraphStyle();

}  // namespace nv
