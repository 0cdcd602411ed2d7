// SPDX-License-Identifier: GPL-3.0-or-later
// Tables drawn as pictures, as the text view sees them: the table under an
// index or a point, caret spots and cell ranges, the caret of a click and
// the input method's rectangle. The table source stays in the text; the
// picture sits on the first line's "TableHitMap" character.
#include <QGuiApplication>
#include <algorithm>

#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/styling/LayoutBridge.h"
#include "MarkdownEngine/tables/TableHitMap.h"
#include "MarkdownEngine/view/MarkdownTextLayoutFragment.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/NativeTextViewCoordinating.h"
#include "MarkdownEngine/view/ViewportLayout.h"
#include "Platform/text/TextUtil.h"

namespace nv {

using platform::Range;

namespace {

constexpr qreal tablePointTolerance = 8;

// Only a value of exactly this type is accepted; a missing or different one gives null, which
// callers treat as no picture.
TableHitMapRef hitMapValue(const QVariant* value) {
  if (!value || value->metaType() != QMetaType::fromType<TableHitMapRef>()) return nullptr;
  return value->value<TableHitMapRef>();
}

bool isIntegerValue(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Relies on the tokens being sorted by start and not overlapping, so only the last one starting at
// or before the location can match. With tables at 10..40 and 60..90, 40 finds the first, while 5
// and 50 find none.
std::optional<MarkdownToken> NativeTextView::cachedTableToken(qsizetype location) const {
  const auto* coordinator = dynamic_cast<const NativeTextViewCoordinating*>(delegate());
  if (!coordinator) return std::nullopt;
  const QList<MarkdownToken>* tokens = coordinator->currentTableTokens();
  if (!tokens) return std::nullopt;
  const auto after =
      std::upper_bound(tokens->cbegin(), tokens->cend(), location,
                       [](qsizetype at, const MarkdownToken& token) { return at < token.range.location; });
  if (after == tokens->cbegin()) return std::nullopt;
  const MarkdownToken& candidate = *std::prev(after);
  // The end of a table counts as inside it.
  if (location <= candidate.range.end()) return candidate;
  return std::nullopt;
}

// Finds the hit map on the token's first line and builds the table from it. The anchor is where
// the picture's character sits; the origin is where the token starts, and offsets inside the map
// count from the origin.
std::optional<RenderedTable> NativeTextView::renderedTable(const MarkdownToken& token) const {
  const platform::TextStorage& storage = textStorage();
  const Range text(0, storage.length());
  // Tokens come from the last parse, which can be behind the text, so one that starts beyond the
  // text is turned away before its line is looked up.
  if (!text.contains(token.range.location)) return std::nullopt;
  const Range line = platform::textutil::lineRange(storage.string(), Range(token.range.location, 0))
                         .intersection(token.range)
                         .intersection(text);
  std::optional<RenderedTable> table;
  storage.enumerateAttribute(attr::tableHitMap(), line, {}, [&](const QVariant* value, Range run, bool& stop) {
    if (TableHitMapRef map = hitMapValue(value)) {
      table = RenderedTable{std::move(map), run.location, token.range.location, token.range, false, nullptr};
      stop = true;
    }
  });
  if (!table) return std::nullopt;
  const QVariant sourceID = storage.attribute(attr::scrollableBlockSourceID(), table->anchor);
  // An integer source ID on the anchor is what marks a table as wide. Its overlay pointer may
  // still be null, since a wide table need not have an entry in wideTableOverlays.
  table->isWide = isIntegerValue(sourceID);
  if (table->isWide) {
    const auto overlay = wideTableOverlays.find(sourceID.toLongLong());
    if (overlay != wideTableOverlays.end()) table->overlay = overlay->second.data();
  }
  return table;
}

std::optional<RenderedTable> NativeTextView::renderedTableAt(qsizetype location) const {
  const std::optional<MarkdownToken> token = cachedTableToken(location);
  return token ? renderedTable(*token) : std::nullopt;
}

// Width and height are replaced separately, each only by a positive stored value: a fallback of
// 300 x 120 with stored bounds of 0 x 80 gives 300 x 80.
QSizeF NativeTextView::attachmentSize(qsizetype index, QSizeF fallback) const {
  QSizeF size = fallback;
  if (index >= 0 && index < textStorage().length()) {
    const QVariant bounds = textStorage().attribute(attr::latexImageBounds(), index);
    if (bounds.canConvert<QRectF>()) {
      const QRectF rect = bounds.toRectF();
      if (rect.width() > 0) size.setWidth(rect.width());
      if (rect.height() > 0) size.setHeight(rect.height());
    }
  }
  return size;
}

// The result is in text container coordinates, so callers add textContainerOrigin() to reach the
// view. The layout bridge is asked first; the layout fragment is the fallback when the bridge is
// gone or has no usable rectangle.
std::optional<QRectF> NativeTextView::characterRect(qsizetype index, QSizeF size) const {
  if (index < 0) return std::nullopt;
  size = attachmentSize(index, size);
  if (const std::shared_ptr<LayoutBridge> bridge = layoutBridge.lock()) {
    const QRectF bounds = bridge->boundingRect(Range(index, 1));
    // A rectangle of one point or less in either direction is not taken as the picture. A usable
    // one keeps its corner and grows to the attachment: 20 x 14 with a size of 300 x 120 becomes
    // 300 x 120.
    if (!bounds.isNull() && bounds.width() > 1 && bounds.height() > 1)
      return QRectF(bounds.topLeft(),
                    QSizeF(std::max(bounds.width(), size.width()), std::max(bounds.height(), size.height())));
  }
  std::optional<QRectF> rect;
  // Layout on demand does not change what the view shows.
  auto& layout = const_cast<NativeTextView*>(this)->layoutManager();
  layout.enumerateFragments(index, platform::LayoutManager::EnumerationOption::ensuresLayout,
                            [&](platform::LayoutFragment& fragment) {
                              // Another kind of fragment leaves the result empty. Returning false
                              // below ends the enumeration, so just the fragment at the index is
                              // looked at.
                              if (const auto* markdown = dynamic_cast<const MarkdownTextLayoutFragment*>(&fragment))
                                rect = markdown->renderedImageRect(index, size);
                              return false;
                            });
  return rect;
}

// Takes a point in view coordinates and tests it against picture rectangles, stopping at the first
// that holds it. The viewport-only form is strict and stays near the visible text; the other
// allows a margin around the picture.
std::optional<TablePointHit> NativeTextView::renderedTableAtPoint(QPointF point, bool viewportOnly) const {
  const qsizetype length = textStorage().length();
  if (length == 0) return std::nullopt;
  const QPointF inContainer = point - textContainerOrigin();
  auto& layout = const_cast<NativeTextView*>(this)->layoutManager();
  Range search(0, length);
  qreal tolerance = tablePointTolerance;
  if (viewportOnly) {
    // The range may be widened back to the start of a table that is already under way: a viewport
    // of 100..300 inside a table starting at 80 is searched as 80..300, because the hit map sits
    // on the table's first line.
    Range viewport = layout.viewportRange();
    if (viewport.isNotFound() || viewport.isEmpty()) return std::nullopt;
    // A table starting above the viewport still shows its picture in it.
    if (const std::optional<MarkdownToken> token = cachedTableToken(viewport.location))
      viewport = Range(token->range.location, viewport.end() - token->range.location);
    search = viewport;
    tolerance = 0;
  } else if (const platform::LayoutFragment* fragment = layout.fragmentForPoint(inContainer);
             fragment && !fragment->rangeInElement().isEmpty()) {
    // Narrows the search to the fragment under the point. Without a fragment, or with an empty
    // one, the whole text is searched.
    search = fragment->rangeInElement();
  }
  // The layout's ranges are cut to the storage before its attributes are read.
  search = search.intersection(Range(0, length));
  std::optional<TablePointHit> hit;
  textStorage().enumerateAttribute(attr::tableHitMap(), search, {}, [&](const QVariant* value, Range run, bool& stop) {
    const TableHitMapRef map = hitMapValue(value);
    if (!map) return;
    const std::optional<QRectF> image = characterRect(run.location, map->imageSize());
    if (!image) return;
    if (image->adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(inContainer)) {
      // The point is relative to the picture's corner. Within the tolerance it can lie outside the
      // picture, for example at x = -5 for a press five points to its left.
      hit = TablePointHit{map, run.location, inContainer - image->topLeft()};
      stop = true;
    }
  });
  return hit;
}

// Character granularity, and any index without a rendered table or cell, gives an empty range at
// the index. Paragraph gives the cell's source range, word the word inside that cell.
Range NativeTextView::tableCellRange(qsizetype index, platform::SelectionGranularity granularity) const {
  const Range unchanged(index, 0);
  if (granularity == platform::SelectionGranularity::character) return unchanged;
  const std::optional<RenderedTable> table = renderedTableAt(index);
  if (!table) return unchanged;
  const std::optional<Range> source = table->map->cellSourceRange(index - table->origin);
  if (!source) return unchanged;
  const Range cell = source->shifted(table->origin);
  if (granularity == platform::SelectionGranularity::paragraph) return cell;
  const QString text = string();
  // At the end of a cell's text the word before the index counts.
  for (const qsizetype at : {index, index - 1}) {
    // Both the index and the one before it are tried. In a cell at 5..9 holding one word, index 9
    // is already past the text, so its word has nothing in common with the cell; index 8 then
    // finds 5..9.
    if (at < cell.location || at > cell.end() || at < 0 || at >= text.size()) continue;
    // Cutting to the cell keeps a word range from reaching into the markup around it.
    const Range word = platform::textutil::doubleClickWordRange(text, at).intersection(cell);
    if (!word.isEmpty()) return word;
  }
  return unchanged;
}

// Lists the tables touching the range whose anchors lie in the run that is laid out. The table
// around the range's start is looked up separately, because its anchor can lie before the range
// and the enumeration would miss it.
QList<RenderedTable> NativeTextView::renderedTables(Range range) const {
  QList<RenderedTable> tables;
  // Without a valid run nothing is listed; the layout is not created here just to answer.
  if (!viewportLayout_ || !viewportLayout_->isRunValid) return tables;
  const Range run(viewportLayout_->runStart, viewportLayout_->runEnd - viewportLayout_->runStart);
  if (const std::optional<RenderedTable> first = renderedTableAt(range.location);
      first && first->anchor >= run.location && first->anchor < run.end())
    tables.append(*first);
  const Range search = range.intersection(run).intersection(Range(0, textStorage().length()));
  textStorage().enumerateAttribute(attr::tableHitMap(), search, {}, [&](const QVariant* value, Range piece, bool&) {
    if (!hitMapValue(value)) return;
    // A range starting at or before the anchor meets the first table again in the enumeration, so
    // anchors already listed are skipped.
    const bool listed = std::any_of(tables.cbegin(), tables.cend(),
                                    [&](const RenderedTable& table) { return table.anchor == piece.location; });
    if (listed) return;
    // The token lookup must lead back to this same anchor; a mismatch, possible while the tokens
    // are behind the text, drops the table.
    if (const std::optional<RenderedTable> table = renderedTableAt(piece.location);
        table && table->anchor == piece.location)
      tables.append(*table);
  });
  return tables;
}

// Gives a caret one point wide in view coordinates: the picture's place in the container, plus the
// spot inside the picture, plus the container's origin.
std::optional<QRectF> NativeTextView::tableSpotRect(const RenderedTable& table, qsizetype source) const {
  const std::optional<QRectF> image = characterRect(table.anchor, table.map->imageSize());
  if (!image) return std::nullopt;
  // Without a spot: the default caret at the picture's corner.
  QRectF spot(0, 0, 1, 16);
  if (const std::optional<qsizetype> index = table.map->spotIndex(source - table.origin)) {
    const TableHitMap::Spot& found = table.map->spots().at(*index);
    spot = QRectF(found.x, found.y, 1, std::max(1.0, found.height));
  }
  const QPointF origin = textContainerOrigin();
  return QRectF(image->x() + spot.x() + origin.x(), image->y() + spot.y() + origin.y(), 1, spot.height());
}

// Three answers are possible: nothing when the index has no rendered table or no picture
// rectangle, a rectangle for an ordinary table, and only the flag for a wide table, whose caret
// belongs to its overlay.
std::optional<NativeTextView::TableCaretRect> NativeTextView::tableCaretRect(qsizetype index) const {
  if (index < 0) return std::nullopt;
  const std::optional<RenderedTable> table = renderedTableAt(index);
  if (!table) return std::nullopt;
  if (table->isWide) return TableCaretRect{std::nullopt, true};
  const std::optional<QRectF> rect = tableSpotRect(*table, index);
  if (!rect) return std::nullopt;
  return TableCaretRect{rect, false};
}

// With placesCaret false this only maps the point to an index; with it true the coordinator may be
// asked first, and the index it returns wins over the nearest spot.
std::optional<qsizetype> NativeTextView::tableCaretIndex(QPointF point, bool placesCaret) {
  const std::optional<TablePointHit> hit = renderedTableAtPoint(point, false);
  if (!hit) return std::nullopt;
  // Spot offsets count from the start of the table's first line: with the line at 120, a spot at
  // 14 gives 134. A map without spots gives the line's start.
  const qsizetype tableStart = platform::textutil::lineRange(string(), Range(hit->anchor, 0)).location;
  // The coordinator is left out when the view can't be edited, shows raw source or has an input
  // method composition under way.
  if (placesCaret && isEditable() && !configuration().rawSourceMode && !hasMarkedText()) {
    auto* coordinator = dynamic_cast<NativeTextViewCoordinating*>(delegate());
    if (const std::optional<TableHitMap::Cell> cell = hit->map->cellAt(hit->point);
        cell && coordinator && !coordinator->isWritingToolsActive()) {
      if (const std::optional<qsizetype> caret = coordinator->fillCellsForClick(cell->row, cell->column, tableStart))
        return caret;
    }
  }
  const std::optional<TableHitMap::Spot> spot = hit->map->spotNearest(hit->point);
  return tableStart + (spot ? spot->source : 0);
}

std::optional<QRectF> NativeTextView::tableFirstRect(Range range, Range* actual) const {
  if (range.isNotFound()) return std::nullopt;
  const std::optional<RenderedTable> table = renderedTableAt(range.location);
  if (!table) return std::nullopt;
  // The range is cut at the table's end, so 45..60 in a table at 10..50 asks for 5 characters. A
  // start at the very end leaves length 0.
  const qsizetype coveredEnd = std::min(table->range.end(), range.end());
  const qsizetype length = std::max<qsizetype>(0, coveredEnd - range.location);
  const TableHitMap::CaretRect caret = table->map->caretRect(range.location - table->origin, length);
  const std::optional<QRectF> image = characterRect(table->anchor, table->map->imageSize());
  if (!image) return std::nullopt;
  const QRectF rect = caret.rect.translated(image->topLeft() + textContainerOrigin());
  // Written only once a rectangle is certain; on the earlier returns it is untouched and the base
  // class's answer fills it instead.
  if (actual) *actual = Range(range.location, caret.covered);
  // Goes from view to widget to screen coordinates. Only the corner is mapped to the screen; the
  // size is taken over from the widget rectangle.
  const QRectF inWidget = widgetFromView(rect);
  return QRectF(mapToGlobal(inWidget.topLeft()), inWidget.size());
}

QRectF NativeTextView::firstRectForCharacterRange(Range range, Range* actual) {
  if (const std::optional<QRectF> rect = tableFirstRect(range, actual)) return *rect;
  return platform::TextView::firstRectForCharacterRange(range, actual);
}

}  // namespace nv
