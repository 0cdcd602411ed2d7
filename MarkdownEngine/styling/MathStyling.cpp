// SPDX-License-Identifier: GPL-3.0-or-later
#include <QHash>
#include <algorithm>

#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/styling/MarkdownASTStyler.h"
#include "MarkdownEngine/styling/MarkdownStyler.h"
#include "MarkdownEngine/styling/PictureTokenPasses.h"
#include "MarkdownEngine/syntax/tokens/TokenQueries.h"

namespace nv::MarkdownStyler {

namespace {

using platform::AttrKey;
using platform::Range;

// Inline math scales with the heading it sits in, by level 1 to 6.
double mathHeadingFactor(qsizetype level) {
  // The level is clamped before indexing: 2 gives 1.5, 0 counts as 1 and 9 counts as 6.
  static const double factors[] = {2.0, 1.5, 1.17, 1.0, 0.83, 0.67};
  return factors[std::clamp<qsizetype>(level, 1, 6) - 1];
}

// Takes whole token ranges, markers included; the callers here pass tables and block quotes.
std::vector<Range> mathRangesOfKind(const std::vector<IndexedToken>& tokens) {
  std::vector<Range> ranges;
  for (const auto& [index, token] : tokens) ranges.push_back(token.range);
  return ranges;
}

AttributeRun spellingOffRun(Range range) { return {range, {{AttrKey::spellingState, 0}}}; }

}  // namespace

// Shows each block formula in scope as a centred picture. Tokens that meet code are skipped; the
// others get a spelling run, and then either go to placeRenderedBlock with their picture or, when
// there is none, to appendDimmedMarkers.
void styleBlockLatex(const StylingContext& context, AttributeRuns& runs) {
  LatexRenderer* latex = context.configuration.services.latex.get();
  const QString& text = context.nsText;
  for (const auto& [index, token] : tokensInScope(context.indexedBlockLatex(), context)) {
    if (meetsCode(token, context)) continue;
    const bool active = context.activeTokenIndices.contains(index);
    const QString content = text.mid(token.contentRange.location, token.contentRange.length);
    const QString formula = content.trimmed();
    runs.push_back(spellingOffRun(token.range));
    const auto paragraph = standaloneParagraphRange(token, text);
    // Without a paragraph the token keeps just its spelling run: no picture is made and no markers
    // are dimmed.
    if (!paragraph) continue;
    // The renderer is called only for an inactive token with a formula left after trimming. The
    // untrimmed content is what gets placed below, because its offsets still match contentRange.
    const std::optional<LatexRenderResult> result =
        active || formula.isEmpty() || !latex
            ? std::nullopt
            : latex->render(formula, LatexRenderMode::display, context.baseFont.pointSizeF(),
                            context.configuration.theme);
    if (!result || !result->image) {
      appendDimmedMarkers(token, context, runs);
      continue;
    }
    const QSizeF size = result->size;
    const auto& spacing = context.configuration.blockLatex;
    placeRenderedBlock(token, content, result->image, *paragraph,
                       {platform::TextAlignment::center,
                        spacing.paragraphSpacingBefore,
                        spacing.paragraphSpacing,
                        QRectF(0, result->baselineOffset, size.width(), size.height()),
                        {QStringLiteral("$$"), QStringLiteral("$$")}},
                       context, runs);
  }
}

// Puts each inline formula's picture on the first character of its content and hides the remaining
// characters and the markers. Tables, quotes, headings and marker widths are gathered once, before
// the loop. Tokens in code or in a table get no runs here; an active token, a missing renderer or
// a failed render leads to dimmed markers instead of a picture.
void styleInlineLatex(const StylingContext& context, AttributeRuns& runs) {
  const std::vector<IndexedToken> mathTokens = tokensInScope(context.indexedInlineLatex(), context);
  if (mathTokens.empty()) return;
  LatexRenderer* latex = context.configuration.services.latex.get();
  const QString& text = context.nsText;
  const std::vector<Range> tables = mathRangesOfKind(tokensInScope(context.indexedTables(), context));
  // Unlike tables and headings, quotes are taken from the whole parse and not narrowed to the
  // scope.
  const std::vector<Range> quotes = mathRangesOfKind(tokensOfKind(context.tokens, MarkdownTokenKind::Tag::blockquote));
  const std::vector<IndexedToken> headings =
      tokensInScope(tokensOfKind(context.tokens, MarkdownTokenKind::Tag::heading), context);
  const QFont& markerFont = context.latexMarkerFont;
  // Keeps widths by text for this pass, so formulas starting with the same character do not build
  // the key of the process-wide cache again.
  QHash<QString, double> widths;
  const auto widthOf = [&](const QString& part) {
    const auto found = widths.constFind(part);
    if (found != widths.constEnd()) return *found;
    return *widths.insert(part, MarkdownASTStyler::textWidth(part, markerFont));
  };
  const double openingKern = -widthOf(QStringLiteral("$"));
  // Measured in the base font because the closing marker's run below sets no marker font, while
  // the opening marker's run does.
  const double closingKern = -MarkdownASTStyler::textWidth(u"$", context.baseFont);
  const QVariant clear = QVariant::fromValue(platform::Color::clear());

  for (const auto& [index, token] : mathTokens) {
    if (meetsCode(token, context)) continue;
    const Range range = token.range;
    // Both ends must lie within the table: one from 100 to 180 leaves out a formula from 120 to
    // 130. The test comes before the first run is added, so such a formula is left untouched.
    if (std::any_of(tables.begin(), tables.end(),
                    [&](Range table) { return table.location <= range.location && range.end() <= table.end(); }))
      continue;
    runs.push_back(spellingOffRun(range));
    if (context.activeTokenIndices.contains(index) || !latex) {
      appendDimmedMarkers(token, context, runs);
      continue;
    }
    const Range content = token.contentRange;
    const QString formula = text.mid(content.location, content.length);

    double fontSize = context.baseFont.pointSizeF();
    for (const auto& [headingIndex, heading] : headings) {
      const Range inside = heading.contentRange;
      // Only the start of the formula's content is tested, and the first heading that holds it
      // settles the size.
      if (inside.location <= content.location && content.location < inside.end()) {
        // The length of the first marker serves as the level: two characters at a base size of 16
        // give 16 * 1.5 = 24. A heading without markers counts as level 1.
        fontSize *= mathHeadingFactor(heading.markerRanges.empty() ? 1 : heading.markerRanges.front().length);
        break;
      }
    }
    // A copy for each formula, so the muted colour set for one in a quote does not carry over to
    // the next.
    MarkdownEditorTheme theme = context.configuration.theme;
    if (std::any_of(quotes.begin(), quotes.end(), [&](Range quote) { return quote.contains(range.location); }))
      theme.latexLightModeText = theme.latexDarkModeText = theme.mutedText;
    const auto result = latex->render(formula, LatexRenderMode::inline_, fontSize, theme);
    if (!result || !result->image) {
      appendDimmedMarkers(token, context, runs);
      continue;
    }

    // Empty content has no character to carry the picture, so only the markers get runs.
    if (content.length >= 1) {
      const QSizeF size = result->size;
      // Taking the character's own width off the kern makes it advance by the picture's width: a
      // picture 30 wide on a character of 0.5 gives 29.5.
      runs.push_back({Range(content.location, 1),
                      {{attr::latexRenderedImage(), QVariant::fromValue(result->image)},
                       {attr::latexImageBounds(), QRectF(0, result->baselineOffset, size.width(), size.height())},
                       {AttrKey::foregroundColor, clear},
                       {AttrKey::font, QVariant::fromValue(markerFont)},
                       {AttrKey::kern, size.width() - widthOf(formula.left(1))}}});
      // The remaining characters share their negative width evenly, so 4 characters measuring 2
      // points get -0.5 each. The length test also keeps the division away from an empty rest.
      if (content.length > 1) {
        const QString rest = formula.mid(1);
        runs.push_back({Range(content.location + 1, content.length - 1),
                        {{AttrKey::foregroundColor, clear},
                         {AttrKey::font, QVariant::fromValue(markerFont)},
                         {AttrKey::kern, -widthOf(rest) / double(rest.size())}}});
      }
    }
    // The first marker range is taken as the opening one and the second as the closing one; each
    // is tested, as a token may have fewer.
    if (!token.markerRanges.empty())
      runs.push_back({token.markerRanges[0],
                      {{AttrKey::font, QVariant::fromValue(markerFont)},
                       {AttrKey::foregroundColor, clear},
                       {AttrKey::kern, openingKern}}});
    if (token.markerRanges.size() > 1)
      runs.push_back({token.markerRanges[1], {{AttrKey::foregroundColor, clear}, {AttrKey::kern, closingKern}}});
  }
}

}  // namespace nv::MarkdownStyler
