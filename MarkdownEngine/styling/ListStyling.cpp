// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/styling/ListStyling.h"

#include <cmath>

#include "MarkdownEngine/configuration/MarkdownListHandler.h"
#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/styling/MarkdownASTStyler.h"
#include "MarkdownEngine/styling/TaskCheckbox.h"
#include "MarkdownEngine/syntax/model/ListItem.h"

namespace nv::MarkdownASTStyler {

namespace {

using platform::AttrKey;
using platform::Color;
using platform::Range;

// Lays out one list item: a paragraph style whose indents follow the measured width of the marker,
// then runs that conceal the typed marker so that a bullet, number or checkbox can stand in its
// place. styleListItem first settles which marker text will take up room, because the indents
// depend on it, and leaves the box to styleTaskItem unless its source is being edited. With list
// helpers off, only task items are handled.
QVariant clear() { return QVariant::fromValue(Color::clear()); }

// The caret or a non-empty selection is on the marker and box of a task item.
bool editsTaskSource(const ListItem& item, Range checkbox, const Ctx& ctx) {
  // Both ends count. In "- [ ] a" the marker starts at 0 and the box ends at 5, so a caret from 0
  // to 5 edits the source and one at 6 does not.
  const qsizetype from = item.marker.location, to = checkbox.end();
  if (ctx.caret >= from && ctx.caret <= to) return true;
  return ctx.selection && ctx.selection->length > 0 && ctx.selection->intersects(Range::fromBounds(from, to));
}

}  // namespace

void styleListItem(const ListItem& item, std::optional<qint64> displayNumber, bool isLast, const Ctx& ctx,
                   AttributeRuns& runs) {
  const ListStyle& lists = ctx.config.lists;
  // Past this point an item without helpers is sure to have a checkbox, which the branches below
  // rely on when they dereference it.
  if (!lists.helpersEnabled && !item.checkbox) return;
  const QStringView ns(ctx.ns);

  // Trailing line breaks are left out of the paragraph's range; an item of nothing but line breaks
  // ends up with an empty one.
  qsizetype end = std::min(item.range.end(), ns.size());
  while (end > item.range.location && (ns[end - 1] == u'\n' || ns[end - 1] == u'\r')) --end;
  const Range paragraph = Range::fromBounds(item.range.location, end);
  const qsizetype level =
      MarkdownListHandler::indentLevel(ns.mid(item.range.location, item.marker.location - item.range.location));
  const bool editingTask = item.checkbox && editsTaskSource(item, *item.checkbox, ctx);
  const qsizetype contentStart = item.contentRange.location;
  const bool renumbered = item.ordered && displayNumber && item.number && *displayNumber != *item.number;
  // The typed delimiter is kept: "1)" displayed as number 3 becomes "3)".
  const QString delimiter = item.marker.length > 0 ? QString(ns[item.marker.end() - 1]) : QStringLiteral(".");
  const QString displayMarker = renumbered ? QString::number(*displayNumber) + delimiter : QString();

  // This is the text whose width stands before the content. A finished task counts only the part
  // before its box, as the box and the space after it shrink to the marker font; a renumbered item
  // counts the displayed number; any other item counts its source up to the content.
  QString markerText;
  if (item.checkbox && !editingTask)
    markerText = ns.mid(item.marker.location, item.checkbox->location - item.marker.location).toString();
  else if (renumbered)
    markerText = displayMarker + ns.mid(item.marker.end(), contentStart - item.marker.end()).toString();
  else
    markerText = ns.mid(item.marker.location, contentStart - item.marker.location).toString();
  const double markerWidth = textWidth(markerText, ctx.baseFont);

  // The last item closes the list with the ordinary paragraph spacing. Between items, 0.25 lines
  // of a height of 21 is 5.25, rounded up to 6.
  const double spacingAfter = isLast || !lists.itemSpacingLines
                                  ? ctx.baseParagraphSpacing
                                  : std::ceil(*lists.itemSpacingLines * ctx.bodyLineHeight);
  const bool factorSet = ctx.config.paragraph.lineHeightFactor.has_value();
  platform::ParagraphStyle style;
  style.lineSpacing = 0;
  style.paragraphSpacingBefore = 0;
  style.paragraphSpacing = spacingAfter;
  if (lists.helpersEnabled) {
    style.minimumLineHeight = style.maximumLineHeight =
        factorSet ? ctx.bodyLineHeight : ctx.baseLineHeight + lists.extraLineHeight;
    style.tabStops.clear();
    style.defaultTabInterval = lists.indentPerLevel;
    style.firstLineHeadIndent = lists.indentPerLevel;
    // Wrapped lines line up with the content: with 20 per level, level 1 and a marker 12 wide they
    // start at 52. The first line starts at 20 and relies on the indentation in the source,
    // through the tab interval, to reach its level.
    style.headIndent = lists.indentPerLevel + double(level) * lists.indentPerLevel + markerWidth;
  } else {
    style.minimumLineHeight =
        factorSet ? ctx.bodyLineHeight : ctx.baseLineHeight + ctx.config.paragraph.lineHeightExtraSpacing;
    style.lineBreakMode = platform::LineBreakMode::wordWrap;
    style.tabStops.clear();
    for (int k = 1; k <= 24; ++k) style.tabStops.push_back({platform::TextAlignment::left, k * lists.indentPerLevel});
    style.defaultTabInterval = 0;
    // The box is drawn 2 points left of where its source starts.
    const double gap = std::max(taskCheckboxSide(ctx.baseFont) + 2 - markerWidth, 0.0);
    style.firstLineHeadIndent = gap;
    style.headIndent = markerWidth + gap;
  }
  runs.push_back({paragraph, {{AttrKey::paragraphStyle, QVariant::fromValue(style)}}});

  if (!lists.helpersEnabled) {
    if (!editingTask) styleTaskItem(item, *item.checkbox, ctx, runs);
    return;
  }
  if (item.checkbox) {
    if (!editingTask) styleTaskItem(item, *item.checkbox, ctx, runs);
  } else if (!item.ordered) {
    // The dash comes back while the caret is between the marker and the content. In "- a" that
    // means positions 0 and 1; at 2 the bullet is shown.
    if (ctx.caret < item.marker.location || ctx.caret >= contentStart)
      runs.push_back({item.marker, {{attr::bulletListMarker(), true}, {AttrKey::foregroundColor, clear()}}});
  } else if (renumbered) {
    platform::AttributeDict attributes{{attr::orderedListMarker(), displayMarker},
                                       {AttrKey::foregroundColor, clear()},
                                       {AttrKey::font, QVariant::fromValue(ctx.inlineMarkerFont)}};
    // The typed number is clear and in the small marker font, so kerning makes up the width of the
    // displayed one. If "10." is 24 wide and the typed "1." measures 2, each of its two units gets
    // 11. Without this the content would not start where the head indent expects it.
    const double displayWidth = textWidth(displayMarker, ctx.baseFont);
    const double typedWidth = textWidth(ns.mid(item.marker.location, item.marker.length), ctx.inlineMarkerFont);
    if (std::abs(displayWidth - typedWidth) > 0.01)
      attributes = attributes.with(AttrKey::kern,
                                   (displayWidth - typedWidth) / double(std::max<qsizetype>(item.marker.length, 1)));
    runs.push_back({item.marker, std::move(attributes)});
  }
}

// Conceals the source from the marker to the content in pieces. The marker and the space before
// the box turn clear but keep their font, because their width is what styleListItem measured; the
// box and the space after it also take the small font.
void styleTaskItem(const ListItem& item, Range checkbox, const Ctx& ctx, AttributeRuns& runs) {
  const QVariant hiddenFont = QVariant::fromValue(ctx.inlineMarkerFont);
  runs.push_back({item.marker, {{AttrKey::foregroundColor, clear()}}});
  if (checkbox.location > item.marker.end())
    runs.push_back({Range::fromBounds(item.marker.end(), checkbox.location), {{AttrKey::foregroundColor, clear()}}});
  runs.push_back(
      {checkbox,
       {{attr::taskCheckbox(), item.checked}, {AttrKey::foregroundColor, clear()}, {AttrKey::font, hiddenFont}}});
  const qsizetype afterBox = checkbox.end();
  if (item.contentRange.location > afterBox)
    runs.push_back({Range::fromBounds(afterBox, item.contentRange.location),
                    {{AttrKey::foregroundColor, clear()}, {AttrKey::font, hiddenFont}}});
  // The strikethrough starts right after the box and covers the rest of the item's range.
  if (item.checked && afterBox < item.range.end())
    runs.push_back({Range::fromBounds(afterBox, item.range.end()),
                    {{AttrKey::strikethroughStyle, 1},
                     {AttrKey::strikethroughColor, QVariant::fromValue(ctx.config.theme.strikethroughColor)}}});
}

}  // namespace nv::MarkdownASTStyler
