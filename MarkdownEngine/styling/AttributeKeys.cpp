// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/styling/AttributeKeys.h"

namespace nv::attr {

using platform::AttributeDict;

namespace {

// Reads styling attributes back for drawing, so that a missing or mistyped value becomes a plain
// answer instead of a wrong one. Private helpers check numbers, whole numbers and callout names,
// and the public readers pair a key with a helper or with a typed lookup. Flags fall back to false
// and shared pointers to null, while the remaining values stay optional so that callers can tell
// absence from a real value. Nothing here changes the dictionary.
std::optional<double> number(const AttributeDict& attributes, platform::AttrKey key) {
  const QVariant* value = attributes.find(key);
  if (!value) return std::nullopt;
  // The type is checked first because QVariant would also convert a string: "12" would read as 12
  // where it must count as absent.
  switch (value->metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
      return value->toDouble();
    default:
      return std::nullopt;
  }
}

std::optional<int> integer(const AttributeDict& attributes, platform::AttrKey key) {
  const QVariant* value = attributes.find(key);
  if (!value) return std::nullopt;
  const int type = value->metaType().id();
  // Stricter than number(): a stored double 2.0 gives nothing here, though number() would return
  // 2.
  if (type != QMetaType::Int && type != QMetaType::LongLong) return std::nullopt;
  return value->toInt();
}

std::optional<MarkdownCallout> callout(const AttributeDict& attributes, platform::AttrKey key) {
  const auto raw = attributes.get<QString>(key);
  // Absent in two cases: no string is stored, or the string names no callout kind.
  return raw ? callout::fromRawValue(*raw) : std::nullopt;
}

}  // namespace

platform::PictureRef latexRenderedImageIn(const AttributeDict& attributes) {
  return attributes.get<platform::PictureRef>(latexRenderedImage()).value_or(nullptr);
}

std::optional<QRectF> latexImageBoundsIn(const AttributeDict& attributes) {
  return attributes.get<QRectF>(latexImageBounds());
}

// Without the key the picture counts as inline.
bool latexIsBlockIn(const AttributeDict& attributes) { return attributes.get<bool>(latexIsBlock()).value_or(false); }

std::optional<double> latexBlockOffsetYIn(const AttributeDict& attributes) {
  return number(attributes, latexBlockOffsetY());
}

bool thematicBreakIn(const AttributeDict& attributes) { return attributes.get<bool>(thematicBreak()).value_or(false); }

std::optional<QString> thematicBreakMarkIn(const AttributeDict& attributes) {
  auto mark = attributes.get<QString>(thematicBreakMark());
  // An empty mark is reported as absent so that drawing falls back to the rule and does not centre
  // an empty text.
  if (mark && mark->isEmpty()) return std::nullopt;
  return mark;
}

std::optional<double> thematicBreakMarkScaleIn(const AttributeDict& attributes) {
  return number(attributes, thematicBreakMarkScale());
}

std::optional<int> blockquoteLevelIn(const AttributeDict& attributes) {
  const auto level = integer(attributes, blockquoteLevel());
  // Drawing makes one bar per level, so 0 or -1 is no quote; 1 is the smallest level passed on.
  if (level && *level < 1) return std::nullopt;
  return level;
}

std::optional<MarkdownCallout> calloutKindIn(const AttributeDict& attributes) {
  return callout(attributes, calloutKind());
}

std::optional<MarkdownCallout> calloutIconIn(const AttributeDict& attributes) {
  return callout(attributes, calloutIcon());
}

bool bulletListMarkerIn(const AttributeDict& attributes) {
  return attributes.get<bool>(bulletListMarker()).value_or(false);
}

std::optional<QString> orderedListMarkerIn(const AttributeDict& attributes) {
  // An empty string comes back as it is, unlike in thematicBreakMarkIn.
  return attributes.get<QString>(orderedListMarker());
}

std::optional<platform::Color> inlineCodeBackgroundIn(const AttributeDict& attributes) {
  return attributes.get<platform::Color>(inlineCodeBackground());
}

std::optional<platform::Color> markdownBlockBackgroundIn(const AttributeDict& attributes) {
  return attributes.get<platform::Color>(markdownBlockBackground());
}

bool hasScrollableBlockNaturalWidth(const AttributeDict& attributes) {
  // Tests presence alone, so a value that is not a number gives true here while
  // scrollableBlockNaturalWidthIn returns nothing; callers must allow for both at once.
  return attributes.contains(scrollableBlockNaturalWidth());
}

std::optional<double> scrollableBlockNaturalWidthIn(const AttributeDict& attributes) {
  return number(attributes, scrollableBlockNaturalWidth());
}

TableHitMapRef tableHitMapIn(const AttributeDict& attributes) {
  return attributes.get<TableHitMapRef>(tableHitMap()).value_or(nullptr);
}

std::optional<int> scrollableBlockSourceIDIn(const AttributeDict& attributes) {
  // An identity is compared, not measured, hence the whole-number reader, which refuses a double.
  return integer(attributes, scrollableBlockSourceID());
}

std::optional<double> scrollableBlockTotalHeightIn(const AttributeDict& attributes) {
  return number(attributes, scrollableBlockTotalHeight());
}

std::optional<double> blankLineCaretHeightIn(const AttributeDict& attributes) {
  return number(attributes, blankLineCaretHeight());
}

// Kept optional because there are three states: falling back to false would turn ordinary text
// into an open task.
std::optional<bool> taskCheckboxIn(const AttributeDict& attributes) { return attributes.get<bool>(taskCheckbox()); }

}  // namespace nv::attr
