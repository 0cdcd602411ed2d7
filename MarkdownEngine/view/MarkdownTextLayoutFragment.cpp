// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/view/MarkdownTextLayoutFragment.h"

#include <QPainter>
#include <cmath>

#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/layout/LayoutManager.h"
#include "Platform/layout/TextMeasure.h"
#include "Platform/text/TextUtil.h"

namespace nv {

using platform::AttrKey;
using platform::Color;
using platform::LineFragment;
using platform::Range;

// Paints one paragraph of the editor in layers: backgrounds, images, glyphs, then markers, bars
// and icons. draw() sets that order, and the lookups before it tell where the paragraph lies in
// the storage, what its neighbours are and where a character or line is on screen. They reach the
// storage, view and configuration through the layout manager and yield null, an empty result or a
// default when one is absent. Some indexes count from the start of the storage and others from the
// start of the paragraph, so check which one a method takes.
MarkdownTextLayoutFragment::MarkdownTextLayoutFragment(platform::TextElement element, platform::LayoutManager* manager)
    : LayoutFragment(std::move(element), manager) {}

MarkdownTextLayoutFragment::~MarkdownTextLayoutFragment() = default;

// --- Context

const platform::TextStorage* MarkdownTextLayoutFragment::storage() const {
  return layoutManager() ? layoutManager()->textStorage() : nullptr;
}

platform::TextView* MarkdownTextLayoutFragment::textView() const {
  return layoutManager() ? qobject_cast<platform::TextView*>(layoutManager()->textContainer().textView()) : nullptr;
}

// Null also when the text view is not a NativeTextView, so callers need a fallback.
const MarkdownEditorConfiguration* MarkdownTextLayoutFragment::configuration() const {
  const auto* editor = qobject_cast<const NativeTextView*>(textView());
  return editor ? &editor->configuration() : nullptr;
}

const MarkdownEditorTheme& MarkdownTextLayoutFragment::theme() const {
  if (const MarkdownEditorConfiguration* config = configuration()) return config->theme;
  // Static because the method returns a reference, which must outlive the call.
  static const MarkdownEditorTheme fallback = MarkdownEditorTheme::defaults();
  return fallback;
}

QColor MarkdownTextLayoutFragment::resolved(const Color& color) const {
  // Without a layout manager, colours resolve as in the light appearance.
  return color.resolved(layoutManager() ? layoutManager()->appearance() : platform::Appearance::light);
}

MarkdownTextLayoutFragment::DrawContext MarkdownTextLayoutFragment::drawContext(QPointF point) const {
  DrawContext context;
  // point is where the fragment is drawn, so taking off its offset in the container gives the
  // container's left edge: drawn at x 30 with a frame at x 10, the edge is at 20.
  context.containerLeft = point.x() - layoutFragmentFrame().x();
  context.containerWidth =
      layoutManager() ? layoutManager()->textContainer().size().width() : layoutFragmentFrame().width();
  return context;
}

// --- Shared helpers

std::optional<Range> MarkdownTextLayoutFragment::storageRange() const {
  const platform::TextStorage* text = storage();
  if (!text) return std::nullopt;
  const Range range = rangeInElement();
  // Refuses empty ranges and those reaching past the current text, so a caller that gets a range
  // may read the storage at its location.
  if (range.isNotFound() || range.location < 0 || range.end() > text->length() || range.length <= 0)
    return std::nullopt;
  return range;
}

std::optional<MarkdownCallout> MarkdownTextLayoutFragment::callout(qsizetype index) const {
  const platform::TextStorage* text = storage();
  // An index equal to the length is accepted and gives none, so the end of the last paragraph can
  // be passed in.
  if (!text || index < 0 || index >= text->length()) return std::nullopt;
  const auto raw = text->attributeValue<QString>(attr::calloutKind(), index);
  return raw ? callout::fromRawValue(*raw) : std::nullopt;
}

MarkdownTextLayoutFragment::CalloutEdges MarkdownTextLayoutFragment::calloutEdges() const {
  const auto range = storageRange();
  if (!range) return {};
  CalloutEdges edges;
  if (range->location > 0) {
    // The character before this paragraph belongs to the previous one, whose kind is read at its
    // start. In "ab\ncd" the second paragraph starts at 3, and index 2 leads back to 0.
    const Range before = platform::textutil::lineRange(storage()->string(), Range(range->location - 1, 0));
    edges.first = !callout(before.location);
  }
  // The range's end is the next paragraph's first character; at the end of the text there is none,
  // so the paragraph counts as last.
  edges.last = !callout(range->end());
  return edges;
}

bool MarkdownTextLayoutFragment::matchesCodeBackground(const Color& color) const {
  // Supplies the code colour when there is no configuration or it has no highlighter.
  static PlainTextSyntaxHighlighter plain;
  SyntaxHighlighter* highlighter = &plain;
  if (const MarkdownEditorConfiguration* config = configuration(); config && config->services.syntaxHighlighter)
    highlighter = config->services.syntaxHighlighter.get();
  const QColor a = resolved(color).toRgb(), b = resolved(highlighter->backgroundColor()).toRgb();
  if (!a.isValid() || !b.isValid()) return false;
  // Compared with a tolerance, channel by channel: 0.50 matches 0.52 but not 0.54. Alpha is not
  // compared.
  return std::abs(a.redF() - b.redF()) < 0.03 && std::abs(a.greenF() - b.greenF()) < 0.03 &&
         std::abs(a.blueF() - b.blueF()) < 0.03;
}

// False for an index outside the text and for a character without a background colour.
bool MarkdownTextLayoutFragment::hasCodeBackground(qsizetype index, const platform::AttributedString& text) const {
  if (index < 0 || index >= text.length()) return false;
  const auto color = text.attributeValue<Color>(AttrKey::backgroundColor, index);
  return color && matchesCodeBackground(*color);
}

bool MarkdownTextLayoutFragment::isCodeBlockParagraph() const {
  const auto range = storageRange();
  // The paragraph's first character decides for the whole of it. storage() is not null here,
  // because storageRange() has already succeeded.
  return range && hasCodeBackground(range->location, storage()->attributedString());
}

std::optional<MarkdownTextLayoutFragment::CharacterPoint> MarkdownTextLayoutFragment::characterPoint(
    qsizetype storageIndex, QPointF origin) const {
  const auto range = storageRange();
  if (!range) return std::nullopt;
  // Lines count characters from the paragraph's start: storage index 105 in a paragraph at 100 is
  // looked up as 5.
  const qsizetype index = storageIndex - range->location;
  if (index < 0) return std::nullopt;
  for (const LineFragment& line : textLineFragments()) {
    if (!line.characterRange().contains(index)) continue;
    const QRectF bounds = line.typographicBounds();
    const QPointF at = line.locationForCharacterAtIndex(index);
    // The character's position is relative to its line, so the line's offset and the drawing
    // origin are both added; the height is the whole line's.
    return CharacterPoint{QPointF(origin.x() + bounds.x() + at.x(), origin.y() + bounds.y() + at.y()), bounds.height()};
  }
  return std::nullopt;
}

// Unlike characterPoint, takes an index counted from the paragraph's start; none when no line
// holds it.
std::optional<QRectF> MarkdownTextLayoutFragment::lineRect(qsizetype index, QPointF origin) const {
  for (const LineFragment& line : textLineFragments()) {
    if (!line.characterRange().contains(index)) continue;
    const QRectF bounds = line.typographicBounds();
    return QRectF(origin.x() + line.glyphOrigin().x() + bounds.x(), origin.y() + bounds.y(), bounds.width(),
                  bounds.height());
  }
  return std::nullopt;
}

QList<Range> MarkdownTextLayoutFragment::selectedNonEmptyRanges() const {
  QList<Range> ranges;
  if (const platform::TextView* view = textView()) {
    for (const Range& range : view->selectedRanges())
      if (range.length > 0) ranges.append(range);
  }
  return ranges;
}

std::vector<const LineFragment*> MarkdownTextLayoutFragment::consideredLines() const {
  std::vector<const LineFragment*> lines;
  const platform::TextStorage* text = storage();
  if (!text) return lines;
  for (const LineFragment& line : textLineFragments()) {
    // Skips the empty line after a final terminator, which has no characters to look up.
    if (line.characterRange().isEmpty()) continue;
    // A layout may be older than the text; a line that starts at or past the storage's end has no
    // attributes to read.
    if (rangeInElement().location + line.characterRange().location >= text->length()) continue;
    // Points at the fragment's own lines, so the list must not be kept beyond them.
    lines.push_back(&line);
  }
  return lines;
}

// --- Drawing

void MarkdownTextLayoutFragment::draw(QPainter& painter, QPointF point) {
  const DrawContext context = drawContext(point);
  // Read once, so that the save here and the restore at the end stay paired.
  const bool dimmed = isDimmedByFocusMode();
  if (dimmed) {
    painter.save();
    // Multiplied into the painter's opacity rather than set outright: 0.5 becomes 0.15. The later
    // layers are dimmed with it.
    painter.setOpacity(painter.opacity() * 0.3);
  }
  // Backgrounds, below the glyphs, clipped around the selection the view
  // painted below the fragments.
  const QList<QRectF> selection = selectionRects(point);
  // This pair of save and restore limits the clip to the backgrounds; without it the images and
  // markers would be cut out around the selection too.
  painter.save();
  if (!selection.isEmpty()) clipExcludingSelection(painter, renderingSurfaceBounds().translated(point), selection);
  drawCodeBlockBackground(painter, point, context);
  drawBlockBackgrounds(painter, point);
  drawInlineCodeBackgrounds(painter, point);
  drawCalloutBackgrounds(painter, point, context);
  painter.restore();
  // Drawn after the restore, so images are not clipped around the selection, and before the glyphs
  // and decorations, which end up on top.
  drawRenderedImages(painter, point);
  // The text's own background runs (a code block's colour) stay clear of the selection too.
  if (!suppressesTextDrawing()) drawGlyphs(painter, point, selection);
  // Decorations above the glyphs.
  drawTaskCheckboxes(painter, point);
  drawBulletMarkers(painter, point);
  drawOrderedMarkers(painter, point);
  drawThematicBreaks(painter, point);
  drawQuoteBars(painter, point, context);
  drawCalloutIcons(painter, point);
  if (dimmed) painter.restore();
}

}  // namespace nv
