// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Table cells as styled text: inline Markdown inside each cell of a row is
// styled (a bold header, emphasis, code, typeset math, extension spans), its
// markup dropped, and every drawn unit tied to the cell-text span it stands
// for, so that the table picture's clicks and carets map to the source.
#include <QFont>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "MarkdownEngine/syntax/extensions/MarkdownExtension.h"
#include "MarkdownEngine/syntax/model/MarkdownToken.h"
#include "MarkdownEngine/syntax/theme/MarkdownEditorTheme.h"
#include "MarkdownEngine/tables/PreparedCell.h"
#include "Platform/graphics/Color.h"
#include "Platform/text/AttributedString.h"
#include "Platform/text/Range.h"

namespace nv {
class InlineNode;
class LatexRenderer;
}  // namespace nv

namespace nv::MarkdownStyler {

// One row's cells, in order. `carets` may hold fewer lists than `cells`: a
// cell without one gets an empty caret list. `tableLocation` is the table's
// document offset; `activeTokens` the tokens inside the table whose markup
// the editor reveals; `markedRange` counts from the table's start and
// `markedText` is present only while an input method composes inside it.
// Without `codeFont`, code takes the system's monospaced font.
std::vector<PreparedCell> prepareCells(const QStringList& cells, const QList<QList<qsizetype>>& carets, bool isHeader,
                                       const QFont& font, const MarkdownEditorTheme& theme,
                                       const platform::Color& codeBackground, LatexRenderer& latex,
                                       const std::vector<MarkdownExtensionRef>& extensions, qsizetype tableLocation,
                                       const TokenList& activeTokens, const std::optional<QFont>& codeFont,
                                       platform::Range markedRange,
                                       const std::optional<platform::AttributedString>& markedText);

// What stays the same while one cell's nodes are rendered.
struct CellRendering {
  const QString& displayText;
  const QFont& baseFont;  // fonts of emphasis are made from it, at its size
  const QFont& codeFont;
  const MarkdownEditorTheme& theme;
  const platform::Color& codeBackground;
  LatexRenderer& latex;
  const QHash<QString, MarkdownExtensionRef>& extensionsByID;
  const QList<qsizetype>& starts;  // the display text's cell-text spans
  const QList<qsizetype>& ends;
  const QList<qsizetype>& carets;  // the cell's caret list
  qsizetype tableLocation;
  const TokenList& activeTokens;
};

// Appends `nodes` (parsed from the display text) to `output` in
// `currentFont`, recording one unit pair per appended unit in `units` when
// given.
void appendInlineNodes(const std::vector<InlineNode>& nodes, const CellRendering& cell,
                       platform::AttributedString& output, const QFont& currentFont, CellDisplayUnits* units);

// The display text of `range` in `font` and the body colour; nothing for a
// range that is not inside the display text or has no characters.
void appendSourceRun(platform::Range range, const QFont& font, const CellRendering& cell,
                     platform::AttributedString& output, CellDisplayUnits* units);

// The theme's muted colour fixed for `appearance` in sRGB, with `alpha`:
// the table's rules and header fill.
platform::Color mutedTableColor(const MarkdownEditorTheme& theme, platform::Appearance appearance, double alpha);

}  // namespace nv::MarkdownStyler
