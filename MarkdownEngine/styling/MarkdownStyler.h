// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The token styler: passes over the token list of a parse that put pictures
// in place of source (math, images, diagrams, tables). Here: their context,
// the shared treatment of a block shown as a picture, and the line tests the
// editor compares for the old and the new caret (task boxes, thematic
// breaks, list markers).
#include <QFont>
#include <QRectF>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringView>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "MarkdownEngine/styling/AttributeRun.h"
#include "MarkdownEngine/styling/RestyleScope.h"
#include "MarkdownEngine/syntax/model/ChunkedTokenList.h"
#include "MarkdownEngine/syntax/model/MarkdownTokens.h"
#include "Platform/graphics/Color.h"
#include "Platform/graphics/Picture.h"
#include "Platform/text/ParagraphStyle.h"

namespace nv {
class LayoutBridge;
class TableOccurrences;
}  // namespace nv

namespace nv::MarkdownStyler {

// The tokens of one parse by kind, in text order, with their positions in
// the parse's token list; made in one pass when the text is parsed.
struct ClassifiedStyleTokens {
  std::vector<IndexedToken> inlineLatex;
  std::vector<IndexedToken> blockLatex;
  std::vector<IndexedToken> imageEmbed;
  std::vector<IndexedToken> imageLink;
  std::vector<IndexedToken> table;
  ChunkedTokenList code;  // code blocks and inline code
  std::vector<IndexedToken> codeBlock;
  std::shared_ptr<TableOccurrences> tableOccurrences;  // numbers the tables of the parse
};

// Built once per restyle and handed to every token pass.
struct StylingContext {
  QString nsText;  // the whole text of the view
  MarkdownTokens tokens;
  ChunkedTokenList codeTokens;  // code blocks and inline code, in text order
  QSet<qsizetype> activeTokenIndices;
  QFont baseFont;
  std::shared_ptr<LayoutBridge> layoutBridge;  // the view's, when there is one
  double baseDefaultLineHeight = 0;            // ceil(ascent + descent + leading) of baseFont
  platform::Color codeBackgroundColor;
  QFont latexMarkerFont;  // every hidden source character is set in it
  MarkdownEditorConfiguration configuration = MarkdownEditorConfiguration::defaults();
  std::function<std::optional<QString>(platform::Range)> wikiLinkIDProvider;
  std::optional<std::pair<qsizetype, qsizetype>> scopeBounds;  // half-open
  // The parse's lists by kind, read in place: the parse outlives the restyle.
  const ClassifiedStyleTokens* classified = nullptr;

  // The tokens of one kind: the classified list when there is one, else
  // found in `tokens` once.
  const std::vector<IndexedToken>& indexedCodeBlocks() const;
  const std::vector<IndexedToken>& indexedImageLinks() const;
  const std::vector<IndexedToken>& indexedImageEmbeds() const;
  const std::vector<IndexedToken>& indexedBlockLatex() const;
  const std::vector<IndexedToken>& indexedInlineLatex() const;
  const std::vector<IndexedToken>& indexedTables() const;

 private:
  const std::vector<IndexedToken>& indexedOfKind(std::vector<IndexedToken> ClassifiedStyleTokens::*list,
                                                 MarkdownTokenKind::Tag tag) const;
  mutable std::map<MarkdownTokenKind::Tag, std::vector<IndexedToken>> foundByKind_;
};

// The tokens of `tokens` of one kind, in text order, with their positions.
std::vector<IndexedToken> tokensOfKind(const MarkdownTokens& tokens, MarkdownTokenKind::Tag tag);

// The half-open span from the first start to the last end of the ranges
// with characters; nothing when there is none.
std::optional<std::pair<qsizetype, qsizetype>> scopeBounds(const std::vector<platform::Range>& ranges);

// A clear colour, `markerFont` and a kern that cancels each character's
// advance: source text that stays but takes no room.
platform::AttributeDict hiddenTextAttributes(QStringView text, const QFont& markerFont);

// Shows `image` in place of `token`'s source: the line holding the anchor
// (the first visible character of `contentText`, or its last when all of it
// is white space) gets `lineStyle`, raised to `minimumLineHeight`, at least
// `minimumSpacing` after, clipped; the block's other lines collapse; the
// anchor carries the picture and advances `reservedAdvance` points; every
// other character of the token, its markers (measured from `markerTexts`
// where given) and the block's lines before the token are hidden.
// `extraAttributes` override the anchor's defaults. Appends to `runs`.
void applyRenderedBlockMetrics(const MarkdownToken& token, QStringView contentText, const platform::PictureRef& image,
                               platform::ParagraphStyle& lineStyle, qsizetype blockLocation, const QRectF& imageBounds,
                               double minimumSpacing, double reservedAdvance, double minimumLineHeight,
                               qsizetype blockLength, const platform::AttributeDict& extraAttributes,
                               const std::vector<QString>& markerTexts, const StylingContext& context,
                               AttributeRuns& runs);

// From the list marker to the end of the task box, when the line holding
// `location` starts with a task item ("- [ ] ", "1. [x] ") and `location`
// lies in that range or right after it.
std::optional<platform::Range> taskCheckboxMatch(qsizetype location, QStringView text);
// The line holding `location`, terminator included, when it is a thematic
// break ("---", "***", "___", three or more, spaces and tabs around).
std::optional<platform::Range> isThematicBreakLine(qsizetype location, QStringView text);

// A bullet item's start: indentation, "-", "*" or "+", spaces or tabs, not a
// task box after them. Lines start after the platform's line terminators.
const QRegularExpression& bulletMarkerRegex();
// An ordered item's start: indentation, digits with "." or ")", spaces or
// tabs, not a task box after them.
const QRegularExpression& orderedMarkerRegex();
// The bullet marker with its following spaces, when `location` (as given,
// though a location past the end finds the last line) lies inside it.
std::optional<platform::Range> bulletMarkerMatch(qsizetype location, QStringView text);

}  // namespace nv::MarkdownStyler
