// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The attributes through which styling asks drawing for what it paints in
// place of, or around, the source: pictures, rules, quote bars, callout
// tints, list markers, code boxes, table overlays. One key per request,
// interned on first use; "MarkdownBlockBackground" and "TaskCheckbox" are
// declared with the syntax core. Readers below treat a value of another type
// as absent (numbers of any kind count as numbers), except the natural
// width of a scrolling table, whose mere presence counts.
#include <QRectF>
#include <QString>
#include <optional>

#include "MarkdownEngine/styling/TableHitMap.h"
#include "MarkdownEngine/syntax/model/AttributeKeys.h"
#include "MarkdownEngine/syntax/theme/MarkdownCallout.h"
#include "Platform/graphics/Color.h"
#include "Platform/graphics/Picture.h"
#include "Platform/text/AttributeDict.h"

namespace nv::attr {

// PictureRef: the picture drawn in place of the source; set on the one character that stands for it.
inline platform::AttrKey latexRenderedImage() {
  static const platform::AttrKey key = platform::AttrKey::named(u"LatexRenderedImage");
  return key;
}

// QRectF, points: the size the picture is drawn at; for an inline picture y is how far its bottom lies below the
// baseline. Absent: its own size, y 0.
inline platform::AttrKey latexImageBounds() {
  static const platform::AttrKey key = platform::AttrKey::named(u"LatexImageBounds");
  return key;
}

// bool: true for a block picture placed relative to its line, else an inline picture on the baseline.
inline platform::AttrKey latexIsBlock() {
  static const platform::AttrKey key = platform::AttrKey::named(u"LatexIsBlock");
  return key;
}

// double, points: a block picture's top below its line's top. Absent: centred in the line.
inline platform::AttrKey latexBlockOffsetY() {
  static const platform::AttrKey key = platform::AttrKey::named(u"LatexBlockOffsetY");
  return key;
}

// bool: true on the characters of a thematic break line.
inline platform::AttrKey thematicBreak() {
  static const platform::AttrKey key = platform::AttrKey::named(u"ThematicBreak");
  return key;
}

// QString: text drawn centred on the break line instead of a rule; absent or empty: a rule.
inline platform::AttrKey thematicBreakMark() {
  static const platform::AttrKey key = platform::AttrKey::named(u"ThematicBreakMark");
  return key;
}

// double: the mark's size over the base font's; absent: 1.
inline platform::AttrKey thematicBreakMarkScale() {
  static const platform::AttrKey key = platform::AttrKey::named(u"ThematicBreakMarkScale");
  return key;
}

// int, at least 1: the nesting depth of the quote; one bar per level.
inline platform::AttrKey blockquoteLevel() {
  static const platform::AttrKey key = platform::AttrKey::named(u"BlockquoteLevel");
  return key;
}

// QString: the raw value of the callout kind the characters belong to.
inline platform::AttrKey calloutKind() {
  static const platform::AttrKey key = platform::AttrKey::named(u"CalloutKind");
  return key;
}

// QString: the raw value of a callout kind, on the header character where its icon is drawn.
inline platform::AttrKey calloutIcon() {
  static const platform::AttrKey key = platform::AttrKey::named(u"CalloutIcon");
  return key;
}

// bool: true on a bullet marker character drawn as a bullet.
inline platform::AttrKey bulletListMarker() {
  static const platform::AttrKey key = platform::AttrKey::named(u"BulletListMarker");
  return key;
}

// QString: the text drawn in place of an ordered list marker.
inline platform::AttrKey orderedListMarker() {
  static const platform::AttrKey key = platform::AttrKey::named(u"OrderedListMarker");
  return key;
}

// QString: the plugin command that text runs when clicked; set with a link of the same string.
inline platform::AttrKey markdownInlineCommand() {
  static const platform::AttrKey key = platform::AttrKey::named(u"MarkdownInlineCommand");
  return key;
}

// Color: fill of the rounded box behind an inline code span, line by line.
inline platform::AttrKey inlineCodeBackground() {
  static const platform::AttrKey key = platform::AttrKey::named(u"InlineCodeBackground");
  return key;
}

// double, points: natural width of a table picture shown in a scrolling overlay; its presence alone makes the fragment
// skip the picture.
inline platform::AttrKey scrollableBlockNaturalWidth() {
  static const platform::AttrKey key = platform::AttrKey::named(u"ScrollableBlockNaturalWidth");
  return key;
}

// TableHitMapRef: the geometry of the table drawn as the picture.
inline platform::AttrKey tableHitMap() {
  static const platform::AttrKey key = platform::AttrKey::named(u"TableHitMap");
  return key;
}

// int: identity of a scrolling table overlay, the same on all of the table's characters.
inline platform::AttrKey scrollableBlockSourceID() {
  static const platform::AttrKey key = platform::AttrKey::named(u"ScrollableBlockSourceID");
  return key;
}

// double, points: height reserved for a scrolling table overlay.
inline platform::AttrKey scrollableBlockTotalHeight() {
  static const platform::AttrKey key = platform::AttrKey::named(u"ScrollableBlockTotalHeight");
  return key;
}

// double, points: caret height on a blank line shrunk below a body line (the text view reads it).
inline platform::AttrKey blankLineCaretHeight() {
  static const platform::AttrKey key = platform::AttrKey::named(u"BlankLineCaretHeight");
  return key;
}

// Readers: the value for drawing, or nothing.
platform::PictureRef latexRenderedImageIn(const platform::AttributeDict& attributes);
std::optional<QRectF> latexImageBoundsIn(const platform::AttributeDict& attributes);
bool latexIsBlockIn(const platform::AttributeDict& attributes);
std::optional<double> latexBlockOffsetYIn(const platform::AttributeDict& attributes);
bool thematicBreakIn(const platform::AttributeDict& attributes);
// Nothing for an empty mark too.
std::optional<QString> thematicBreakMarkIn(const platform::AttributeDict& attributes);
std::optional<double> thematicBreakMarkScaleIn(const platform::AttributeDict& attributes);
// Nothing below 1.
std::optional<int> blockquoteLevelIn(const platform::AttributeDict& attributes);
// Nothing for a string that names no kind.
std::optional<MarkdownCallout> calloutKindIn(const platform::AttributeDict& attributes);
std::optional<MarkdownCallout> calloutIconIn(const platform::AttributeDict& attributes);
bool bulletListMarkerIn(const platform::AttributeDict& attributes);
std::optional<QString> orderedListMarkerIn(const platform::AttributeDict& attributes);
std::optional<platform::Color> inlineCodeBackgroundIn(const platform::AttributeDict& attributes);
std::optional<platform::Color> markdownBlockBackgroundIn(const platform::AttributeDict& attributes);
// Whatever the value's type.
bool hasScrollableBlockNaturalWidth(const platform::AttributeDict& attributes);
std::optional<double> scrollableBlockNaturalWidthIn(const platform::AttributeDict& attributes);
TableHitMapRef tableHitMapIn(const platform::AttributeDict& attributes);
std::optional<int> scrollableBlockSourceIDIn(const platform::AttributeDict& attributes);
std::optional<double> scrollableBlockTotalHeightIn(const platform::AttributeDict& attributes);
std::optional<double> blankLineCaretHeightIn(const platform::AttributeDict& attributes);
// True for a done task, false for an open one.
std::optional<bool> taskCheckboxIn(const platform::AttributeDict& attributes);

}  // namespace nv::attr
