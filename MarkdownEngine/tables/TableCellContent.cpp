// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/tables/TableCellContent.h"

#include <algorithm>
#include <array>
#include <memory>

#include "MarkdownEngine/services/EditorServices.h"
#include "MarkdownEngine/styling/MarkdownASTStyler.h"
#include "MarkdownEngine/syntax/inline/InlineParser.h"
#include "MarkdownEngine/syntax/model/AttributeKeys.h"
#include "MarkdownEngine/tables/MarkedCellText.h"
#include "MarkdownEngine/tables/TableSpokenText.h"
#include "Platform/text/TextAttachment.h"

namespace nv::MarkdownStyler {

namespace {

using platform::AttributedString;
using platform::AttrKey;
using platform::Range;

// Turns the Markdown of table cells into styled strings for drawing and records where each drawn
// unit came from. For each cell, prepareCells makes the display text, parses it into inline nodes,
// has appendInlineNodes walk them, and finally lays the attributes of composed text over the
// result when there is any. The append helpers extend the string and its unit pairs in step; a run
// added to one but not the other would shift the source position of everything after it. Node
// ranges count display units, while a caret list turns cell-text positions into offsets from the
// table start.
constexpr quint32 cellItalicTrait = 1;
constexpr quint32 cellBoldTrait = 2;

// DemiBold and heavier count as bold, so a semi-bold font already carries the bold trait.
quint32 cellFontTraits(const QFont& font) {
  return (font.italic() ? cellItalicTrait : 0) | (font.weight() >= QFont::DemiBold ? cellBoldTrait : 0);
}

// `base` with exactly the italic and bold of `traits`, at its size; nothing
// when its family has no such face.
std::optional<QFont> cellFontWithTraits(const QFont& base, quint32 traits) {
  // Italic and weight are cleared first, so that the result has just the traits asked for and none
  // left over from `base`.
  QFont plain = base;
  plain.setItalic(false);
  plain.setWeight(QFont::Normal);
  const QFont font = MarkdownASTStyler::fontAddingTraits(traits, plain);
  // The traits are read back from the font obtained, because the family may not have met the
  // request. Callers then fall back to the font they already have.
  if (cellFontTraits(font) != traits) return std::nullopt;
  return font;
}

quint32 emphasisTraits(EmphasisKind kind) {
  switch (kind) {
    case EmphasisKind::italic:
      return cellItalicTrait;
    case EmphasisKind::bold:
      return cellBoldTrait;
    case EmphasisKind::boldItalic:
      return cellItalicTrait | cellBoldTrait;
  }
  return 0;
}

// An empty range fails as well, so a range that passes covers at least one unit. It may end
// exactly at the end of the text: in a text of 5 units, location 3 passes with length 2 but not
// with length 3.
bool isValidDisplayRange(Range range, const CellRendering& cell) {
  return !range.isNotFound() && range.location >= 0 && range.length >= 1 && range.end() <= cell.displayText.size();
}

QVariant cellColorValue(const platform::Color& color) { return QVariant::fromValue(color); }

// Appends `range` of the display text with `attributes`, one unit pair per unit.
void appendStyledRun(Range range, const platform::AttributeDict& attributes, const CellRendering& cell,
                     AttributedString& output, CellDisplayUnits* units) {
  // A refused range adds neither text nor pairs, which keeps the two in step. Empty code markers
  // or contents simply end here.
  if (!isValidDisplayRange(range, cell)) return;
  output.append(AttributedString(cell.displayText.mid(range.location, range.length), attributes));
  if (units) units->append(range.location, range.length);
}

// The document range of a code span: through the caret list, so that an
// escaped pipe before it (two source units, one in the cell text) does not
// shift it.
Range codeSpanDocumentRange(Range display, const CellRendering& cell) {
  // Without carets, or with a display range that cannot be looked up, the range is counted
  // straight on from the table's location and the first caret, if there is one.
  const qsizetype firstCaret = cell.carets.isEmpty() ? 0 : cell.carets.first();
  if (cell.carets.isEmpty() || display.length <= 0 || display.location < 0 || display.location >= cell.starts.size() ||
      cell.ends.isEmpty())
    return sourceRange(display, cell.starts, cell.ends, cell.tableLocation + firstCaret);
  const qsizetype last = cell.carets.size() - 1;
  const qsizetype start = std::clamp<qsizetype>(cell.starts[display.location], 0, last);
  // The end is taken from the last unit inside the range, not the one after it. With tableLocation
  // 100, carets 2, 3, 5, 6, 7, 8 and no break tags, a span over display units 2 to 4 has the
  // cell-text positions 2 and 5, which gives 105 to 108.
  const qsizetype end = std::clamp<qsizetype>(cell.ends[std::min(cell.ends.size() - 1, display.end() - 1)], 0, last);
  // The max turns an end that lies before the start into an empty range.
  return Range::fromBounds(cell.tableLocation + cell.carets[start],
                           cell.tableLocation + std::max(cell.carets[start], cell.carets[end]));
}

void appendCodeSpan(const InlineNode& node, const CellRendering& cell, AttributedString& output,
                    CellDisplayUnits* units) {
  // Active tokens are compared in document positions, so the span has to be converted from display
  // units first.
  const Range span = codeSpanDocumentRange(node.range(), cell);
  const bool revealed = std::any_of(cell.activeTokens.begin(), cell.activeTokens.end(),
                                    [&](const MarkdownToken& token) { return token.range.intersects(span); });
  const QVariant codeFont = QVariant::fromValue(cell.codeFont);
  const platform::AttributeDict marker{{AttrKey::font, codeFont},
                                       {AttrKey::foregroundColor, cellColorValue(cell.theme.mutedText)}};
  const Range content = node.content();
  // The marker is whatever lies between the node's start and its content, so its width is not
  // assumed. Hidden markers add no units, and the string is then shorter than the display text.
  if (revealed)
    appendStyledRun(Range::fromBounds(node.range().location, content.location), marker, cell, output, units);
  appendStyledRun(content,
                  {{AttrKey::font, codeFont},
                   {AttrKey::backgroundColor, cellColorValue(cell.codeBackground)},
                   {AttrKey::foregroundColor, cellColorValue(cell.theme.bodyText)}},
                  cell, output, units);
  if (revealed) appendStyledRun(Range::fromBounds(content.end(), node.range().end()), marker, cell, output, units);
}

void appendInlineMath(const InlineNode& node, const CellRendering& cell, AttributedString& output,
                      const QFont& currentFont, CellDisplayUnits* units) {
  const Range range = node.range();
  if (!isValidDisplayRange(range, cell)) return;
  const Range content = node.content();
  // A formula with no valid content still goes to the renderer, as an empty string.
  const QString latex =
      isValidDisplayRange(content, cell) ? cell.displayText.mid(content.location, content.length) : QString();
  const std::optional<LatexRenderResult> result =
      cell.latex.render(latex, LatexRenderMode::inline_, cell.baseFont.pointSizeF(), cell.theme);
  if (!result) {
    // A formula that cannot be rendered shows its source over the node's whole range, not just its
    // content.
    appendSourceRun(range, currentFont, cell, output, units);
    return;
  }
  auto attachment = std::make_shared<platform::TextAttachment>();
  attachment->picture = result->image;
  attachment->bounds = QRectF(0, -result->baselineOffset, result->size.width(), result->size.height());
  output.append(platform::TextAttachment::attributedString(std::move(attachment), {{attr::tableSpokenText(), latex}}));
  // The picture is one unit in the output however long the formula is, so it gets one pair over
  // the whole range.
  if (units) units->appendCollapsed(range.location, range.length);
}

// Adds the extension's attributes over the span from `spanStart` to the
// output's end, its block background turned into a text background.
void finishExtensionSpan(const InlineNode& node, qsizetype spanStart, const CellRendering& cell,
                         AttributedString& output) {
  // Nothing was appended for this span, or there are no extensions to ask.
  if (output.length() == spanStart || cell.extensionsByID.isEmpty()) return;
  const MarkdownExtensionRef extension = cell.extensionsByID.value(node.extensionID());
  if (!extension) return;
  platform::AttributeDict attributes = extension->contentAttributes(cell.theme);
  if (const QVariant* background = attributes.find(attr::markdownBlockBackground())) {
    // `background` points into `attributes`, so the value is copied out before the dictionary is
    // replaced on the next line.
    const QVariant value = *background;
    attributes = attributes.without(attr::markdownBlockBackground()).with(AttrKey::backgroundColor, value);
  }
  output.addAttributes(attributes, Range::fromBounds(spanStart, output.length()));
}

// One list of sibling nodes being rendered; an extension span's children
// get attributes of its own once they are all appended.
struct CellNodeFrame {
  // Borrowed from the parsed nodes, which must outlive the walk.
  const InlineNode* nodes;
  size_t count;
  size_t next;
  QFont font;
  // Null for frames that need no finishing; spanStart has a meaning only when this is set.
  const InlineNode* extensionSpan;
  qsizetype spanStart;
};

}  // namespace

void appendSourceRun(Range range, const QFont& font, const CellRendering& cell, AttributedString& output,
                     CellDisplayUnits* units) {
  appendStyledRun(
      range,
      {{AttrKey::font, QVariant::fromValue(font)}, {AttrKey::foregroundColor, cellColorValue(cell.theme.bodyText)}},
      cell, output, units);
}

void appendInlineNodes(const std::vector<InlineNode>& nodes, const CellRendering& cell, AttributedString& output,
                       const QFont& currentFont, CellDisplayUnits* units) {
  // Depth first over an explicit stack: emphasis may nest as deep as a line
  // is long.
  std::vector<CellNodeFrame> frames{{nodes.data(), nodes.size(), 0, currentFont, nullptr, 0}};
  // Emphasis fonts by traits: asking the font database is slow.
  std::array<std::optional<std::optional<QFont>>, 4> emphasisFonts;
  while (!frames.empty()) {
    CellNodeFrame& top = frames.back();
    if (top.next == top.count) {
      // Copied because pop_back destroys the frame `top` refers to.
      const CellNodeFrame done = top;
      frames.pop_back();
      // The children are all in the output by now. An inner span finishes before the one around
      // it, so the outer span's attributes are laid on last.
      if (done.extensionSpan) finishExtensionSpan(*done.extensionSpan, done.spanStart, cell, output);
      continue;
    }
    // The index moves on before any push, so this frame later resumes at the next sibling. The
    // node belongs to the parsed nodes, not to the stack, and stays valid when `frames` grows.
    const InlineNode& node = top.nodes[top.next++];
    const QFont font = top.font;  // `top` dies with the next push
    switch (node.tag()) {
      case InlineNode::Tag::text:
      case InlineNode::Tag::link:
      case InlineNode::Tag::image:
      case InlineNode::Tag::wikiLink:
      case InlineNode::Tag::imageEmbed:
        // Links and embeds show their source exactly as written.
        appendSourceRun(node.range(), font, cell, output, units);
        break;
      case InlineNode::Tag::escape:
        // Appends only the range of the escaped character, not that of the whole node.
        appendSourceRun(node.character(), font, cell, output, units);
        break;
      case InlineNode::Tag::emphasis: {
        // Traits add up through nesting: italic (1) inside bold (2) gives 3, the last of the four
        // slots in emphasisFonts.
        const quint32 traits = (cellFontTraits(font) & (cellItalicTrait | cellBoldTrait)) | emphasisTraits(node.kind());
        std::optional<std::optional<QFont>>& made = emphasisFonts[traits];
        // The outer optional says whether this combination has been tried and the inner one
        // whether it gave a font, so a failed search is remembered too and not repeated.
        if (!made) made = cellFontWithTraits(cell.baseFont, traits);
        // With no such face, the text keeps the font of the enclosing level.
        const QFont emphasis = made->value_or(font);
        frames.push_back({node.children().data(), node.children().size(), 0, emphasis, nullptr, 0});
        break;
      }
      case InlineNode::Tag::code:
        appendCodeSpan(node, cell, output, units);
        break;
      case InlineNode::Tag::inlineLatex:
        appendInlineMath(node, cell, output, font, units);
        break;
      case InlineNode::Tag::ext:
        if (!node.children().empty()) {
          // The output length at this moment marks where the span begins; its attributes are added
          // when the pushed frame runs out of nodes.
          frames.push_back({node.children().data(), node.children().size(), 0, font, &node, output.length()});
        } else {
          // With no children there is no frame to wait for, so the content is appended and
          // finished at once.
          const qsizetype spanStart = output.length();
          appendSourceRun(node.contentRange(), font, cell, output, units);
          finishExtensionSpan(node, spanStart, cell, output);
        }
        break;
    }
  }
}

std::vector<PreparedCell> prepareCells(const QStringList& cells, const QList<QList<qsizetype>>& carets, bool isHeader,
                                       const QFont& font, const MarkdownEditorTheme& theme,
                                       const platform::Color& codeBackground, LatexRenderer& latex,
                                       const std::vector<MarkdownExtensionRef>& extensions, qsizetype tableLocation,
                                       const TokenList& activeTokens, const std::optional<QFont>& codeFont,
                                       Range markedRange, const std::optional<AttributedString>& markedText) {
  const QFont resolvedCodeFont = codeFont ? *codeFont : PlainTextSyntaxHighlighter().codeFont(font.pointSizeF());
  // A header font is bold and nothing else, so an italic `font` loses its italic here. A family
  // without a bold face leaves the header in the plain `font`.
  const QFont cellFont = isHeader ? cellFontWithTraits(font, cellBoldTrait).value_or(font) : font;
  const QHash<QString, MarkdownExtensionRef> byID = extensionsByID(extensions);
  const ExtensionRegistry registry(extensions, DirectiveRegistry::empty());

  std::vector<PreparedCell> prepared;
  prepared.reserve(size_t(cells.size()));
  for (qsizetype i = 0; i < cells.size(); ++i) {
    // A cell without a caret list gets an empty one: its code spans are then located by plain
    // counting, and composed text leaves it unchanged.
    const QList<qsizetype> cellCarets = i < carets.size() ? carets[i] : QList<qsizetype>();
    const CellDisplayText display = cellDisplayText(cells[i]);
    CellDisplayUnits units(display.starts, display.ends);
    // The base font is `font`, not the header's bold one. Emphasis in a header still comes out
    // bold, because its traits start from cellFont, which is passed to the walk separately.
    const CellRendering rendering{display.text,  font,        resolvedCodeFont, theme,      codeBackground,
                                  latex,         byID,        units.starts,     units.ends, cellCarets,
                                  tableLocation, activeTokens};
    AttributedString output;
    appendInlineNodes(InlineParser::parse(display.text, registry), rendering, output, cellFont, &units);
    // The overlay needs the finished string and its complete pairs, so it runs after the walk and
    // before the pairs are moved away below.
    if (markedText)
      output = overlayMarkedAttributes(markedRange.location, markedRange.length, *markedText, output, units.pairs,
                                       cellCarets);
    prepared.push_back({std::move(output), std::move(units.pairs), cellCarets});
  }
  return prepared;
}

platform::Color mutedTableColor(const MarkdownEditorTheme& theme, platform::Appearance appearance, double alpha) {
  // Resolving fixes a system colour to its sRGB value in that appearance.
  return platform::Color::fromQColor(theme.mutedText.resolved(appearance).toRgb()).withAlphaComponent(alpha);
}

}  // namespace nv::MarkdownStyler
